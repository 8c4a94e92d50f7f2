#include "app/ad_hook.h"

#include "ads/ad_network.h"

namespace {
// The ad layer itself: each call creates it on first use, so a host event that comes before the
// splash screen starts the layer just the same.
class AdLayerHook : public AdHook {
public:
    void initAdKit() override { AdNetwork::getInstance()->initAdKit(); }
    void loadAdKit() override { AdNetwork::getInstance()->loadAdKit(); }
    void setViewScaleRatio(float ratio, int source) override {
        AdNetwork::getInstance()->setViewScaleRatio(ratio, source);
    }
    void refuseHostBanners() override { AdNetwork::getInstance()->takeDownHostBanners(nullptr); }
    bool fullScreenAdUp() override {
        AdNetwork* ads = AdNetwork::existing();
        return ads && ads->fullScreenAdUp();
    }
    void showBannerAdWithSequence() override { AdNetwork::getInstance()->showBannerAdWithSequence(); }
    void rewardAdSuccess() override { AdNetwork::getInstance()->rewardAdSuccess(); }
    void showRewardAdWithSequence() override { AdNetwork::getInstance()->showRewardAdWithSequence(); }
    void whenCloseFullAd() override { AdNetwork::getInstance()->whenCloseFullAd(); }
};

AdLayerHook g_layer;
AdHook* g_hook = &g_layer;
}  // namespace

AdHook& adHook() { return *g_hook; }
void setAdHook(AdHook* hook) { g_hook = hook ? hook : &g_layer; }
