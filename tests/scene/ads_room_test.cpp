// What the ads may do to a child's game: a banner never covers any of it, on any screen that
// starts while it is up, at every shape; one banner at a time; heights that make no sense are
// refused; a rewarded video closed early earns nothing and leaves the next request free; a second
// request cannot take the first one's reward; and an interstitial's silence outlives a trip to the
// background.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ads/ad_network.h"
#include "app/native_entry.h"
#include "engine/audio/audio_engine.h"
#include "engine/render/picture.h"
#include "engine/scene/engine.h"
#include "engine/scene/sprite.h"
#include "levels/level_one.h"
#include "screens/level_screen.h"
#include "tests/scene/front_support.h"
#include "tests/scene/level_support.h"
#include "tests/support/scripted_ads.h"

namespace {

using namespace pw_front_test;
using pw_level_test::FixedClock;
using pw_test::GameDriver;
using pw_test::ScriptedAdmob;
using pw_test::ScriptedUnityAds;
using twig::Vec2;

struct AdLaunch {
    explicit AdLaunch(int w = 1136, int h = 640) : clock(1000), g(w, h) {
        waitForMenu(g);
        g.step();  // the offline configuration answer
        ad = AdNetwork::existing();
    }
    int hostCalls(const std::string& method) { return g.host().count(method); }
    float musicVolume() const { return twig::AudioEngine::getInstance().getBackgroundMusicVolume(); }
    ScriptedAdmob admob;
    ScriptedUnityAds unity;
    FixedClock clock;
    GameDriver g;
    AdNetwork* ad = nullptr;
};

// The lowest pixel row (view pixels, from the top) that a drawn picture of the scene reaches, the
// banner's own placeholder and parked pictures aside.
float lowestGamePixel(GameDriver& g) {
    float lowest = 0;
    std::vector<twig::Node*> todo = {g.scene()};
    while (!todo.empty()) {
        twig::Node* n = todo.back();
        todo.pop_back();
        if (!n->isVisible()) continue;
        for (twig::Node* c : n->getChildren()) todo.push_back(c);
        auto* s = dynamic_cast<twig::Sprite*>(n);
        if (!s || s->getOpacity() == 0 || s->getFileName() == "Ad_Size.png") continue;
        twig::Size size = s->getContentSize();
        for (Vec2 corner : {Vec2(0, 0), Vec2(size.width, 0)}) {
            Vec2 world = s->localToWorld(corner);
            if (world.x > 8000 || world.y > 8000) continue;  // parked
            float y = g.worldToPixels(world).y;
            lowest = std::max(lowest, y);
        }
    }
    return lowest;
}

class BannerRoom : public ::testing::TestWithParam<std::pair<int, int>> {};

// A host banner a seventh of the screen high comes in on the menu; the menu, then the level
// select and Level 1 (each started while it is up) all end above it.
TEST_P(BannerRoom, NoSceneStartedWhileABannerIsUpReachesUnderIt) {
    auto [w, h] = GetParam();
    AdLaunch l(w, h);
    namespace fs = std::filesystem;
    fs::path dir = fs::path(PW_TEST_BINARY_DIR) / "screenshots" / "banner";
    fs::create_directories(dir);
    const std::string size = std::to_string(w) + "x" + std::to_string(h);
    const float banner = std::round(float(h) / 7);
    bannerAdSequence = {"KIDOZ"};
    l.ad->showBannerAds();
    native_entry::resetviewscale(banner);
    l.g.advance(1.2);
    const float ratio = 1.0f - banner / float(h);
    auto check = [&](const char* screen) {
        EXPECT_FLOAT_EQ(l.g.scene()->getScaleY(), ratio) << screen;
        // The scene's own bottom edge sits on the banner's top edge.
        Vec2 bottom = l.g.worldToPixels(l.g.scene()->localToWorld(Vec2(0, 0)));
        EXPECT_NEAR(bottom.y, float(h) - banner, 1.0f) << screen;
        const std::string file = (dir / (std::string(screen) + "_" + size + ".png")).string();
        ASSERT_TRUE(l.g.screenshot(file));
        // Every pixel of the banner's strip is the bars' black; the row above it is the game's.
        std::string rgba;
        int pw = 0, ph = 0;
        std::ifstream in(file, std::ios::binary);
        const std::string png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_TRUE(twig::decodePNG(png, rgba, pw, ph));
        ASSERT_EQ(pw, w);
        int game = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const unsigned char* p =
                    reinterpret_cast<const unsigned char*>(rgba.data()) + (size_t(y) * w + x) * 4;
                const bool black = p[0] == 0 && p[1] == 0 && p[2] == 0;
                if (y >= int(float(h) - banner + 0.5f)) {
                    game += !black;
                }
            }
        EXPECT_EQ(game, 0) << screen << ": game pixels under the banner";
        EXPECT_GT(lowestGamePixel(l.g), float(h) - banner) << "pictures do reach down there, under the band";
    };
    check("menu");
    twig::Engine::getInstance().replaceSceneWithFade(Level_Screen::createScene(), 0.5f);
    l.g.step();
    EXPECT_FLOAT_EQ(l.g.scene()->getScaleY(), ratio) << "the menu under the fade keeps its squeeze";
    l.g.advance(0.6);
    EXPECT_FLOAT_EQ(l.g.scene()->getScaleY(), ratio) << "the level select starts squeezed";
    l.g.advance(2.0);
    check("level_select");
    pw_level_test::startLevelOne(l.g);
    EXPECT_FLOAT_EQ(l.g.scene()->getScaleY(), ratio) << "on its first frame";
    l.g.advance(2.0);
    check("level_1");

    // The banner goes: the scene gets its full height back, and so do the next ones.
    native_entry::resetviewscale1();
    l.g.advance(1.2);
    EXPECT_FLOAT_EQ(l.g.scene()->getScaleY(), 1.0f);
    pw_level_test::startLevelOne(l.g);
    EXPECT_FLOAT_EQ(l.g.scene()->getScaleY(), 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Shapes, BannerRoom,
                         ::testing::Values(std::make_pair(1136, 640), std::make_pair(2340, 1080),
                                           std::make_pair(2048, 1536)),
                         [](const auto& info) {
                             return std::to_string(info.param.first) + "x" +
                                    std::to_string(info.param.second);
                         });

// Which banners are up, as the host and AdMob were told.
struct BannersUp {
    std::vector<std::string> up(AdLaunch& l) const {
        std::vector<std::string> out;
        const std::pair<const char*, const char*> host[] = {
            {"STARTAPP", "startAppBanner"}, {"APPLOVIN", "appLovinBanner"}, {"KIDOZ", "KidozBanner"}};
        std::vector<std::string> names = l.g.host().methodNames();
        for (auto& [net, stem] : host) {
            int last = -1;
            bool isUp = false;
            for (int i = 0; i < int(names.size()); ++i) {
                if (names[size_t(i)] == std::string(stem) + "Load") isUp = true, last = i;
                if (names[size_t(i)] == std::string(stem) + "UnLoad") isUp = false, last = i;
            }
            if (isUp && last >= 0) out.push_back(net);
        }
        int shows = l.admob.count("show home"), hides = l.admob.count("hide home");
        if (shows > hides) out.push_back("ADMOB");
        return out;
    }
};

TEST(OneBanner, BringingInABannerTakesDownEveryOtherNetworksBanner) {
    AdLaunch l;
    BannersUp b;
    // Kidoz first (AdMob fails), then AdMob comes in on a new walk.
    bannerAdSequence = {"ADMOB", "KIDOZ"};
    l.g.host().clear();
    l.ad->showBannerAds();
    l.admob.failToLoad("home");
    native_entry::resetviewscale(90);
    l.g.step();
    EXPECT_EQ(b.up(l), std::vector<std::string>{"KIDOZ"});
    l.admob.loaded.insert("home");
    l.ad->showBannerAds();
    EXPECT_EQ(b.up(l), std::vector<std::string>{"ADMOB"}) << "Kidoz went when AdMob came in";

    // From one host network to another: the one that came in last is the only one up.
    bannerAdSequence = {"STARTAPP", "APPLOVIN"};
    l.admob.loaded.clear();
    l.ad->hideBannerAd();
    l.g.host().clear();
    l.ad->showBannerAds();
    native_entry::resetviewscale(90);
    l.g.step();
    EXPECT_EQ(b.up(l), std::vector<std::string>{"STARTAPP"});
    native_entry::failedToLoadBanner();
    l.g.step();
    native_entry::resetviewscale(90);
    l.g.step();
    EXPECT_EQ(b.up(l), std::vector<std::string>{"APPLOVIN"});
}

TEST(BannerHeights, AHeightThatMakesNoSenseIsRefusedAndLeavesTheGameWhole) {
    for (float bad : {std::nanf(""), -40.0f, 640.0f, 10000.0f}) {
        AdLaunch l;
        bannerAdSequence = {"STARTAPP"};
        l.ad->showBannerAds();
        native_entry::resetviewscale(bad);
        l.g.advance(1.2);
        EXPECT_FLOAT_EQ(l.g.storeFloat("AdScaleRatio"), 1.0f) << bad;
        EXPECT_FLOAT_EQ(l.g.scene()->getScaleY(), 1.0f) << bad;
        EXPECT_GE(l.hostCalls("startAppBannerUnLoad"), 1) << "the banner goes instead";
        EXPECT_TRUE(l.g.logContains("refused")) << bad;
    }
    // AdMob's own height, when it makes no sense: its banner goes and the walk moves on.
    AdLaunch l;
    l.admob.loaded.insert("home");
    l.admob.bannerHeight = std::nanf("");
    bannerAdSequence = {"ADMOB", "KIDOZ"};
    l.ad->showBannerAds();
    EXPECT_EQ(l.admob.count("hide home"), 1);
    EXPECT_EQ(l.hostCalls("KidozBannerLoad"), 1);
    EXPECT_EQ(l.ad->bannerOnScreen, 0);
    EXPECT_FLOAT_EQ(l.g.storeFloat("AdScaleRatio"), 1.0f);
}

// One row per rewarded network: closed early, then earned, each followed by a fresh request.
struct RewardCase {
    const char* name;
    void (*prepare)(AdLaunch&);
    void (*closeEarly)(AdLaunch&);
    void (*earnAndClose)(AdLaunch&);
    const char* showCall;
};
class Rewarded : public ::testing::TestWithParam<RewardCase> {};

int shows(AdLaunch& l, const std::string& call) {
    return call == "showApplovinRewardAd" ? l.hostCalls(call) : l.admob.count(call);
}

TEST_P(Rewarded, ClosedEarlyEarnsNothingAndASecondRequestWaitsForTheFirst) {
    const RewardCase& c = GetParam();
    AdLaunch l;
    c.prepare(l);
    l.ad->showRewardAd();
    ASSERT_EQ(shows(l, c.showCall), 1);
    EXPECT_TRUE(l.ad->rewardedVideoUp());
    // A second request while it plays is dropped: it neither restarts the walk nor takes the reward.
    l.ad->showRewardAd();
    EXPECT_EQ(shows(l, c.showCall), 1);
    c.closeEarly(l);
    l.g.step();
    EXPECT_EQ(l.ad->rewardState, 2) << "closed early: nothing earned";
    EXPECT_FALSE(l.ad->rewardedVideoUp());
    // Ready for the next request, which can earn.
    l.ad->showRewardAd();
    EXPECT_EQ(shows(l, c.showCall), 2);
    EXPECT_EQ(l.ad->rewardState, 0);
    c.earnAndClose(l);
    l.g.step();
    EXPECT_EQ(l.ad->rewardState, 1);
    EXPECT_FALSE(l.ad->rewardedVideoUp());
}

INSTANTIATE_TEST_SUITE_P(Networks, Rewarded,
                         ::testing::Values(RewardCase{"AdMob",
                                                      [](AdLaunch& l) { l.admob.loaded.insert("rewarded"); },
                                                      [](AdLaunch& l) { l.admob.dismiss("rewarded"); },
                                                      [](AdLaunch& l) {
                                                          l.admob.earn("rewarded");
                                                          l.admob.dismiss("rewarded");
                                                      },
                                                      "show rewarded"},
                                           RewardCase{"AppLovin",
                                                      [](AdLaunch& l) {
                                                          rewardAdSequence = {"APPLOVIN"};
                                                          l.g.host().setShows("showApplovinRewardAd");
                                                      },
                                                      [](AdLaunch&) { native_entry::whenCloseFullAd(); },
                                                      [](AdLaunch&) {
                                                          native_entry::rewardAdSuccessCallback();
                                                          native_entry::whenCloseFullAd();
                                                      },
                                                      "showApplovinRewardAd"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Rewarded, ASkippedUnityVideoStillEarnsAndFreesTheNextRequest) {
    AdLaunch l;
    l.unity.ready.insert("rewardedVideo");
    rewardAdSequence = {"UNITY"};
    l.ad->showRewardAd();
    l.unity.finish("rewardedVideo", UnityAdsFinishState::Skipped);
    EXPECT_EQ(l.ad->rewardState, 1);
    EXPECT_FALSE(l.ad->rewardedVideoUp());
    l.ad->showRewardAd();
    EXPECT_EQ(l.unity.count("show rewardedVideo"), 2);
}

// The loading screen's interstitial, then the phone goes to the background and comes back while it
// is still up: the game stays silent until the ad closes.
TEST(Interstitial, TheMusicStaysOffUnderItAcrossBackgroundAndForeground) {
    struct Case {
        const char* name;
        void (*show)(AdLaunch&);
        void (*close)(AdLaunch&);
    };
    const Case cases[] = {
        {"AdMob", [](AdLaunch& l) { l.admob.loaded.insert("gameover"); },
         [](AdLaunch& l) { l.admob.dismiss("gameover"); }},
        {"AppLovin",
         [](AdLaunch& l) {
             intertialAdSequence = {"APPLOVIN"};
             l.g.host().setShows("showApplovinFullAd");
             native_entry::volumeOff();  // the host silences the game for its own ads
         },
         [](AdLaunch&) { native_entry::whenCloseFullAd(); }},
    };
    for (const Case& c : cases) {
        AdLaunch l;
        Main_Scrren* menu = readyMenu(l.g);
        ASSERT_GT(l.musicVolume(), 0.0f);
        c.show(l);
        l.g.step();
        tapNode(l.g, menu->Play_Btn);
        ASSERT_TRUE(l.g.advanceUntil([&] { return l.ad->fullScreenAdUp(); }, 4.0)) << c.name;
        EXPECT_EQ(l.musicVolume(), 0.0f) << c.name;
        l.g.background();
        l.g.foreground();
        l.g.step();
        EXPECT_EQ(l.musicVolume(), 0.0f) << c.name << ": music under the ad";
        c.close(l);
        l.g.step();
        EXPECT_GT(l.musicVolume(), 0.0f) << c.name;
        // Without an ad, coming back restores the music as before.
        l.g.background();
        l.g.foreground();
        l.g.step();
        EXPECT_GT(l.musicVolume(), 0.0f) << c.name;
    }
}

}  // namespace
