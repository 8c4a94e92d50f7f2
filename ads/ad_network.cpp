#include "ads/ad_network.h"

#include <cstdio>

#include "ads/ad_reply.h"
#include "app/base/comman_bridge.h"
#include "app/base/host_bridge.h"
#include "app/base/layout.h"
#include "app/base/store_keys.h"
#include "engine/action/action.h"
#include "engine/base/clock.h"
#include "engine/base/log.h"
#include "engine/platform/message_box.h"
#include "engine/scene/engine.h"

std::vector<std::string> bannerAdSequence;
std::vector<std::string> intertialAdSequence;
std::vector<std::string> rewardAdSequence;
int32_t AD_SHOW_COUNTER = 0;

namespace {

const char* const kTag = "AdNetwork";
const char* const kBanner = "home";
const char* const kInterstitial = "gameover";
const char* const kRewarded = "rewarded";
const char* const kUnityInterstitial = PW_UNITY_INTERSTITIAL_PLACEMENT;
const char* const kUnityRewarded = PW_UNITY_REWARDED_PLACEMENT;
const char* const kConfigPath = "/advertisement/ads/list";

AdServerOptions g_serverOptions;
AdNetwork* g_instance = nullptr;

// One kind of ad: its list and the store keys it is kept under.
struct Sequence {
    std::vector<std::string>& list;
    const char* key;
};

Sequence bannerKind() { return {bannerAdSequence, store_keys::kBannerAdSequence}; }
Sequence interstitialKind() { return {intertialAdSequence, store_keys::kIntertialAdSequence}; }
Sequence rewardedKind() { return {rewardAdSequence, store_keys::kRewardAdSequence}; }

std::string counterKey(const Sequence& s) { return store_keys::adSequenceCounter(s.key); }
std::string entryKey(const Sequence& s, size_t n) { return store_keys::adSequenceEntry(s.key, n); }

void storeCounter(const Sequence& s) {
    CommanBridge::getInstance()->SetIntUserDefault(counterKey(s), int(s.list.size()));
}

void storeEntries(const Sequence& s) {
    for (size_t i = 0; i < s.list.size(); ++i)
        CommanBridge::getInstance()->SetStringUserDefault(entryKey(s, i + 1), s.list[i]);
}

void loadSequence(const Sequence& s) {
    auto* bridge = CommanBridge::getInstance();
    if (bridge->GetIntUserDefault(counterKey(s)) < 1) {
        s.list.push_back("ADMOB");
        storeCounter(s);
        storeEntries(s);
        return;
    }
    for (int n = 1; n <= bridge->GetIntUserDefault(counterKey(s)); ++n)
        s.list.push_back(bridge->GetStringUserDefault(entryKey(s, size_t(n))));
}

void hostVoid(const char* method) {
    if (HostBridge* h = hostBridge()) h->callStaticVoid(method, "()V", nullptr);
}

// A host query that cannot be found counts as a refusal.
bool hostBool(const char* method) {
    HostBridge* h = hostBridge();
    return h && h->callStaticBool(method, "()Z").value_or(false);
}

int64_t now() { return twig::wallClockSeconds(); }

}  // namespace

const AdServerOptions& adServerOptions() { return g_serverOptions; }
void setAdServerOptions(const AdServerOptions& options) { g_serverOptions = options; }

AdNetwork* AdNetwork::getInstance() {
    if (!g_instance) {
        g_instance = twig::retained(new AdNetwork());  // kept for the whole process
        g_instance->init();
    }
    return g_instance;
}

AdNetwork* AdNetwork::existing() { return g_instance; }

void AdNetwork::destroyInstance() {
    if (!g_instance) return;
    AdNetwork* layer = g_instance;
    g_instance = nullptr;
    admobPlugin().setListener(nullptr);
    unityAdsPlugin().setListener(nullptr);
    layer->http_.reset();  // aborts the request now; its reply is never delivered
    layer->release();
    bannerAdSequence.clear();
    intertialAdSequence.clear();
    rewardAdSequence.clear();
    AD_SHOW_COUNTER = 0;
}

AdNetwork::~AdNetwork() = default;

bool AdNetwork::init() {
    fullAdIndex = 0;
    bannerAdIndex = 0;
    auto* bridge = CommanBridge::getInstance();
    int stored = bridge->GetIntUserDefault(store_keys::kAdShowCounter);
    if (stored < 1) {
        AD_SHOW_COUNTER = 35;
        bridge->SetIntUserDefault(store_keys::kAdShowCounter, AD_SHOW_COUNTER);
    } else {
        AD_SHOW_COUNTER = stored;
    }
    for (const Sequence& s : {bannerKind(), interstitialKind(), rewardedKind()}) loadSequence(s);
    getAdValues();
    lastFullAdTime = now() - AD_SHOW_COUNTER;
    return true;
}

twig::HttpRequest AdNetwork::configRequest() const {
    const AdServerOptions& o = adServerOptions();
    twig::HttpRequest r;
    r.method = twig::HttpRequest::Method::Post;
    r.url = o.baseUrl + kConfigPath;
    r.body = std::string("platform=") + "Android" + "&package_name=" + PW_APP_PACKAGE_ID;
    r.extraCaFile = o.extraCaFile;
    r.connectTimeoutMs = o.connectTimeoutMs;
    r.totalTimeoutMs = o.totalTimeoutMs;
    r.maxReplyBytes = o.maxReplyBytes;
    return r;
}

void AdNetwork::getAdValues() {
    twig::log(kTag, "Get Ad Values Call");
    auto done = [this](twig::HttpClient* client, const twig::HttpResponse& response) {
        onHttpRequestCompleted(client, response);
        http_.reset();  // one request per launch; nothing asks again
    };
    if (adServerOptions().offline) {
        // As if the network were down: the failed path, on the game thread like any reply.
        twig::Engine::getInstance().getScheduler().runOnGameThread([] {
            if (AdNetwork* layer = existing()) {
                twig::HttpResponse none;
                none.error = "offline";
                layer->onHttpRequestCompleted(nullptr, none);
            }
        });
        return;
    }
    http_ = std::make_unique<twig::HttpClient>();
    http_->send(configRequest(), done);
}

void AdNetwork::logSequences(bool withRewarded) {
    for (size_t i = 0; i < bannerAdSequence.size(); ++i)
        twig::log(kTag, "Banner Ad Sequence %d : %s", int(i), bannerAdSequence[i].c_str());
    for (size_t i = 0; i < intertialAdSequence.size(); ++i)
        twig::log(kTag, "Intertial Ad Sequence %d : %s", int(i), intertialAdSequence[i].c_str());
    if (withRewarded)
        for (size_t i = 0; i < rewardAdSequence.size(); ++i)
            twig::log(kTag, "Reward Ad Sequence %d : %s", int(i), rewardAdSequence[i].c_str());
    twig::log(kTag, "AdCounter : %d", AD_SHOW_COUNTER);
}

void AdNetwork::onHttpRequestCompleted(twig::HttpClient*, const twig::HttpResponse& response) {
    // The body as a zero-terminated text: whatever follows a NUL is not read.
    const std::string text = response.body;
    bool taken = response.code == 200;
    if (taken && !text.empty()) {
        AdReply reply;
        std::string why;
        taken = readAdReply(text.c_str(), reply, why);
        if (!taken) {
            twig::log(kTag, "Ad configuration reply not used: %s", why.c_str());
        } else {
            AD_SHOW_COUNTER = reply.adTimer;
            CommanBridge::getInstance()->SetIntUserDefault(store_keys::kAdShowCounter, AD_SHOW_COUNTER);
            const std::pair<Sequence, std::optional<std::vector<std::string>>*> kinds[] = {
                {interstitialKind(), &reply.intertialAdSequence},
                {bannerKind(), &reply.bannerAdSequence},
                {rewardedKind(), &reply.rewardedAdSequence},
            };
            for (auto& [kind, fresh] : kinds) {
                if (*fresh) kind.list = std::move(**fresh);
                storeCounter(kind);
            }
            for (const Sequence& s : {bannerKind(), interstitialKind(), rewardedKind()}) storeEntries(s);
        }
    } else if (!taken && !response.error.empty()) {
        twig::log(kTag, "Ad configuration request failed: %s", response.error.c_str());
    }
    // The bare result line, in the log with the others (standard output stays the program's own).
    twig::log(kTag, "%s", taken ? "Succeeded" : "Failed");
    logSequences(taken);
}

// ---- bringing the networks up

void AdNetwork::initAdKit() {
    admobPlugin().setAudience(adAudience());
    unityAdsPlugin().setAudience(adAudience());
    admobPlugin().init({PW_ADMOB_BANNER_UNIT, PW_ADMOB_INTERSTITIAL_UNIT, PW_ADMOB_REWARDED_UNIT});
    unityAdsPlugin().init(PW_UNITY_GAME_ID);
}

void AdNetwork::loadAdKit() {
    admobPlugin().setListener(this);
    unityAdsPlugin().setListener(this);
    for (const char* name : {kInterstitial, kBanner, kRewarded}) admobPlugin().cache(name);
    showBannerAds();
}

// ---- banner

void AdNetwork::showBannerAds() {
    bannerOnScreen = 0;
    bannerAdIndex = 0;
    showBannerAdWithSequence();
}

void AdNetwork::showBannerAdWithSequence() {
    if (bannerAdIndex >= bannerAdSequence.size()) return;
    const std::string entry = bannerAdSequence[bannerAdIndex++];
    if (entry == "ADMOB")
        showAdMobBannerAd();
    else if (entry == "APPLOVIN")
        showAppLovinBannerAd();
    else if (entry == "STARTAPP")
        showStartAppBannerAd();
    else if (entry == "KIDOZ")
        showKidozBannerAd();
    // anything else ends the walk without a banner
}

void AdNetwork::showAdMobBannerAd() {
    if (admobPlugin().available(kBanner)) {
        bringAdMobBannerIn();
    } else {
        bannerWaiting = true;
        admobPlugin().cache(kBanner);
    }
}

void AdNetwork::showAppLovinBannerAd() { hostVoid("appLovinBannerLoad"); }
void AdNetwork::showStartAppBannerAd() { hostVoid("startAppBannerLoad"); }
void AdNetwork::showKidozBannerAd() { hostVoid("KidozBannerLoad"); }

void AdNetwork::bringAdMobBannerIn() {
    admobPlugin().show(kBanner);
    float h = admobPlugin().bannerHeightPx("");
    hostVoid("startAppBannerUnLoad");
    hideAppLovinBannerAd();
    float screen = CurscreenSize.height;
    setViewScaleRatio(screen > 0 ? 1.0f - h / screen : 1.0f, 1);
    bannerOnScreen = 1;
}

void AdNetwork::hideAdMobBannerAd() {
    setViewScaleRatio(1.0f, 1);
    admobPlugin().hide(kBanner);
}
void AdNetwork::hideAppLovinBannerAd() { hostVoid("appLovinBannerUnLoad"); }
void AdNetwork::hideStartAppBannerAd() { hostVoid("startAppBannerUnLoad"); }
void AdNetwork::hideKidozBannerAd() { hostVoid("KidozBannerUnLoad"); }

void AdNetwork::hideBannerAd() {
    setViewScaleRatio(1.0f, 1);
    hideAdMobBannerAd();
    hostVoid("startAppBannerUnLoad");
    hideAppLovinBannerAd();
    hostVoid("KidozBannerUnLoad");
}

void AdNetwork::setViewScaleRatio(float ratio, int source) {
    if (admobPlugin().available(kBanner) && bannerOnScreen == 1) {
        if (source == 2) {
            // The AdMob banner keeps the room it has; a host banner that took more goes away.
            if (double(ratio) < 0.99) {
                hostVoid("startAppBannerUnLoad");
                hideAppLovinBannerAd();
            }
            return;
        }
    }
    auto* bridge = CommanBridge::getInstance();
    twig::log(kTag, "Call Reset Scale Retio %f",
              double(bridge->GetFloatUserDefault(store_keys::kAdScaleRatio)));
    if (bridge->GetFloatUserDefault(store_keys::kAdScaleRatio) == ratio) return;
    bridge->SetFloatUserDefault(store_keys::kAdScaleRatio, ratio);
    twig::log(kTag, "Call Reset Scale Retio %f = %d", double(ratio), source);
    if (twig::Scene* scene = twig::Engine::getInstance().getRunningScene())
        scene->runAction(
            twig::ScaleTo::create(1.0f, 1.0f, bridge->GetFloatUserDefault(store_keys::kAdScaleRatio)));
}

// ---- interstitial

void AdNetwork::showFullAd() {
    fullAdRequestTime = now();
    int64_t since = fullAdRequestTime - lastFullAdTime;
    twig::log(kTag, "Time Diffrent : %ld", long(since));
    if (since < AD_SHOW_COUNTER) return;  // dropped, not queued
    fullAdIndex = 0;
    showFullAdWithSequence();
}

void AdNetwork::showFullAdWithSequence() {
    static const NetworkSteps steps = {&AdNetwork::showAdMobFullAd, &AdNetwork::showAppLovinFullAd,
                                       &AdNetwork::showUnityFullAd, &AdNetwork::showStartAppFullAd,
                                       &AdNetwork::showKidozFullAd, &AdNetwork::showFacebookFullAd};
    walk(intertialAdSequence, fullAdIndex, steps);  // running out or stopping is silent
}

AdNetwork::WalkEnd AdNetwork::walk(const std::vector<std::string>& list, uint64_t& index,
                                   const NetworkSteps& steps) {
    const std::pair<const char*, Step> byName[] = {
        {"ADMOB", steps.admob},       {"APPLOVIN", steps.appLovin}, {"UNITY", steps.unity},
        {"STARTAPP", steps.startApp}, {"KIDOZ", steps.kidoz},       {"FACEBOOK", steps.facebook},
    };
    while (index < list.size()) {
        const std::string entry = list[index++];
        Step step = nullptr;
        for (auto& [name, s] : byName)
            if (entry == name) step = s;
        if (!step) return WalkEnd::Stopped;  // an unrecognised entry ends the walk
        if ((this->*step)()) return WalkEnd::HandedOver;
    }
    return WalkEnd::RanOut;
}

bool AdNetwork::showAdMobFullAd() {
    if (!admobPlugin().available(kInterstitial)) return false;
    CommanBridge::getInstance()->volumeOff();
    lastFullAdTime = fullAdRequestTime;
    admobPlugin().show(kInterstitial);
    return true;
}

bool AdNetwork::showAppLovinFullAd() {
    if (!hostBool("showApplovinFullAd")) return false;
    lastFullAdTime = fullAdRequestTime;
    return true;
}

bool AdNetwork::showUnityFullAd() {
    if (!unityAdsPlugin().isReady(kUnityInterstitial)) return false;
    CommanBridge::getInstance()->volumeOff();
    lastFullAdTime = fullAdRequestTime;
    unityAdsPlugin().show(kUnityInterstitial);
    return true;
}

void AdNetwork::whenCloseFullAd() {
    fullAdRequestTime = now();
    lastFullAdTime = fullAdRequestTime;
    CommanBridge::getInstance()->volumeOn();
}

// ---- rewarded video

void AdNetwork::showRewardAd() {
    rewardState = 0;
    rewardAdIndex = 0;
    showRewardAdWithSequence();
}

void AdNetwork::showRewardAdWithSequence() {
    static const NetworkSteps steps = {&AdNetwork::showAdMobRewardAd, &AdNetwork::showAppLovinRewardAd,
                                       &AdNetwork::showUnityRewardAd, &AdNetwork::showStartAppRewardAd,
                                       &AdNetwork::showKidozRewardAd, &AdNetwork::showFacebookRewardAd};
    // An unrecognised entry leaves rewardState at 0; only running out is told to the player.
    if (walk(rewardAdSequence, rewardAdIndex, steps) != WalkEnd::RanOut) return;
    twig::showMessageBox("Please Try After Sometime", "No Ads To Display");
    rewardState = 2;
}

bool AdNetwork::showAdMobRewardAd() {
    if (admobPlugin().available(kRewarded)) {
        admobPlugin().show(kRewarded);
        return true;
    }
    admobPlugin().cache(kRewarded);
    return false;
}

bool AdNetwork::showAppLovinRewardAd() { return hostBool("showApplovinRewardAd"); }

bool AdNetwork::showUnityRewardAd() {
    if (!unityAdsPlugin().isReady(kUnityRewarded)) return false;
    unityAdsPlugin().show(kUnityRewarded);
    return true;
}

void AdNetwork::rewardAdSuccess() { rewardState = 1; }

// ---- AdMob events

void AdNetwork::adViewDidReceiveAd(const std::string& name) {
    if (name != kBanner || !bannerWaiting) return;
    bringAdMobBannerIn();
    bannerWaiting = false;
}

void AdNetwork::adViewDidFailToReceiveAdWithError(const std::string& name, const std::string& error) {
    if (name != kBanner || !bannerWaiting) return;
    bannerWaiting = false;
    showBannerAdWithSequence();
}

void AdNetwork::adViewWillPresentScreen(const std::string& name) {
    if (name == kInterstitial) CommanBridge::getInstance()->volumeOff();
}

void AdNetwork::adViewDidDismissScreen(const std::string& name) {
    rewardedClosing(name);
    if (name == kInterstitial) whenCloseFullAd();
}

void AdNetwork::adViewWillDismissScreen(const std::string& name) { rewardedClosing(name); }

// A rewarded video closed before its reward counts as failed; the next one is fetched at once.
void AdNetwork::rewardedClosing(const std::string& name) {
    if (name != kRewarded || rewardState == 1) return;
    rewardState = 2;
    admobPlugin().cache(kRewarded);
}

void AdNetwork::reward(const std::string& name, const std::string& currency, double amount) {
    rewardAdSuccess();
    admobPlugin().cache(kRewarded);
}

// ---- Unity Ads events

void AdNetwork::unityAdsDidFinish(const std::string& placement, UnityAdsFinishState state) {
    if (placement == kUnityRewarded)
        rewardAdSuccess();  // whatever the finish state
    else if (placement == kUnityInterstitial)
        whenCloseFullAd();
}
