#include "ads/ad_network.h"

#include <cstdio>
#include <functional>
#include <mutex>

#include "ads/ad_reply.h"
#include "app/base/banner_room.h"
#include "app/base/comman_bridge.h"
#include "app/base/host_bridge.h"
#include "app/base/layout.h"
#include "app/base/store_keys.h"
#include "engine/action/action.h"
#include "engine/base/clock.h"
#include "engine/base/log.h"
#include "engine/platform/message_box.h"
#include "engine/scene/engine.h"
#include "engine/store/user_default.h"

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
// A walk tries each entry once; six networks exist, so a longer list is a faulty reply.
constexpr size_t kMostEntries = 32;

AdServerOptions g_serverOptions;
AdNetwork* g_instance = nullptr;
unsigned g_launch = 0;  // a new one for each layer, so a late reply finds its own

std::mutex g_readHookMutex;
std::function<void()> g_readHook;

void beforeReading() {
    std::function<void()> hook;
    {
        std::lock_guard<std::mutex> lock(g_readHookMutex);
        hook = g_readHook;
    }
    if (hook) hook();
}

// What a store may say, bounded: a list longer than a reply may give is a damaged or planted
// store, and so is an interval of more than a day.
constexpr int kMaxSequence = int(kMostEntries);
constexpr int kMaxShowInterval = 24 * 60 * 60;

// One kind of ad: its list and the store keys it is kept under.
struct Sequence {
    // A reference, so every copy of a Sequence still changes the one global list.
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

// Entries are numbered from 1, so a list of two fills entries 1 and 2. Higher entries left by an
// earlier, longer list stay in the store; the counter keeps loadSequence from reading them.
void storeEntries(const Sequence& s) {
    for (size_t i = 0; i < s.list.size(); ++i)
        CommanBridge::getInstance()->SetStringUserDefault(entryKey(s, i + 1), s.list[i]);
}

void loadSequence(const Sequence& s) {
    auto* bridge = CommanBridge::getInstance();
    // Read once: the count decides how many entries are read, and a count out of range is no
    // list at all (the launch would otherwise read entries for as long as it says).
    const int count = bridge->GetIntUserDefault(counterKey(s));
    if (count < 1 || count > kMaxSequence) {
        if (count > kMaxSequence)
            twig::log(kTag, "%s holds %d entries; starting again from the default", counterKey(s).c_str(),
                      count);
        s.list.push_back("ADMOB");
        storeCounter(s);
        storeEntries(s);
        return;
    }
    for (int n = 1; n <= count; ++n) s.list.push_back(bridge->GetStringUserDefault(entryKey(s, size_t(n))));
}

// Without a host bridge the call does nothing, so callers need no test of their own.
void hostVoid(const char* method) {
    if (HostBridge* h = hostBridge()) h->callStaticVoid(method, "()V", nullptr);
}

// A host query that cannot be found counts as a refusal.
bool hostBool(const char* method) {
    HostBridge* h = hostBridge();
    return h && h->callStaticBool(method, "()Z").value_or(false);
}

int64_t now() { return twig::wallClockSeconds(); }

// What went wrong with the request, in words that never name the server: the transport's own
// texts carry its host name ("Could not resolve host: ...").
std::string failureKind(const std::string& error) {
    auto has = [&](const char* word) { return error.find(word) != std::string::npos; };
    if (has("offline")) return "offline";
    if (error.rfind("reply longer than", 0) == 0) return error;  // our own words, no address in them
    if (has("resolve")) return "the server's name could not be looked up";
    if (has("timed out") || has("Timeout") || has("timeout")) return "timed out";
    if (has("SSL") || has("certificate") || has("TLS")) return "the secure connection was refused";
    if (has("onnect")) return "no connection to the server";
    return "transport failure";
}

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

void AdNetwork::setReplyReadHook(std::function<void()> hook) {
    std::lock_guard<std::mutex> lock(g_readHookMutex);
    g_readHook = std::move(hook);
}

void AdNetwork::destroyInstance() {
    if (!g_instance) return;
    AdNetwork* layer = g_instance;
    g_instance = nullptr;
    admobPlugin().setListener(nullptr);
    unityAdsPlugin().setListener(nullptr);
    layer->http_.reset();  // aborts the request now; its reply is never delivered
    ++g_launch;            // and a reply still being read is dropped when it is done
    if (layer->parser_.joinable()) layer->parser_.join();
    layer->release();
    bannerAdSequence.clear();
    intertialAdSequence.clear();
    rewardAdSequence.clear();
    AD_SHOW_COUNTER = 0;
}

AdNetwork::~AdNetwork() {
    if (parser_.joinable()) parser_.join();
}

bool AdNetwork::init() {
    fullAdIndex = 0;
    bannerAdIndex = 0;
    auto* bridge = CommanBridge::getInstance();
    int stored = bridge->GetIntUserDefault(store_keys::kAdShowCounter);
    if (stored < 1 || stored > kMaxShowInterval) {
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

// Takes the address, limits and extra certificate authority from the options as they are now, so
// setAdServerOptions has to be called before the layer is created to have an effect.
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
    if (response.code == 200 && !response.body.empty()) {
        // A long reply takes a while to read: it is read on a thread of its own, so no frame waits
        // for it, and only what it says is taken on the game thread. A reply for a launch that has
        // ended is dropped there.
        if (parser_.joinable()) parser_.join();
        const unsigned launch = g_launch;
        auto readIt = [body = response.body, launch] {
            beforeReading();
            auto read = std::make_shared<ReadReply>();
            // The body as a zero-terminated text: whatever follows a NUL is not read.
            read->taken = readAdReply(body.c_str(), read->reply, read->why);
            twig::Engine::getInstance().getScheduler().runOnGameThread([read, launch] {
                AdNetwork* layer = existing();
                if (layer && launch == g_launch) layer->takeReply(*read);
            });
        };
#ifdef __EMSCRIPTEN__
        // A web page has one thread: the reply is read at the start of the next frame instead.
        twig::Engine::getInstance().getScheduler().runOnGameThread(readIt);
#else
        parser_ = std::thread(readIt);
#endif
        return;
    }
    const bool taken = response.code == 200;  // an empty body changes nothing
    if (!taken && !response.error.empty())
        twig::log(kTag, "Ad configuration request failed: %s", failureKind(response.error).c_str());
    // The bare result line, in the log with the others (standard output stays the program's own).
    twig::log(kTag, "%s", taken ? "Succeeded" : "Failed");
    logSequences(taken);
}

void AdNetwork::takeReply(ReadReply& read) {
    if (!read.taken) {
        twig::log(kTag, "Ad configuration reply not used: %s", read.why.c_str());
    } else {
        AdReply& reply = read.reply;
        AD_SHOW_COUNTER = reply.adTimer;
        CommanBridge::getInstance()->SetIntUserDefault(store_keys::kAdShowCounter, AD_SHOW_COUNTER);
        const std::pair<Sequence, std::optional<std::vector<std::string>>*> kinds[] = {
            {interstitialKind(), &reply.intertialAdSequence},
            {bannerKind(), &reply.bannerAdSequence},
            {rewardedKind(), &reply.rewardedAdSequence},
        };
        // All of it in one transaction: one write to the disk, not one per entry.
        twig::UserDefault::getInstance().transaction([&] {
            for (auto& [kind, fresh] : kinds) {
                if (*fresh) {
                    if (fresh->value().size() > kMostEntries) {
                        twig::log(kTag, "%s list of %d entries cut to %d", kind.key,
                                  int(fresh->value().size()), int(kMostEntries));
                        fresh->value().resize(kMostEntries);
                    }
                    kind.list = std::move(**fresh);
                }
                storeCounter(kind);
            }
            for (const Sequence& s : {bannerKind(), interstitialKind(), rewardedKind()}) storeEntries(s);
        });
    }
    twig::log(kTag, "%s", read.taken ? "Succeeded" : "Failed");
    logSequences(read.taken);
}

// ---- bringing the networks up

void AdNetwork::initAdKit() {
    admobPlugin().setAudience(adAudience());
    unityAdsPlugin().setAudience(adAudience());
    admobPlugin().init({PW_ADMOB_BANNER_UNIT, PW_ADMOB_INTERSTITIAL_UNIT, PW_ADMOB_REWARDED_UNIT});
    unityAdsPlugin().init(PW_UNITY_GAME_ID);
}

void AdNetwork::loadAdKit() {
    // Listeners go in before the first cache call, so that a result reported straight away is not
    // lost. Unity gets no such call here; its readiness is asked when an ad is wanted.
    admobPlugin().setListener(this);
    unityAdsPlugin().setListener(this);
    for (const char* name : {kInterstitial, kBanner, kRewarded}) admobPlugin().cache(name);
    showBannerAds();
}

// ---- banner

void AdNetwork::showBannerAds() {
    // With 0 here, setViewScaleRatio lets a host banner resize the scene again.
    bannerOnScreen = 0;
    bannerAdIndex = 0;
    showBannerAdWithSequence();
}

void AdNetwork::showBannerAdWithSequence() {
    if (bannerAdIndex >= bannerAdSequence.size()) return;
    const std::string entry = bannerAdSequence[bannerAdIndex++];
    bannerNetwork_ = entry;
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
        // Set before cache(), since adViewDidReceiveAd and the failure event ignore a banner
        // nobody waits for, and a plug-in may report from inside the call.
        bannerWaiting = true;
        admobPlugin().cache(kBanner);
    }
}

// The host steps return no result. The walk goes on only when showBannerAdWithSequence is called
// again, which the ad hook offers.
void AdNetwork::showAppLovinBannerAd() { hostVoid("appLovinBannerLoad"); }
void AdNetwork::showStartAppBannerAd() { hostVoid("startAppBannerLoad"); }
void AdNetwork::showKidozBannerAd() { hostVoid("KidozBannerLoad"); }

void AdNetwork::bringAdMobBannerIn() {
    admobPlugin().show(kBanner);
    std::optional<float> ratio =
        banner_room::ratioForHeight(admobPlugin().bannerHeightPx(""), CurscreenSize.height, "AdMob");
    if (!ratio) {
        // No room can be made for it: no banner rather than one over the game.
        admobPlugin().hide(kBanner);
        showBannerAdWithSequence();
        return;
    }
    // One banner at a time: every host banner goes before this one takes its room.
    takeDownHostBanners(nullptr);
    setViewScaleRatio(*ratio, 1);
    bannerOnScreen = 1;
}

void AdNetwork::takeDownHostBanners(const char* keep) {
    const std::pair<const char*, const char*> host[] = {{"STARTAPP", "startAppBannerUnLoad"},
                                                        {"APPLOVIN", "appLovinBannerUnLoad"},
                                                        {"KIDOZ", "KidozBannerUnLoad"}};
    for (auto& [network, unload] : host)
        if (!keep || std::string(keep) != network) hostVoid(unload);
}

void AdNetwork::hideAdMobBannerAd() {
    setViewScaleRatio(1.0f, 1);
    admobPlugin().hide(kBanner);
}
void AdNetwork::hideAppLovinBannerAd() { hostVoid("appLovinBannerUnLoad"); }
void AdNetwork::hideStartAppBannerAd() { hostVoid("startAppBannerUnLoad"); }
void AdNetwork::hideKidozBannerAd() { hostVoid("KidozBannerUnLoad"); }

// Nothing records which network's banner is up, so all four are taken down.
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
            if (double(ratio) < 0.99) takeDownHostBanners(nullptr);
            return;
        }
    }
    if (!banner_room::isSound(ratio)) {
        twig::log(kTag, "Scale ratio %f from source %d refused", double(ratio), source);
        return;
    }
    // A host banner came in: the one the walk asked for last stays, any other banner goes.
    if (source == 2 && ratio < 1.0f) {
        takeDownHostBanners(bannerNetwork_.c_str());
        if (bannerOnScreen == 1) admobPlugin().hide(kBanner);
        bannerOnScreen = 0;
    }
    auto* bridge = CommanBridge::getInstance();
    twig::log(kTag, "Call Reset Scale Retio %f",
              double(bridge->GetFloatUserDefault(store_keys::kAdScaleRatio)));
    if (bridge->GetFloatUserDefault(store_keys::kAdScaleRatio) == ratio) return;
    bridge->SetFloatUserDefault(store_keys::kAdScaleRatio, ratio);
    twig::log(kTag, "Call Reset Scale Retio %f = %d", double(ratio), source);
    banner_room::squeeze(twig::Engine::getInstance().getRunningScene(), ratio, 1.0f);
}

// ---- interstitial

void AdNetwork::showFullAd() {
    // Kept in a member because the network steps copy it to lastFullAdTime once they have an ad to
    // show.
    fullAdRequestTime = now();
    int64_t since = fullAdRequestTime - lastFullAdTime;
    twig::log(kTag, "Time Diffrent : %ld", long(since));
    // With the last time at 1000 and an interval of 35, a request at 1034 is dropped and one at
    // 1035 goes on.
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
        const std::string& entry = list[index++];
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
    fullAdUp_ = true;
    CommanBridge::getInstance()->volumeOff();
    lastFullAdTime = fullAdRequestTime;
    admobPlugin().show(kInterstitial);
    return true;
}

bool AdNetwork::showAppLovinFullAd() {
    if (!hostBool("showApplovinFullAd")) return false;
    fullAdUp_ = true;
    lastFullAdTime = fullAdRequestTime;
    return true;
}

bool AdNetwork::showUnityFullAd() {
    if (!unityAdsPlugin().isReady(kUnityInterstitial)) return false;
    fullAdUp_ = true;
    CommanBridge::getInstance()->volumeOff();
    lastFullAdTime = fullAdRequestTime;
    unityAdsPlugin().show(kUnityInterstitial);
    return true;
}

void AdNetwork::whenCloseFullAd() {
    // The host reports the close of its rewarded video here too: closed before its reward, it
    // earns nothing, and the next request may come.
    if (rewardUp_ && !fullAdUp_) {
        rewardUp_ = false;
        if (rewardState != 1) rewardState = 2;
        return;
    }
    fullAdUp_ = false;
    fullAdRequestTime = now();
    lastFullAdTime = fullAdRequestTime;
    CommanBridge::getInstance()->volumeOn();
}

// ---- rewarded video

void AdNetwork::showRewardAd() {
    // One video at a time: a second request would take the first one's reward as its own.
    if (rewardUp_) {
        twig::log(kTag, "A rewarded video is already on the screen: request dropped");
        return;
    }
    rewardState = 0;
    rewardAdIndex = 0;
    showRewardAdWithSequence();
}

void AdNetwork::showRewardAdWithSequence() {
    static const NetworkSteps steps = {&AdNetwork::showAdMobRewardAd, &AdNetwork::showAppLovinRewardAd,
                                       &AdNetwork::showUnityRewardAd, &AdNetwork::showStartAppRewardAd,
                                       &AdNetwork::showKidozRewardAd, &AdNetwork::showFacebookRewardAd};
    // An unrecognised entry leaves rewardState at 0; only running out is told to the player.
    rewardUp_ = false;
    WalkEnd end = walk(rewardAdSequence, rewardAdIndex, steps);
    rewardUp_ = end == WalkEnd::HandedOver;
    if (end != WalkEnd::RanOut) return;
    twig::showMessageBox("Please Try After Sometime", "No Ads To Display");
    rewardState = 2;
}

bool AdNetwork::showAdMobRewardAd() {
    if (admobPlugin().available(kRewarded)) {
        admobPlugin().show(kRewarded);
        return true;
    }
    // Fetched for a later request; the current walk moves on to the next network without waiting.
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
    // Reports that nobody waits for, such as a banner loaded again later, do not touch the scene
    // or the walk.
    if (name != kBanner || !bannerWaiting) return;
    bringAdMobBannerIn();
    bannerWaiting = false;
}

void AdNetwork::adViewDidFailToReceiveAdWithError(const std::string& name, const std::string& error) {
    if (name != kBanner || !bannerWaiting) return;
    // Cleared before the walk goes on, because a further "ADMOB" entry sets it again and clearing
    // it afterwards would lose that wait.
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
    if (name != kRewarded) return;
    rewardUp_ = false;
    if (rewardState == 1) return;
    rewardState = 2;
    admobPlugin().cache(kRewarded);
}

void AdNetwork::reward(const std::string& name, const std::string& currency, double amount) {
    rewardAdSuccess();
    admobPlugin().cache(kRewarded);
}

// ---- Unity Ads events

void AdNetwork::unityAdsDidFinish(const std::string& placement, UnityAdsFinishState state) {
    // A skipped or failed rewarded video still earns its reward, as the network's finish is meant
    // to be read here; the player is never left without what was promised.
    if (placement == kUnityRewarded) {
        rewardUp_ = false;
        rewardAdSuccess();
    } else if (placement == kUnityInterstitial)
        whenCloseFullAd();
}
