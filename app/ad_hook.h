// Where the bridge hands over everything that belongs to the ad layer: the ad-kit start-up calls
// and the host's ad events. The ad layer installs its own hook; until then every call lands in a
// hook that does nothing, so the host may report banners and ads before the ad layer exists.
#pragma once

class AdHook {
public:
    virtual ~AdHook() = default;
    virtual void initAdKit() {}
    virtual void loadAdKit() {}
    // A banner changed the room the game has: ratio of the full height; source 1 AdMob, 2 host.
    virtual void setViewScaleRatio(float ratio, int source) {}
    // A host banner failed: try the next banner network.
    virtual void showBannerAdWithSequence() {}
    virtual void rewardAdSuccess() {}
    // A host rewarded ad failed: try the next rewarded network.
    virtual void showRewardAdWithSequence() {}
    virtual void whenCloseFullAd() {}
};

// The installed hook, or the do-nothing one. Game thread only.
AdHook& adHook();
// nullptr puts the do-nothing hook back. The hook is not owned.
void setAdHook(AdHook* hook);
