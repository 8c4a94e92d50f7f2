// The walks over ad networks, the interstitial interval, the banner squeeze and the networks'
// events, on a fixed wall clock, with scripted plug-ins and the recording host.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/ad_network.h"
#include "app/native_entry.h"
#include "engine/audio/audio_engine.h"
#include "engine/platform/message_box.h"
#include "engine/scene/sprite.h"
#include "tests/scene/front_support.h"
#include "tests/support/scripted_ads.h"

namespace {

using namespace pw_front_test;
using pw_test::ScriptedAdmob;
using pw_test::ScriptedUnityAds;
using Strings = std::vector<std::string>;

// A launch played to the main menu with scripted plug-ins in place, the wall clock at `start`.
struct AdLaunch {
    // Passing the clock start lets a test place the launch at a known second; the interval tests
    // then move the clock by hand. `ad` is looked up last, once the menu is up, and tests use it
    // directly.
    explicit AdLaunch(int64_t start = 1000, int w = kSmallW, int h = kSmallH) : clock(start), g(w, h) {
        waitForMenu(g);
        g.step();  // the offline configuration answer
        ad = AdNetwork::existing();
    }
    int hostCalls(const std::string& method) { return g.host().count(method); }
    float musicVolume() const { return twig::AudioEngine::getInstance().getBackgroundMusicVolume(); }
    float effectsVolume() const { return twig::AudioEngine::getInstance().getEffectsVolume(); }
    // Counts log lines since the launch that contain the text, not occurrences: a line holding it
    // twice counts once. It is a substring match, so " = 1" would also match a line with " = 10".
    int logged(const std::string& text) const {
        int n = 0;
        for (auto& l : g.logs())
            if (l.text.find(text) != std::string::npos) ++n;
        return n;
    }

    // Declaration order matters here: the plug-ins and the clock are constructed before `g`, so
    // they exist when the launch runs, and they are destroyed after it.
    ScriptedAdmob admob;
    ScriptedUnityAds unity;
    FixedClock clock;
    GameDriver g;
    AdNetwork* ad = nullptr;
};

TEST(AdWalks, TheSplashBringsThePlugInsUpAndStartsTheBannerWalk) {
    AdLaunch l;
    ASSERT_NE(l.ad, nullptr);
    // The network object itself is the plug-ins' listener, so a scripted event such as
    // `failToLoad` or `finish` lands in it directly, with no frame needed in between.
    EXPECT_EQ(l.admob.listener, l.ad);
    EXPECT_EQ(l.unity.listener, l.ad);
    // Both are told first that every request is for a child.
    EXPECT_EQ(l.unity.calls, (Strings{"audience child-directed under-age", "init"}));
    // "home" is not loaded yet: the walk asks for it and waits.
    EXPECT_EQ(l.admob.calls, (Strings{"audience child-directed under-age", "init", "cache gameover",
                                      "cache home", "cache rewarded", "cache home"}));
    // The second "cache home" above comes from the walk, the first from start-up. This flag is
    // what lets a later "home" load show the banner without a new request.
    EXPECT_TRUE(l.ad->bannerWaiting);
    EXPECT_EQ(l.ad->bannerOnScreen, 0);
}

TEST(AdWalks, TheIntervalCountsFromTheLastClose) {
    AdLaunch l;
    l.admob.loaded.insert("gameover");
    l.clock.set(100);
    // Closing stamps the clock, so the count starts at 100. The limit is inclusive: 134 - 100 = 34
    // is dropped, 135 - 100 = 35 passes.
    l.ad->whenCloseFullAd();
    l.clock.set(134);
    l.ad->showFullAd();
    EXPECT_EQ(l.admob.count("show gameover"), 0) << "34 s after the close: dropped";
    EXPECT_EQ(l.logged("Time Diffrent : 34"), 1);
    l.clock.set(135);
    l.ad->showFullAd();
    EXPECT_EQ(l.admob.count("show gameover"), 1) << "35 s: shown";
    // Showing stamps the time as well: this ad has not been closed yet and the value is already
    // 135.
    EXPECT_EQ(l.ad->lastFullAdTime, 135);
}

TEST(AdWalks, TheFirstInterstitialOfALaunchPassesUnlessTheServerRaisedTheInterval) {
    {
        AdLaunch l;
        l.admob.loaded.insert("gameover");
        l.ad->showFullAd();
        EXPECT_EQ(l.admob.count("show gameover"), 1);
    }
    AdLaunch raised;
    raised.admob.loaded.insert("gameover");
    AD_SHOW_COUNTER = 60;  // as a reply would set it
    // Ten seconds after the launch began, the raised interval of 60 still drops the request. The
    // count therefore cannot start from zero, since 1010 - 0 would have passed.
    raised.clock.set(1010);
    raised.ad->showFullAd();
    EXPECT_EQ(raised.admob.count("show gameover"), 0);
}

TEST(AdWalks, TheInterstitialWalkSkipsAndStopsByEntry) {
    struct Case {
        Strings sequence;
        bool admobLoaded;
        int admobShows, unityShows;
        // Compared with `fullAdIndex` after the walk, which counts the entry that showed or
        // stopped it. {"FACEBOOK", "ADMOB", "UNITY"} with AdMob loaded gives 2: one skipped, one
        // shown, Unity never reached.
        uint64_t entriesTried;
    };
    // Names are case-sensitive: "Admob" is unknown and stops the walk at 1, although the next
    // entry has an ad loaded. A known network with nothing to show, such as AdMob in the third
    // case, is passed over instead.
    for (const Case& c :
         {Case{{"STARTAPP", "UNITY"}, false, 0, 1, 2}, Case{{"KIDOZ", "FACEBOOK", "ADMOB"}, false, 0, 0, 3},
          Case{{"ADMOB", "UNITY"}, false, 0, 1, 2}, Case{{"Admob", "ADMOB"}, true, 0, 0, 1},
          Case{{"FACEBOOK", "ADMOB", "UNITY"}, true, 1, 0, 2}}) {
        // Each case needs its own launch: a shown interstitial stamps the time, and with the clock
        // standing still the next case's request would be dropped by the interval.
        AdLaunch l;
        l.unity.ready.insert("video");
        if (c.admobLoaded) l.admob.loaded.insert("gameover");
        intertialAdSequence = c.sequence;
        l.ad->showFullAd();
        SCOPED_TRACE(c.sequence[0] + " ...");
        EXPECT_EQ(l.admob.count("show gameover"), c.admobShows);
        EXPECT_EQ(l.unity.count("show video"), c.unityShows);
        EXPECT_EQ(l.ad->fullAdIndex, c.entriesTried);
    }
}

TEST(AdWalks, AnAppLovinInterstitialThatIsRefusedHandsOver) {
    AdLaunch l;
    l.unity.ready.insert("video");
    intertialAdSequence = {"APPLOVIN", "UNITY"};
    l.ad->showFullAd();
    // The refusal is handled inside `showFullAd`: the host is asked once and Unity shows in the
    // same call, without a frame being stepped.
    EXPECT_EQ(l.hostCalls("showApplovinFullAd"), 1);
    EXPECT_EQ(l.unity.count("show video"), 1);
}

TEST(AdWalks, ABannerListThatStartsWithUnityShowsNoBanner) {
    AdLaunch l;
    l.admob.loaded.insert("home");
    bannerAdSequence = {"UNITY", "ADMOB"};
    // The launch has already recorded its own start-up calls; clearing them lets the empty list
    // below prove that the walk did not even ask AdMob to cache. "home" is loaded, so only the
    // leading UNITY entry can be what stops it.
    l.admob.calls.clear();
    l.ad->showBannerAds();
    EXPECT_TRUE(l.admob.calls.empty());
    EXPECT_EQ(l.ad->bannerOnScreen, 0);
}

TEST(AdWalks, TheBannerWalkGoesFromAdMobToKidozOnFailures) {
    AdLaunch l;
    bannerAdSequence = {"ADMOB", "KIDOZ"};
    l.ad->showBannerAds();
    EXPECT_TRUE(l.ad->bannerWaiting);
    EXPECT_EQ(l.hostCalls("KidozBannerLoad"), 0);
    // The failure ends the wait and moves the walk to the next entry at once. Had the flag stayed
    // set, the late load further down would put an AdMob banner over whatever came next.
    l.admob.failToLoad("home");
    EXPECT_FALSE(l.ad->bannerWaiting);
    EXPECT_EQ(l.hostCalls("KidozBannerLoad"), 1);
    // The host reports the Kidoz banner failed too: the walk is over.
    native_entry::failedToLoadBanner();
    // Host reports get a frame before the result is checked. The second failure arrives when the
    // list is already used up and must not start it again, so Kidoz stays at one load.
    l.g.step();
    native_entry::failedToLoadBanner();
    l.g.step();
    EXPECT_EQ(l.hostCalls("KidozBannerLoad"), 1);
    EXPECT_EQ(l.hostCalls("startAppBannerLoad") + l.hostCalls("appLovinBannerLoad"), 0);
    // A late "home" load is no longer waited for: nothing shows.
    l.admob.load("home");
    EXPECT_EQ(l.admob.count("show home"), 0);
}

TEST(AdWalks, AWaitedAdMobBannerSqueezesTheMenuByItsHeight) {
    AdLaunch l(1000, 1920, 1080);
    Main_Scrren* menu = l.g.findLayer<Main_Scrren>();
    ASSERT_NE(menu, nullptr);
    // No `showBannerAds` is needed: the walk begun at the splash is still waiting for "home", so
    // the load alone brings the banner in.
    l.admob.load("home");
    EXPECT_EQ(l.admob.count("show home"), 1);
    EXPECT_EQ(l.hostCalls("startAppBannerUnLoad"), 1);
    EXPECT_EQ(l.hostCalls("appLovinBannerUnLoad"), 1);
    EXPECT_EQ(l.ad->bannerOnScreen, 1);
    EXPECT_FALSE(l.ad->bannerWaiting);
    const float ratio = 1.0f - 100.0f / 1080.0f;
    // The stored ratio is the target and is there at once, about 0.907 for a banner of 100 on a
    // height of 1080. The scene itself gets there over roughly a second, hence the half-way check
    // next.
    EXPECT_FLOAT_EQ(l.g.storeFloat("AdScaleRatio"), ratio);
    l.g.advance(0.5);
    float half = l.g.scene()->getScaleY();
    EXPECT_GT(half, ratio);
    EXPECT_LT(half, 1.0f);
    l.g.advance(0.6);
    EXPECT_FLOAT_EQ(l.g.scene()->getScaleY(), ratio);
    // Only the height is squeezed; the width keeps its full scale.
    EXPECT_FLOAT_EQ(l.g.scene()->getScaleX(), 1.0f);

    // A host banner while the AdMob one is up: a tall one is taken away, a thin one is ignored.
    l.g.host().clear();
    native_entry::resetviewscale(100);  // ratio about 0.907
    l.g.step();
    EXPECT_EQ(l.hostCalls("startAppBannerUnLoad"), 1);
    EXPECT_EQ(l.hostCalls("appLovinBannerUnLoad"), 1);
    EXPECT_EQ(l.hostCalls("KidozBannerUnLoad"), 1) << "every host banner, Kidoz's too";
    // 1 - 5.4 / 1080 = 0.995, close enough to full height to be ignored. The unload counts stay at
    // 1 from the report before.
    native_entry::resetviewscale(5.4f);  // ratio 0.995
    l.g.step();
    EXPECT_EQ(l.hostCalls("startAppBannerUnLoad"), 1);
    EXPECT_FLOAT_EQ(l.g.storeFloat("AdScaleRatio"), ratio);
    // Neither host report may start a scale action while AdMob's banner holds the screen, or the
    // scene would drift from the stored ratio.
    EXPECT_FALSE(l.g.scene()->getNumberOfRunningActions() > 0);

    // Bringing the same banner in again leaves the scale alone; hiding it gives the height back.
    l.ad->showBannerAds();
    EXPECT_EQ(l.logged(" = 1"), 1) << "the equal ratio ran no second action";
    l.ad->hideBannerAd();
    l.g.advance(1.1);
    EXPECT_FLOAT_EQ(l.g.scene()->getScaleY(), 1.0f);
    EXPECT_EQ(l.admob.count("hide home"), 1);
    // Taken down when AdMob's banner came in again, and when every banner went.
    EXPECT_EQ(l.hostCalls("KidozBannerUnLoad"), 3);
}

TEST(AdWalks, TwoEqualHostReportsScaleOnce) {
    AdLaunch l(1000, 1920, 1080);
    native_entry::resetviewscale(100);
    l.g.step();
    native_entry::resetviewscale(100);
    l.g.step();
    // The first report logs its check and its change, the second only its check: 2 + 1 = 3.
    // Scaling on both would give 4.
    EXPECT_EQ(l.logged("Call Reset Scale Retio"), 3) << "two checks, one change";
    EXPECT_EQ(l.logged(" = 2"), 1);
    l.g.advance(1.1);
    EXPECT_NEAR(l.g.scene()->getScaleY(), 1.0f - 100.0f / 1080.0f, 1e-6);
}

TEST(AdWalks, ARewardedWalkThatRunsOutSaysSoInAMessageBox) {
    AdLaunch l;
    std::vector<std::string> boxes;
    twig::setMessageBoxHandler(
        [&](const std::string& m, const std::string& t) { boxes.push_back(t + ": " + m); });
    rewardAdSequence = {"KIDOZ", "FACEBOOK"};
    l.ad->showRewardAd();
    // The handler holds `boxes` by reference, so it is removed before the vector goes out of
    // scope; a later message box would otherwise write to a dead object.
    twig::setMessageBoxHandler(nullptr);
    EXPECT_EQ(boxes, Strings{"No Ads To Display: Please Try After Sometime"});
    // `rewardState` is 0 while a request is pending, 1 once the reward is earned and 2 when it
    // ended without one.
    EXPECT_EQ(l.ad->rewardState, 2);

    // An unrecognised entry stops the walk where it is: no box, still waiting.
    rewardAdSequence = {"admob", "ADMOB"};
    l.ad->showRewardAd();
    // 0 rather than 2 is the proof that the walk halted at "admob". AdMob has no video loaded, so
    // going on would have run out of entries and ended in 2.
    EXPECT_EQ(l.ad->rewardState, 0);
    EXPECT_EQ(l.admob.count("show rewarded"), 0);
}

TEST(AdWalks, TheHostsRewardedFailureMovesTheWalkOn) {
    AdLaunch l;
    l.unity.ready.insert("rewardedVideo");
    rewardAdSequence = {"ADMOB", "APPLOVIN", "UNITY"};
    // The launch has already cached "rewarded" once, so the check is for one more call than
    // before.
    int cachesBefore = l.admob.count("cache rewarded");
    l.ad->showRewardAd();
    EXPECT_EQ(l.admob.count("cache rewarded"), cachesBefore + 1) << "AdMob had none and is asked for one";
    EXPECT_EQ(l.hostCalls("showApplovinRewardAd"), 1);
    EXPECT_EQ(l.unity.count("show rewardedVideo"), 1);
}

TEST(AdEvents, ARewardedVideoClosedBeforeItsRewardFailsAndAfterItEarns) {
    AdLaunch l;
    l.admob.loaded.insert("rewarded");
    l.ad->showRewardAd();
    EXPECT_EQ(l.admob.count("show rewarded"), 1);
    l.admob.dismiss("rewarded");
    EXPECT_EQ(l.ad->rewardState, 2);

    l.ad->showRewardAd();
    EXPECT_EQ(l.ad->rewardState, 0);
    l.admob.earn("rewarded");
    // The reward counts as soon as it is earned, before the video closes. The dismissal that
    // follows must leave 1 alone; it turns the state to 2 only when nothing was earned.
    EXPECT_EQ(l.ad->rewardState, 1);
    l.admob.dismiss("rewarded");
    EXPECT_EQ(l.ad->rewardState, 1);
}

TEST(AdEvents, UnityFinishesCountAsRewardsWhateverTheState) {
    for (auto state :
         {UnityAdsFinishState::Skipped, UnityAdsFinishState::Error, UnityAdsFinishState::Completed}) {
        // A new launch for each finish state, so a 1 left by the previous one cannot pass for this
        // one's reward.
        AdLaunch l;
        l.unity.ready.insert("rewardedVideo");
        rewardAdSequence = {"UNITY"};
        l.ad->showRewardAd();
        l.unity.finish("rewardedVideo", state);
        EXPECT_EQ(l.ad->rewardState, 1);
        l.unity.finish("banner", state);
        EXPECT_EQ(l.ad->rewardState, 1);
    }
}

TEST(AdEvents, TheLoadingScreensInterstitialSilencesTheGameUntilItCloses) {
    AdLaunch l;
    l.admob.loaded.insert("gameover");
    Main_Scrren* menu = readyMenu(l.g);
    ASSERT_NE(menu, nullptr);
    // The music must be audible first, or the zero checked under the ad would prove nothing.
    ASSERT_GT(l.musicVolume(), 0.0f);
    tapNode(l.g, menu->Play_Btn);
    ASSERT_TRUE(l.g.advanceUntil([&] { return l.admob.count("show gameover") > 0; }, 4.0));
    // Silence starts with the show request, before the plug-in reports the ad as presented;
    // `present` must then leave it at zero.
    EXPECT_EQ(l.musicVolume(), 0.0f);
    EXPECT_EQ(l.effectsVolume(), 0.0f);
    l.admob.present("gameover");
    EXPECT_EQ(l.musicVolume(), 0.0f);
    l.clock.set(1200);
    l.admob.dismiss("gameover");
    EXPECT_GT(l.musicVolume(), 0.0f);
    EXPECT_GT(l.effectsVolume(), 0.0f);
    EXPECT_EQ(l.ad->lastFullAdTime, 1200);

    // Unity's interstitial goes the same way.
    intertialAdSequence = {"UNITY"};
    l.unity.ready.insert("video");
    // 1300 - 1200 = 100 seconds since the close, past the interval. With the clock left at 1200
    // the request would be dropped and the music would stay on.
    l.clock.set(1300);
    l.ad->showFullAd();
    EXPECT_EQ(l.musicVolume(), 0.0f);
    l.unity.finish("video", UnityAdsFinishState::Completed);
    EXPECT_GT(l.musicVolume(), 0.0f);
}

}  // namespace
