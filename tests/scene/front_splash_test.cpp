// The splash screen: what it prepares for the rest of the run, and when it hands over.
#include <gtest/gtest.h>

#include "app/base/globals.h"
#include "effects/spine_helper.h"
#include "engine/scene/progress_bar.h"
#include "screens/splash_screen.h"
#include "tests/scene/front_support.h"

using namespace twig;
using namespace pw_front_test;

namespace {

TEST(FrontSplash, LinksSoundsAndSkeletonsArePreparedAtHalfASecond) {
    GameDriver g(kSmallW, kSmallH);
    // Stops at frame 29 of 30, so the single step below must be the one that does all the
    // preparing.
    g.advance(0.5 - 1.0 / 60);
    EXPECT_TRUE(More_App_Link.empty());
    EXPECT_TRUE(g.soundsOf(AudioEvent::PreloadEffect).empty());
    g.step();
    EXPECT_EQ(More_App_Link, kMoreAppLinks);
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    for (const std::string& link : More_App_Link) EXPECT_EQ(link.rfind("https://", 0), 0u) << link;

    // The twelve praise sounds, in order, all in that one frame.
    auto preloads = g.soundsOf(AudioEvent::PreloadEffect);
    ASSERT_EQ(preloads.size(), 12u);
    for (int n = 1; n <= 12; ++n) {
        EXPECT_EQ(preloads[size_t(n - 1)].event.file, "Appri_Sound_" + std::to_string(n) + ".mp3");
        EXPECT_TRUE(preloads[size_t(n - 1)].event.ok);
        EXPECT_NEAR(preloads[size_t(n - 1)].time, 0.5, 1e-6);
    }
    for (const char* atlas : {"Tiger.atlas", "Girl.atlas", "Cow.atlas", "Bird.atlas"})
        EXPECT_TRUE(skeleRendererCache.count(atlas)) << atlas;
}

TEST(FrontSplash, AtThreeSecondsTheBarIsFullTheAdsStartAndTheMenuFollowsWithoutFade) {
    // Declared before the driver so that it is registered before the splash runs and, being
    // destroyed last, outlives the driver.
    RecordingAdHook ads;
    GameDriver g(kSmallW, kSmallH);
    g.step();
    auto* splash = g.findLayer<SplashScreen>();
    ASSERT_NE(splash, nullptr);
    auto* bar = pw_test::findFirst<ProgressBar>(splash);
    ASSERT_NE(bar, nullptr);

    // One frame was already played to find the splash, so this lands on 1.5 s exactly, and the
    // same advance again lands one frame short of 3.0 s.
    g.advance(1.5 - 1.0 / 60);
    EXPECT_NEAR(bar->getPercentage(), 50, 1);
    g.advance(1.5 - 1.0 / 60);
    EXPECT_LT(bar->getPercentage(), 100);
    EXPECT_TRUE(ads.calls.empty());

    g.step();  // 3.0 s
    EXPECT_EQ(bar->getPercentage(), 100);
    ASSERT_EQ(ads.calls.size(), 2u);
    EXPECT_EQ(ads.calls[0].name, "initAdKit");
    EXPECT_EQ(ads.calls[1].name, "loadAdKit");
    EXPECT_NEAR(ads.calls[0].time, 3.0, 1e-6);
    // When the menu is made, the list and the cache are complete.
    EXPECT_EQ(More_App_Link.size(), 9u);
    EXPECT_EQ(skeleRendererCache.size(), 4u);
    // The scene change takes effect on the next frame, so the splash is still found here.
    EXPECT_NE(g.findLayer<SplashScreen>(), nullptr);

    g.step();  // the next frame: the menu, with no fade in between
    EXPECT_EQ(g.findLayer<SplashScreen>(), nullptr);
    EXPECT_NE(g.findLayer<Main_Scrren>(), nullptr);
    EXPECT_FALSE(Engine::getInstance().isInTransition());
}

TEST(FrontSplash, TouchesAndKeysDoNothing) {
    GameDriver g(kSmallW, kSmallH);
    g.advance(1.0);
    g.tapView(568, 320);
    g.tapView(568, 189);
    g.pressBack();
    EXPECT_EQ(g.host().count("showExitPop"), 0);
    EXPECT_NE(g.findLayer<SplashScreen>(), nullptr);
    EXPECT_NE(waitForMenu(g), nullptr);
    // Frame 181 is also when the menu comes with no input, so the taps and the back key neither
    // sped up nor delayed the splash.
    EXPECT_NEAR(g.now(), 3.0 + 1.0 / 60, 1e-6);
}

TEST(FrontSplash, ASecondLoadAppendsTheLinksAgainButReadsNoSkeletonTwice) {
    GameDriver g(kSmallW, kSmallH);
    g.advance(1.0);
    auto* splash = g.findLayer<SplashScreen>();
    ASSERT_NE(splash, nullptr);
    // The addresses of the cached entries are kept because the cache size alone would not show an
    // entry being replaced by a newly read one.
    std::vector<Ref*> before;
    for (const char* atlas : {"Tiger.atlas", "Girl.atlas", "Cow.atlas", "Bird.atlas"})
        before.push_back(skeleRendererCache.at(atlas));
    splash->Load_Spine_Data();
    // The nine links are appended with no check for duplicates, so a second call gives 9 + 9 = 18,
    // while the cache is keyed by atlas name and stays at four.
    EXPECT_EQ(More_App_Link.size(), 18u);
    EXPECT_EQ(skeleRendererCache.size(), 4u);
    int i = 0;
    for (const char* atlas : {"Tiger.atlas", "Girl.atlas", "Cow.atlas", "Bird.atlas"})
        EXPECT_EQ(skeleRendererCache.at(atlas), before[size_t(i++)]) << atlas;
}

}  // namespace
