// The two ad plug-ins the library talks to directly: AdMob (banner "home", interstitial "gameover",
// rewarded "rewarded") and Unity Ads (placements "video" and "rewardedVideo"). These are our own
// interfaces; a phone build installs plug-ins that wrap the networks' SDKs, the desktop program
// installs simulated ones, tests install scripted ones. With none installed nothing ever loads.
// Every call and every listener event happens on the game thread.
#pragma once
#include <string>

class AdmobListener {
public:
    virtual ~AdmobListener() = default;
    virtual void adViewDidReceiveAd(const std::string& name) {}
    virtual void adViewDidFailToReceiveAdWithError(const std::string& name, const std::string& error) {}
    virtual void adViewWillPresentScreen(const std::string& name) {}
    virtual void adViewDidDismissScreen(const std::string& name) {}
    virtual void adViewWillDismissScreen(const std::string& name) {}
    virtual void adViewWillLeaveApplication(const std::string& name) {}
    virtual void reward(const std::string& name, const std::string& currency, double amount) {}
    virtual void adViewDidFailToPresentWithError(const std::string& name, const std::string& error) {}
};

// Who the ads are for. A children's game asks every network for child-directed ads, from a user
// under the age of consent (build settings PW_ADS_CHILD_DIRECTED and PW_ADS_UNDER_AGE, both on).
struct AdAudience {
    bool childDirected = true;
    bool underAgeOfConsent = true;
};
AdAudience adAudience();

// The ad units behind the AdMob ad names (build settings).
struct AdmobUnits {
    std::string banner, interstitial, rewarded;
};

class AdmobPlugin {
public:
    virtual ~AdmobPlugin() = default;
    // Before init: how every request of the plug-in is tagged.
    virtual void setAudience(const AdAudience& audience) {}
    virtual void init(const AdmobUnits& units) {}
    virtual void setListener(AdmobListener* listener) {}
    virtual void cache(const std::string& name) {}
    virtual bool available(const std::string& name) { return false; }
    virtual void show(const std::string& name) {}
    virtual void hide(const std::string& name) {}
    // Height of the banner on the screen in device pixels (asked with an empty name).
    virtual float bannerHeightPx(const std::string& name) { return 0; }
};

enum class UnityAdsFinishState { Error, Skipped, Completed };
enum class UnityAdsPlacementState { Ready, NotAvailable, Disabled, Waiting, NoFill };

class UnityAdsListener {
public:
    virtual ~UnityAdsListener() = default;
    virtual void unityAdsDidClick(const std::string& placement) {}
    virtual void unityAdsPlacementStateChanged(const std::string& placement, UnityAdsPlacementState oldState,
                                               UnityAdsPlacementState newState) {}
    virtual void unityAdsReady(const std::string& placement) {}
    virtual void unityAdsDidError(int error, const std::string& message) {}
    virtual void unityAdsDidStart(const std::string& placement) {}
    virtual void unityAdsDidFinish(const std::string& placement, UnityAdsFinishState state) {}
    // Banner events: the game shows no Unity banner.
    virtual void unityBannerDidLoad(const std::string& placement) {}
    virtual void unityBannerDidError(const std::string& message) {}
};

class UnityAdsPlugin {
public:
    virtual ~UnityAdsPlugin() = default;
    // Before init: how every request of the plug-in is tagged.
    virtual void setAudience(const AdAudience& audience) {}
    virtual void init(const std::string& gameId) {}
    virtual void setListener(UnityAdsListener* listener) {}
    virtual bool isReady(const std::string& placement) { return false; }
    virtual void show(const std::string& placement) {}
};

// The installed plug-ins, or ones that never have an ad. Not owned; nullptr puts the empty one back.
AdmobPlugin& admobPlugin();
void setAdmobPlugin(AdmobPlugin* plugin);
UnityAdsPlugin& unityAdsPlugin();
void setUnityAdsPlugin(UnityAdsPlugin* plugin);
