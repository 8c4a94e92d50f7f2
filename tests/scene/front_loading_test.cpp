// The loading screen between the menu (or a level) and the level select.
#include <gtest/gtest.h>

#include "app/base/globals.h"
#include "engine/scene/progress_bar.h"
#include "tests/scene/front_support.h"

using namespace twig;
using namespace pw_front_test;

namespace {

// The count covers the whole log so far, so callers take a reading first and compare later
// readings against it.
int adRequests(const GameDriver& g) {
    int n = 0;
    for (auto& l : g.logs())
        if (l.tag == "AdNetwork" && l.text.find("Time Diffrent") != std::string::npos) ++n;
    return n;
}

// The replaced scene only shows up after a frame has run, hence the step before the lookup. That
// frame already counts towards the loading screen's time. The result is null when no loading
// screen is up.
Loading_Screen* startLoading(GameDriver& g) {
    Engine::getInstance().replaceScene(Loading_Screen::createScene());
    g.step();
    return g.findLayer<Loading_Screen>();
}

TEST(FrontLoading, ClearsTheRateBlockAsItIsMade) {
    GameDriver g(kSmallW, kSmallH);
    isReviewRunning = true;
    Loading_Screen::createScene();
    EXPECT_FALSE(isReviewRunning);
}

TEST(FrontLoading, AsksForAnAdAtTwoPointThreeAndHandsOverAtThreeWithoutFade) {
    GameDriver g(kSmallW, kSmallH);
    waitForMenu(g);
    Loading_Screen* loading = startLoading(g);
    ASSERT_NE(loading, nullptr);
    const int before = adRequests(g);

    // At 60 frames a second 2.3 s is 138 frames. startLoading ran one and this runs 136, so the
    // clock stands at frame 137 and the single step after it is the one that must bring the
    // request.
    g.step(frames(2.3) - 2);
    EXPECT_EQ(adRequests(g), before);
    g.step();
    EXPECT_EQ(adRequests(g), before + 1);

    // 41 more frames lead from 138 to 179, one short of the 180 that make 3.0 s.
    g.step(frames(0.7) - 1);
    EXPECT_LT(loading->getBar()->getPercentage(), 100);
    EXPECT_EQ(g.findLayer<Level_Screen>(), nullptr);
    g.step();  // 3.0 s: bar full, the replace is asked for
    EXPECT_EQ(loading->getBar()->getPercentage(), 100);
    g.step();
    EXPECT_NE(g.findLayer<Level_Screen>(), nullptr);
    EXPECT_FALSE(Engine::getInstance().isInTransition());
    // Still one request in all: the handover itself must not ask for a second ad.
    EXPECT_EQ(adRequests(g), before + 1);
}

TEST(FrontLoading, BackKeyAndTouchesDoNothing) {
    GameDriver g(kSmallW, kSmallH);
    waitForMenu(g);
    startLoading(g);
    g.host().clear();
    const double start = g.now();
    for (double t : {0.2, 1.0, 2.9}) {
        // The wait is worked out from the start time, so frames used up by the key and the taps do
        // not push the later presses back.
        g.advance(t - (g.now() - start));
        g.pressBack();
        g.tapView(568, 320);
        g.tapView(56, 592);
        EXPECT_NE(g.findLayer<Loading_Screen>(), nullptr) << t;
    }
    EXPECT_EQ(g.host().count("showExitPop"), 0);
    // Still on time: the level select at 3.0 s, straight from the loading screen.
    EXPECT_TRUE(g.advanceUntil([&] { return g.findLayer<Level_Screen>() != nullptr; }, 0.2));
    EXPECT_NEAR(g.now() - start, 3.0, 2.5 / 60);
}

TEST(FrontLoading, TheLevelSelectThatFollowsARatePopupTakesTouches) {
    GameDriver g(kSmallW, kSmallH);
    waitForMenu(g);
    // Set only after the menu is up, so that the making of the loading screen is what has to clear
    // it. If the flag stayed true, the tap at the end would show whether the level select is still
    // blocked.
    isReviewRunning = true;  // as if a popup had been closed in the same moment
    startLoading(g);
    ASSERT_TRUE(g.advanceUntil([&] { return g.findLayer<Level_Screen>() != nullptr; }, 3.1));
    g.advance(2.1);
    tapNode(g, g.findLayer<Level_Screen>()->Next_Btn);
    EXPECT_EQ(g.findLayer<Level_Screen>()->Next_Btn->getOpacity(), Level_Screen::kInactive);
}

}  // namespace
