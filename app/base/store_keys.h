// The names the game's settings are stored under. Saved settings on players' devices already use
// them, so they keep their spelling ("isReviewCancle" included).
#pragma once
#include <cstddef>
#include <string>

namespace store_keys {

// How much of the screen height the game keeps while a banner shows (1 = all of it).
inline constexpr const char* kAdScaleRatio = "AdScaleRatio";
// Set on the first launch, when the defaults below are written.
inline constexpr const char* kGameLaunchFirstTime = "isGameLaunchFirstTime";
inline constexpr const char* kMusicOn = "isMusicOn";
inline constexpr const char* kSoundOn = "isSoundOn";
// The rate popup: 0 may show, 1 never again (rated or wrote to us); 2 goes back to 0 at launch.
inline constexpr const char* kReviewCancle = "isReviewCancle";

// Seconds between interstitials, as the ad configuration last gave it.
inline constexpr const char* kAdShowCounter = "AD_SHOW_COUNTER";
// The ad networks of each kind in order: "<kind>_counter" entries, "<kind>_1" to "<kind>_<count>".
inline constexpr const char* kBannerAdSequence = "bannerAdSequence";
inline constexpr const char* kIntertialAdSequence = "intertialAdSequence";
inline constexpr const char* kRewardAdSequence = "rewardAdSequence";
inline std::string adSequenceCounter(const char* kind) { return std::string(kind) + "_counter"; }
inline std::string adSequenceEntry(const char* kind, size_t n) {
    return std::string(kind) + "_" + std::to_string(n);
}

// "Is_Level_Open_<n>": 1 once level n can be played.
inline std::string levelOpen(int level) { return "Is_Level_Open_" + std::to_string(level); }

}  // namespace store_keys
