// The host's native methods: each effect waits for the game thread's next frame, wherever the call
// came from; the view-scale reset; the ad events handed to the ad hook.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "ads/ad_network.h"
#include "app/ad_hook.h"
#include "app/base/comman_bridge.h"
#include "app/base/globals.h"
#include "app/native_entry.h"
#include "engine/scene/engine.h"
#include "engine/scene/scene.h"
#include "tests/support/game_driver.h"

using namespace twig;
using pw_test::GameDriver;

namespace {

// Calls fn on a thread of its own, as the host activity does, and waits for it.
void fromHostThread(const std::function<void()>& fn) {
    // Joining before returning means the expectations that follow see everything the call did on
    // its own thread, before g.step() runs a frame. It also keeps by-reference captures valid,
    // such as c.height in the banner test.
    std::thread t(fn);
    t.join();
}

// Each override appends its own name, so the vector holds the calls in the order they arrived.
// Nothing here is locked: the tests rely on the hook being called from the game thread, even when
// eight host threads post at once.
struct RecordingAdHook : AdHook {
    std::vector<std::string> events;
    // Starts outside the accepted ratios, which lie above 0.5 and go up to 1, so a ratio check
    // cannot pass before setViewScaleRatio has run.
    float ratio = -1;
    int source = 0;
    void initAdKit() override { events.push_back("initAdKit"); }
    void loadAdKit() override { events.push_back("loadAdKit"); }
    void refuseHostBanners() override { events.push_back("refuseHostBanners"); }
    void setViewScaleRatio(float r, int s) override {
        events.push_back("setViewScaleRatio");
        ratio = r, source = s;
    }
    void showBannerAdWithSequence() override { events.push_back("showBannerAdWithSequence"); }
    void rewardAdSuccess() override { events.push_back("rewardAdSuccess"); }
    void showRewardAdWithSequence() override { events.push_back("showRewardAdWithSequence"); }
    void whenCloseFullAd() override { events.push_back("whenCloseFullAd"); }
};

// Installs the hook for the length of a test. The destructor body runs before the member is
// destroyed, so the bridge does not keep a pointer to a dead hook. Tests declare it after
// GameDriver, so it is taken out while the driver still exists.
struct HookGuard {
    RecordingAdHook hook;
    HookGuard() { setAdHook(&hook); }
    ~HookGuard() { setAdHook(nullptr); }
};

Scene* plainScene(GameDriver& g) { return g.runEmptyScene()->getScene(); }

TEST(BridgeNative, ShareCallbackFromTheHostThreadEndsTheShareAtTheNextFrame) {
    GameDriver g;
    isShareRunning = true;
    fromHostThread(native_entry::saveShareCallback);
    EXPECT_TRUE(isShareRunning) << "nothing changes off the game thread";
    g.step();
    EXPECT_FALSE(isShareRunning);
}

TEST(BridgeNative, VolumeCallsFromTheHostThreadFollowTheMusicSwitch) {
    GameDriver g;
    // Reads the latest volume of each kind since the last clearSounds(). A kind with no event
    // gives -1, which matches none of the expected volumes, so a missing event fails the
    // comparison.
    auto lastVolumes = [&] {
        auto music = g.soundsOf(AudioEvent::MusicVolume), fx = g.soundsOf(AudioEvent::EffectsVolume);
        return std::pair<float, float>(music.empty() ? -1 : music.back().event.value,
                                       fx.empty() ? -1 : fx.back().event.value);
    };
    // Drops whatever the launch recorded, so the empty check below speaks for volumeOff alone.
    g.clearSounds();
    fromHostThread(native_entry::volumeOff);
    EXPECT_TRUE(g.sounds().empty());
    g.step();
    EXPECT_EQ(lastVolumes(), (std::pair<float, float>(0.0f, 0.0f)));

    g.clearSounds();
    fromHostThread(native_entry::volumeOn);
    g.step();
    EXPECT_EQ(lastVolumes(), (std::pair<float, float>(0.01f, 0.5f)));

    // With the switch off, the ad closing brings nothing back.
    isMusicOn = false;
    // The mute runs first and its events are cleared after the frame, so the final empty check
    // covers what volumeOn does with the switch off.
    fromHostThread(native_entry::volumeOff);
    g.step();
    g.clearSounds();
    fromHostThread(native_entry::volumeOn);
    g.step();
    EXPECT_TRUE(g.sounds().empty());
}

TEST(BridgeNative, ViewScaleResetAtFullHeightRunsNothing) {
    GameDriver g;
    Scene* s = plainScene(g);
    ASSERT_EQ(g.storeFloat("AdScaleRatio"), 1.0f) << "every launch stores 1";
    // Called straight from the test's own thread. With the stored ratio already 1 there is nothing
    // to scale back, so the frame must leave the scene without an action.
    native_entry::resetviewscale1();
    g.step();
    EXPECT_EQ(s->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(s->getScaleX(), 1.0f);
}

TEST(BridgeNative, ViewScaleResetFromABannerScalesTheSceneBackOverASecond) {
    GameDriver g;
    Scene* s = plainScene(g);
    // A banner took a tenth of the height.
    CommanBridge::getInstance()->SetFloatUserDefault("AdScaleRatio", 0.9f);
    // The scene is set by hand to match the stored ratio: height at 0.9, width untouched. The
    // reset then has a real distance to cover, and the width must still be 1 at the end.
    s->setScale(1.0f, 0.9f);
    fromHostThread(native_entry::resetviewscale1);
    EXPECT_EQ(g.storeFloat("AdScaleRatio"), 0.9f) << "waits for the game thread";
    g.step();
    EXPECT_EQ(g.storeFloat("AdScaleRatio"), 1.0f);
    EXPECT_EQ(s->getNumberOfRunningActions(), 1u);
    // Half of the one-second scaling: the height has to be strictly between 0.9 and 1, which rules
    // out both a jump to the end and an action that has not begun to move.
    g.advance(0.5);
    EXPECT_GT(s->getScaleY(), 0.9f);
    EXPECT_LT(s->getScaleY(), 1.0f);
    EXPECT_EQ(s->getNumberOfRunningActions(), 1u) << "still scaling half-way";
    g.advance(0.5);
    EXPECT_EQ(s->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(s->getScaleX(), 1.0f);
    EXPECT_EQ(s->getScaleY(), 1.0f);
    // Flushed: a kill right after keeps it.
    g.relaunch();
    EXPECT_EQ(g.storeFloat("AdScaleRatio"), 1.0f);
}

TEST(BridgeNative, BannerHeightBecomesAViewScaleRatioOfTheScreenHeight) {
    GameDriver g(2340, 1080);
    HookGuard h;
    struct Case {
        // The ratio expected at the hook; NaN marks a height that must be refused.
        float height, ratio;
    };
    // A height that leaves no sound room (not a number, negative, half the screen or more) is
    // refused with a log line, and the host's banners go instead.
    const float nan = std::nanf("");
    // The divisor is the driver's screen height, 1080. A height of 100 gives about 0.907 and 539
    // gives about 0.501, still accepted; 540 would give exactly 0.5 and is the first whole number
    // refused.
    for (Case c : {Case{100, 1 - 100.0f / 1080}, Case{0, 1.0f}, Case{539, 1 - 539.0f / 1080}, Case{1080, nan},
                   Case{540, nan}, Case{5000, nan}, Case{-20, nan}, Case{nan, nan},
                   Case{std::numeric_limits<float>::infinity(), nan}}) {
        h.hook.events.clear();
        // Remembers where the log stood, so the search below reads just the lines this case added.
        size_t logsBefore = g.logs().size();
        fromHostThread([&] { native_entry::resetviewscale(c.height); });
        EXPECT_TRUE(h.hook.events.empty());
        g.step();
        // NaN compares unequal even to itself, so the marker has to be tested with isnan.
        const bool refused = std::isnan(c.ratio);
        ASSERT_EQ(h.hook.events,
                  std::vector<std::string>{refused ? "refuseHostBanners" : "setViewScaleRatio"})
            << c.height;
        bool said = false;
        for (size_t i = logsBefore; i < g.logs().size(); ++i)
            said |= g.logs()[i].text.find("refused") != std::string::npos;
        EXPECT_EQ(said, refused) << c.height;
        // A refused height does not reach setViewScaleRatio, so ratio and source still hold the
        // values of an earlier case.
        if (refused) continue;
        EXPECT_FLOAT_EQ(h.hook.ratio, c.ratio) << c.height;
        EXPECT_EQ(h.hook.source, 2);
    }
    EXPECT_NEAR(1 - 100.0f / 1080, 0.907f, 0.001f);
}

TEST(BridgeNative, AdEventsReachTheAdHookOnTheGameThreadInOrder) {
    GameDriver g;
    HookGuard h;
    fromHostThread([] {
        native_entry::failedToLoadBanner();
        native_entry::rewardAdSuccessCallback();
        native_entry::rewardAdFailedCallback();
        native_entry::whenCloseFullAd();
    });
    EXPECT_TRUE(h.hook.events.empty());
    g.step();
    // The two failures arrive under other names: a failed banner as showBannerAdWithSequence, a
    // failed reward as showRewardAdWithSequence.
    EXPECT_EQ(h.hook.events, (std::vector<std::string>{"showBannerAdWithSequence", "rewardAdSuccess",
                                                       "showRewardAdWithSequence", "whenCloseFullAd"}));
    // These two are called on the bridge directly and checked with no g.step() between, so they
    // must reach the hook within the call.
    CommanBridge::getInstance()->initAdKit();
    CommanBridge::getInstance()->loadAdKit();
    EXPECT_EQ(h.hook.events.back(), "loadAdKit");
    EXPECT_EQ(h.hook.events[h.hook.events.size() - 2], "initAdKit");
}

TEST(BridgeNative, AdEventsBeforeTheSplashStartTheAdLayerAndAct) {
    // No HookGuard here: the events must go to the game's own ad layer, which the first frame has
    // to bring into being.
    GameDriver g;
    ASSERT_EQ(AdNetwork::existing(), nullptr) << "the splash has not started it yet";
    fromHostThread([] {
        native_entry::failedToLoadBanner();
        native_entry::whenCloseFullAd();
        native_entry::resetviewscale(120);
    });
    EXPECT_EQ(AdNetwork::existing(), nullptr) << "nothing happens off the game thread";
    g.step();
    ASSERT_NE(AdNetwork::existing(), nullptr);
    // The default screen is 640 high, so a banner of 120 stores 1 - 0.1875 = 0.8125.
    EXPECT_FLOAT_EQ(g.storeFloat("AdScaleRatio"), 1.0f - 120.0f / 640.0f);
}

TEST(BridgeNative, ManyHostThreadsAtOnceLoseNoCall) {
    GameDriver g;
    HookGuard h;
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([] {
            for (int k = 0; k < 50; ++k) native_entry::whenCloseFullAd();
        });
    for (auto& t : threads) t.join();
    // Every thread has been joined, so 8 x 50 = 400 calls are waiting, and this single frame must
    // run them all. The exact count catches a doubled call as well as a lost one.
    g.step();
    EXPECT_EQ(h.hook.events.size(), 400u);
}

TEST(BridgeNative, SdkKeysHaveTheShapesTheNetworksExpect) {
    std::string key = native_entry::initScaleVal(), app = native_entry::initStartApp();
    // Length and alphabet are checked, not the value, so a key can be replaced by another of the
    // same shape. find_first_not_of gives npos when no character falls outside the set.
    EXPECT_EQ(key.size(), 86u);
    EXPECT_EQ(key.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
              std::string::npos);
    EXPECT_EQ(app.size(), 9u);
    EXPECT_EQ(app.find_first_not_of("0123456789"), std::string::npos);
}

}  // namespace
