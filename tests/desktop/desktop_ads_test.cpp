// The desktop program's simulated ad networks, driven on the running game: each network's fill
// decides what loads, banners squeeze the scene, full-screen cards silence the game until they
// close, and the host-side networks answer through the host's natives.
#include "host/desktop/desktop_ads.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "ads/ad_network.h"
#include "app/base/comman_bridge.h"
#include "engine/audio/audio_engine.h"
#include "engine/scene/sprite.h"
#include "screens/main_scrren.h"
#include "tests/support/ad_config_server.h"
#include "tests/support/game_driver.h"
#include "tests/support/programs.h"

namespace {

using pw_test::GameDriver;
using Strings = std::vector<std::string>;

// The game with the simulated networks in place of the plug-ins and in front of the host; the
// splash starts the ad layer at 3 s, after all of this is set.
struct SimulatedAds {
    explicit SimulatedAds(const std::string& fill) : ads(&g.host(), parsed(fill), /*withWindow=*/false) {
        setHostBridge(&ads);
    }
    ~SimulatedAds() { setHostBridge(&g.host()); }
    static std::map<std::string, AdFill> parsed(const std::string& text) {
        std::map<std::string, AdFill> out;
        std::string error;
        EXPECT_TRUE(parseAdFill(text, out, error)) << error;
        return out;
    }
    // The store as an earlier reply left it, read by the ad layer when the splash starts it.
    void storedBanners(const Strings& names) {
        auto* bridge = CommanBridge::getInstance();
        bridge->SetIntUserDefault("bannerAdSequence_counter", int(names.size()));
        for (size_t i = 0; i < names.size(); ++i)
            bridge->SetStringUserDefault("bannerAdSequence_" + std::to_string(i + 1), names[i]);
    }
    Main_Scrren* menu() {
        g.advanceUntil([&] { return g.findLayer<Main_Scrren>() != nullptr; }, 4.0);
        return g.findLayer<Main_Scrren>();
    }
    float music() const { return twig::AudioEngine::getInstance().getBackgroundMusicVolume(); }

    GameDriver g;
    DesktopAds ads;
};

TEST(DesktopAds, TheAdMobBannerSqueezesTheMenuAndTheInterstitialCardSilencesTheGameUntilItCloses) {
    SimulatedAds s("admob=load:1");
    Main_Scrren* menu = s.menu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(s.ads.bannersShown().empty()) << "the banner takes a second to load";
    EXPECT_TRUE(s.ads.audience().childDirected && s.ads.audience().underAgeOfConsent)
        << "asked for as a child's";
    EXPECT_TRUE(s.g.logContains("ad requests: child-directed, under age"));
    s.g.advance(1.1);
    EXPECT_EQ(s.ads.bannersShown(), Strings{"admob"});
    const float ratio = 1.0f - s.ads.bannerHeightPx() / 640.0f;
    EXPECT_FLOAT_EQ(s.ads.bannerHeightPx(), 58.0f);
    s.g.advance(1.1);
    EXPECT_FLOAT_EQ(s.g.scene()->getScaleY(), ratio) << "the menu makes room for the strip";

    s.g.advance(2.0);  // past the menu's start lock
    ASSERT_GT(s.music(), 0.0f);
    s.g.tapWorld(GameDriver::worldCenter(menu->Play_Btn));
    ASSERT_TRUE(s.g.advanceUntil([&] { return s.ads.cardShown(); }, 4.0))
        << "the loading screen asks at 2.3 s";
    EXPECT_EQ(s.ads.cardTitle(), "AdMob interstitial");
    EXPECT_FALSE(s.ads.cardClosable()) << "not before its countdown";
    EXPECT_FALSE(s.ads.closeCard());
    s.g.step();
    EXPECT_EQ(s.music(), 0.0f);
    ASSERT_TRUE(s.g.advanceUntil([&] { return !s.ads.cardShown(); }, DesktopAds::kCardSeconds + 0.5));
    s.g.step();
    EXPECT_GT(s.music(), 0.0f) << "the sound is back once the card is gone";
    EXPECT_EQ(s.g.storeFloat("AdScaleRatio"), ratio);
}

TEST(DesktopAds, AFailedAdMobBannerFallsBackToTheHostsKidozBanner) {
    SimulatedAds s("admob=fail:0.5,kidoz=load:0.5");
    s.storedBanners({"ADMOB", "KIDOZ"});
    ASSERT_NE(s.menu(), nullptr);
    s.g.advance(0.6);
    EXPECT_TRUE(s.ads.bannersShown().empty());
    s.g.advance(0.6);
    EXPECT_EQ(s.ads.bannersShown(), Strings{"kidoz"});
    s.g.step();
    EXPECT_FLOAT_EQ(s.g.storeFloat("AdScaleRatio"), 1.0f - 58.0f / 640.0f)
        << "reported through resetviewscale";
}

TEST(DesktopAds, ASilentNetworkLeavesTheWalkWaiting) {
    SimulatedAds s("admob=silent,kidoz=load:0");
    s.storedBanners({"ADMOB", "KIDOZ"});
    ASSERT_NE(s.menu(), nullptr);
    s.g.advance(5);
    EXPECT_TRUE(s.ads.bannersShown().empty());
    EXPECT_TRUE(AdNetwork::existing()->bannerWaiting);
}

TEST(DesktopAds, RewardedVideosPayOutWhenWatchedAndAnEmptyWalkSaysSoInACard) {
    SimulatedAds s("unity=load:0.2");
    ASSERT_NE(s.menu(), nullptr);
    s.g.advance(0.5);
    AdNetwork* ad = AdNetwork::existing();
    rewardAdSequence = {"UNITY"};
    ad->showRewardAd();
    EXPECT_EQ(s.ads.cardTitle(), "Unity Ads rewarded video");
    EXPECT_TRUE(s.ads.cardClosable()) << "a video can be skipped";
    s.g.advance(DesktopAds::kCardSeconds + 0.1);
    EXPECT_FALSE(s.ads.cardShown());
    EXPECT_EQ(ad->rewardState, 1);

    rewardAdSequence = {"KIDOZ"};
    ad->showRewardAd();
    EXPECT_EQ(ad->rewardState, 2);
    EXPECT_EQ(s.ads.cardTitle(), "No Ads To Display");
    EXPECT_TRUE(s.ads.closeCard());
    EXPECT_FALSE(s.ads.cardShown());
}

TEST(DesktopAds, TheAppLovinInterstitialIsTheHostsAndClosesThroughItsNative) {
    SimulatedAds s("applovin=load");
    ASSERT_NE(s.menu(), nullptr);
    s.g.step();
    AdNetwork* ad = AdNetwork::existing();
    intertialAdSequence = {"APPLOVIN"};
    ad->showFullAd();
    EXPECT_EQ(s.ads.cardTitle(), "AppLovin interstitial");
    s.g.advance(DesktopAds::kCardSeconds + 0.2);
    EXPECT_FALSE(s.ads.cardShown());
    EXPECT_GT(s.music(), 0.0f);
    // Other host methods still reach the desktop host.
    EXPECT_EQ(s.g.host().count("isConnected"), 0);
    CommanBridge::getInstance()->isInternetConnected();
    EXPECT_EQ(s.g.host().count("isConnected"), 1);
}

TEST(DesktopAds, FillOptionsAreReadNetworkByNetwork) {
    std::map<std::string, AdFill> fill;
    std::string error;
    ASSERT_TRUE(parseAdFill("admob=fail:2.5,kidoz=load,unity=silent:0", fill, error)) << error;
    EXPECT_EQ(fill["admob"].outcome, AdFill::Fails);
    EXPECT_FLOAT_EQ(fill["admob"].seconds, 2.5f);
    EXPECT_EQ(fill["kidoz"].outcome, AdFill::Loads);
    EXPECT_FLOAT_EQ(fill["kidoz"].seconds, 1.0f);
    EXPECT_EQ(fill["unity"].outcome, AdFill::Silent);
    EXPECT_EQ(fill.count("applovin"), 0u);
    for (const char* bad :
         {"facebook=load", "admob", "admob=maybe", "admob=load:-1", "admob=load:1s", "admob=load:999"}) {
        error.clear();
        EXPECT_FALSE(parseAdFill(bad, fill, error)) << bad;
        EXPECT_NE(error.find("--ad-fill"), std::string::npos) << bad;
    }
}

// The program, headless in real time, asks a server that reads the request and never answers;
// SIGTERM must end it at once: the open request is dropped, not waited for. The wait below is
// only a bound against a hang, at half the request's own 20 s limit, so a program that waited
// for the request could not pass.
TEST(DesktopAdsProgram, ASigtermEndsTheRunAtOnceWithTheConfigurationRequestOpen) {
    pw_test::AdConfigServer server({"", 200, /*hang=*/true});
    ASSERT_TRUE(server.running());
    namespace fs = std::filesystem;
    fs::path data = fs::temp_directory_path() / ("pebblewick-ads-exit-" + std::to_string(getpid()));
    fs::remove_all(data);
    std::vector<std::string> args = {PW_DESKTOP_PROGRAM, "--headless", "--data-dir", data.string(),
                                     "--ad-server",      server.url(), "--ad-ca",    server.caFile()};
    pid_t pid = fork();
    if (pid == 0) {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("EGL_PLATFORM", "surfaceless", 1);
        if (!freopen("/dev/null", "w", stderr) || !freopen("/dev/null", "w", stdout)) _exit(126);
        pw_test::execOrExit(args);
    }
    ASSERT_GT(pid, 0);
    for (int i = 0; i < 600 && server.requests().empty(); ++i) usleep(50000);
    ASSERT_EQ(server.requests().size(), 1u) << "the splash asks at 3 s";
    kill(pid, SIGTERM);
    int status = 0;
    pid_t done = 0;
    for (int i = 0; i < 200 && done == 0; ++i) {
        done = waitpid(pid, &status, WNOHANG);
        if (done == 0) usleep(50000);
    }
    if (done == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    fs::remove_all(data);
    ASSERT_EQ(done, pid) << "still running 10 s after SIGTERM";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
