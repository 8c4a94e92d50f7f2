// The advertising layer: one process-wide object that loads the ad configuration (stored, then
// fresh from the publisher's server once per launch), walks each ad kind's sequence of networks
// until one delivers, keeps the interstitial interval, squeezes the running scene above a banner,
// and reacts to the plug-ins' and the host's ad events. Everything runs on the game thread.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ads/ad_plugins.h"
#include "ads/ad_reply.h"
#include "engine/net/http_client.h"
#include "engine/scene/scene.h"

// The configuration of the run, also kept in the store (see AdNetwork::init).
extern std::vector<std::string> bannerAdSequence;
extern std::vector<std::string> intertialAdSequence;
extern std::vector<std::string> rewardAdSequence;
// Minimum seconds from the close of one interstitial to the next one.
extern int32_t AD_SHOW_COUNTER;

// Where the configuration request goes. The endpoint is a build setting; the desktop program and
// the tests may point it elsewhere before the layer starts.
struct AdServerOptions {
    std::string baseUrl = PW_AD_SERVER;  // scheme and host; the path is fixed
    std::string extraCaFile;             // one more certificate authority to trust
    bool offline = false;                // never ask: the launch takes the failed path at once
    long connectTimeoutMs = 10000;
    long totalTimeoutMs = 20000;
    size_t maxReplyBytes = 256 * 1024;
};
const AdServerOptions& adServerOptions();
void setAdServerOptions(const AdServerOptions& options);

class AdNetwork : public twig::Layer, public AdmobListener, public UnityAdsListener {
public:
    static AdNetwork* getInstance();
    // The end of the process (and of each launch in tests): a request still under way is dropped
    // at once and its reply never arrives. The sequences and the interval are emptied.
    static void destroyInstance();
    // The layer, when it exists (nothing is created).
    static AdNetwork* existing();
    // Tests: runs where the configuration reply is read, just before it is read.
    static void setReplyReadHook(std::function<void()> hook);

    ~AdNetwork() override;

    // Start-up: stored (or default) configuration, then the request.
    bool init();
    void getAdValues();
    void onHttpRequestCompleted(twig::HttpClient* client, const twig::HttpResponse& response);
    // The one place the configuration request and its options are put together.
    twig::HttpRequest configRequest() const;

    // Bringing the networks up at the end of the splash screen.
    void initAdKit();
    void loadAdKit();

    // Banner
    void showBannerAds();
    void showBannerAdWithSequence();
    void hideBannerAd();
    // Interstitial
    void showFullAd();
    void showFullAdWithSequence();
    void whenCloseFullAd();
    // Rewarded video
    void showRewardAd();
    void showRewardAdWithSequence();
    void rewardAdSuccess();
    // An interstitial covers the game now (from its hand-over to its close).
    bool fullScreenAdUp() const { return fullAdUp_; }
    bool rewardedVideoUp() const { return rewardUp_; }
    // A banner took (ratio < 1) or gave back (1) part of the height; source 1 AdMob, 2 host.
    void setViewScaleRatio(float ratio, int source);

    // Network steps. The banner steps leave the walk waiting for the network's report; the
    // interstitial and rewarded steps answer whether they handed the ad over (false: the walk
    // moves on to the next entry).
    void showAdMobBannerAd();
    void showAppLovinBannerAd();
    void showStartAppBannerAd();
    void showKidozBannerAd();
    void showFacebookBannerAd() {}
    bool showAdMobFullAd();
    bool showAppLovinFullAd();
    bool showUnityFullAd();
    bool showStartAppFullAd() { return false; }
    bool showKidozFullAd() { return false; }
    bool showFacebookFullAd() { return false; }
    bool showAdMobRewardAd();
    bool showAppLovinRewardAd();
    bool showUnityRewardAd();
    bool showStartAppRewardAd() { return false; }
    bool showKidozRewardAd() { return false; }
    bool showFacebookRewardAd() { return false; }

    void hideAdMobBannerAd();
    void hideAppLovinBannerAd();
    void hideStartAppBannerAd();
    void hideKidozBannerAd();
    void hideFacebookBannerAd() {}
    // Unloads every host network's banner but `keep`'s (nullptr: all of them).
    void takeDownHostBanners(const char* keep);

    // AdMob events
    void adViewDidReceiveAd(const std::string& name) override;
    void adViewDidFailToReceiveAdWithError(const std::string& name, const std::string& error) override;
    void adViewWillPresentScreen(const std::string& name) override;
    void adViewDidDismissScreen(const std::string& name) override;
    void adViewWillDismissScreen(const std::string& name) override;
    void adViewWillLeaveApplication(const std::string& name) override {}
    void reward(const std::string& name, const std::string& currency, double amount) override;
    // Unity Ads events
    void unityAdsDidClick(const std::string& placement) override {}
    void unityAdsPlacementStateChanged(const std::string& placement, UnityAdsPlacementState oldState,
                                       UnityAdsPlacementState newState) override {}
    void unityAdsReady(const std::string& placement) override {}
    void unityAdsDidError(int error, const std::string& message) override {}
    void unityAdsDidStart(const std::string& placement) override {}
    void unityAdsDidFinish(const std::string& placement, UnityAdsFinishState state) override;

    int64_t lastFullAdTime = 0;
    int64_t fullAdRequestTime = 0;
    uint64_t fullAdIndex = 0;
    uint64_t bannerAdIndex = 0;
    uint64_t rewardAdIndex = 0;
    int32_t bannerOnScreen = 0;
    int32_t rewardState = 0;
    bool bannerWaiting = false;

private:
    AdNetwork() = default;
    using Step = bool (AdNetwork::*)();
    struct NetworkSteps {
        Step admob, appLovin, unity, startApp, kidoz, facebook;
    };
    enum class WalkEnd { HandedOver, Stopped, RanOut };
    // Tries the entries of `list` from `index` on, each by its network's step, until one hands
    // the ad over, an unrecognised entry stops the walk, or the list runs out.
    WalkEnd walk(const std::vector<std::string>& list, uint64_t& index, const NetworkSteps& steps);
    void bringAdMobBannerIn();
    void rewardedClosing(const std::string& name);
    void logSequences(bool withRewarded);
    struct ReadReply {
        bool taken = false;
        AdReply reply;
        std::string why;
    };
    void takeReply(ReadReply& read);

    std::unique_ptr<twig::HttpClient> http_;
    std::thread parser_;         // reads the reply off the game thread
    std::string bannerNetwork_;  // the banner network the walk asked last
    bool fullAdUp_ = false;      // an interstitial covers the game
    bool rewardUp_ = false;      // a rewarded video is on the screen
};
