// Where the bridge hands over everything that belongs to the ad layer: the ad-kit start-up calls
// and the host's ad events. By default they go to AdNetwork, created on first use; tests may
// install a hook of their own in its place.
#pragma once

class AdHook {
public:
    virtual ~AdHook() = default;
    virtual void initAdKit() {}
    virtual void loadAdKit() {}
    // A banner changed the room the game has: ratio of the full height; source 1 AdMob, 2 host.
    virtual void setViewScaleRatio(float ratio, int source) {}
    // The host reported a banner height that leaves no sound room: its banners go.
    virtual void refuseHostBanners() {}
    // A full-screen ad covers the game (its sound stays off until it closes).
    virtual bool fullScreenAdUp() { return false; }
    // A host banner failed: try the next banner network.
    virtual void showBannerAdWithSequence() {}
    virtual void rewardAdSuccess() {}
    // A host rewarded ad failed: try the next rewarded network.
    virtual void showRewardAdWithSequence() {}
    virtual void whenCloseFullAd() {}
};

// The installed hook, or the one that reaches AdNetwork. Game thread only.
AdHook& adHook();
// nullptr puts the ad layer back. The hook is not owned.
void setAdHook(AdHook* hook);
