// Front-end corners found by playing against the screens: what a child can reach by tapping in an
// unusual order, and what the skeleton cache does with entries made by a plain map look-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "app/base/comman_bridge.h"
#include "app/base/globals.h"
#include "app/game_application.h"
#include "effects/spine_helper.h"
#include "engine/audio/audio_engine.h"
#include "engine/scene/sprite.h"
#include "screens/rate_popup.h"
#include "screens/splash_screen.h"
#include "tests/scene/front_support.h"

using namespace twig;
using namespace pw_front_test;

namespace {

const std::string kStore = PW_STORE_LINK;

// --- Rate popup ---------------------------------------------------------------------------------

struct SwapCase {
    const char* name;
    int first, second;  // stars chosen before and during the jelly
};
class FrontRateSwapDuringJelly : public ::testing::TestWithParam<SwapCase> {};

// A button that was tapped and then swapped away while it still squeezes must stay away: the two
// buttons share one place, and the hidden one is tested first when it is the contact button.
TEST_P(FrontRateSwapDuringJelly, TheHiddenButtonStaysHiddenAndTheShownOneAnswers) {
    const SwapCase& c = GetParam();
    RateStage s;
    ASSERT_NE(s.popup, nullptr);
    // Nothing opens, so the popup stays after a button and its jelly plays out.
    s.g.host().setAcceptURL([](const std::string&) { return false; });
    auto buttonFor = [&](int stars) -> Node* {
        return stars >= 4 ? static_cast<Node*>(s.popup->Rate_Btn) : static_cast<Node*>(s.popup->Contact_Btn);
    };
    Node* tapped = buttonFor(c.first);
    Node* shown = buttonFor(c.second);
    s.tapStar(c.first);
    s.tap(tapped);
    ASSERT_EQ(s.triedURLs().size(), c.first >= 4 ? 1u : 2u);  // the mail falls back to the store
    ASSERT_GT(tapped->getNumberOfRunningActions(), 0u);
    s.g.step(3);
    s.tapStar(c.second);
    EXPECT_EQ(tapped->getScale(), 0.0f);
    s.g.advance(0.7);  // well past the jelly
    EXPECT_EQ(tapped->getScaleX(), 0.0f);
    EXPECT_EQ(tapped->getScaleY(), 0.0f);
    EXPECT_EQ(shown->getScale(), 1.0f);

    // The place of the buttons now answers as the button on show, and only as that one.
    s.g.host().clear();
    s.tap(shown);
    std::vector<std::string> tried = s.triedURLs();
    ASSERT_FALSE(tried.empty());
    if (c.second >= 4) {
        EXPECT_EQ(tried, std::vector<std::string>({kStore}));
    } else {
        EXPECT_EQ(tried.front().rfind("mailto:", 0), 0u) << tried.front();
    }
}

INSTANTIATE_TEST_SUITE_P(Swaps, FrontRateSwapDuringJelly,
                         ::testing::Values(SwapCase{"ContactThenFive", 2, 5}, SwapCase{"RateThenOne", 4, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Level select: the back key while a press still waits to lead away -------------------------

struct WaitingPressCase {
    const char* name;
    // Presses something that leads away a little later (home after 0.5 s, card 1 after 0.7 s).
    std::function<const Node*(Level_Screen*)> pressed;
};
class FrontLevelSelectBackAfterPress : public ::testing::TestWithParam<WaitingPressCase> {};

// The back key fades to the main menu; the press just before must not start a second change in
// the middle of that fade, build a second menu or start the music twice.
TEST_P(FrontLevelSelectBackAfterPress, OneChangeToTheMainMenuWithItsFullFade) {
    GameDriver g(kSmallW, kSmallH);
    Level_Screen* s = readyLevelSelect(g);
    Scene* selectScene = g.scene();
    tapNode(g, GetParam().pressed(s));
    g.step(25);  // the back key comes before either press leads away, its fade lasts beyond
    g.clearSounds();
    g.pressBack();
    ASSERT_TRUE(Engine::getInstance().isInTransition());

    std::vector<Scene*> scenes{selectScene};
    int fadeEnd = 0;  // frame of the fade (pressBack ran its first) on which it is over
    for (int f = 2; f <= 90; ++f) {
        g.step();
        if (!fadeEnd && !Engine::getInstance().isInTransition()) fadeEnd = f;
        if (g.scene() != scenes.back()) scenes.push_back(g.scene());
    }
    EXPECT_EQ(scenes.size(), 2u) << "the level select, then one scene after it";
    EXPECT_EQ(fadeEnd, 30) << "the back key's 0.5 s fade runs to its end";
    EXPECT_NE(g.findLayer<Main_Scrren>(), nullptr);
    EXPECT_EQ(g.soundsOf(AudioEvent::PlayMusic, "bg_sound.mp3").size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Presses, FrontLevelSelectBackAfterPress,
    ::testing::Values(
        WaitingPressCase{"HomeButton", [](Level_Screen* s) -> const Node* { return s->Home_Btn; }},
        WaitingPressCase{"OpenCard", [](Level_Screen* s) -> const Node* { return s->Card[0]; }}),
    [](const auto& info) { return std::string(info.param.name); });

// --- A second launch in the same process --------------------------------------------------------

// The host may make its activity anew while the library stays loaded: the launch runs again, with
// a new splash. The menu after it still cycles through the nine games, each with its picture.
TEST(FrontLaunchAgain, TheMenuAfterASecondLaunchShowsTheNineGamesOnce) {
    GameDriver g(kSmallW, kSmallH);
    ASSERT_NE(waitForMenu(g), nullptr);
    ASSERT_EQ(More_App_Link.size(), 9u);

    pebblewick_main()->onLaunched();
    g.step();
    ASSERT_NE(g.findLayer<SplashScreen>(), nullptr);
    Main_Scrren* menu = waitForMenu(g);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(More_App_Link, kMoreAppLinks);
    std::vector<int> sorted = menu->Icon_Order;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, std::vector<int>({1, 2, 3, 4, 5, 6, 7, 8, 9}));
    // Every picture of a whole round exists.
    for (size_t i = 0; i < menu->Icon_Order.size(); ++i) {
        if (i > 0) menu->Icon_Change_Method();
        EXPECT_GT(menu->More_App_Icon->getContentSize().width, 0) << menu->More_App_Icon->getFileName();
    }
}

// A rate popup that was up when the activity went away goes with its scene; the menu of the new
// launch must not stay blocked behind it.
TEST(FrontLaunchAgain, ARatePopupLeftByTheFirstLaunchDoesNotBlockTheNextMenu) {
    GameDriver g(kSmallW, kSmallH);
    readyMenu(g);
    CommanBridge::getInstance()->showReviewPopUp();
    g.step();
    ASSERT_NE(g.findByName("RatePopup"), nullptr);
    ASSERT_TRUE(isReviewRunning);

    pebblewick_main()->onLaunched();
    g.step();
    ASSERT_NE(g.findLayer<SplashScreen>(), nullptr);
    Main_Scrren* menu = readyMenu(g);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(g.findByName("RatePopup"), nullptr);
    const bool before = isMusicOn;
    tapNode(g, menu->Music_Btn);
    EXPECT_NE(isMusicOn, before);
    g.host().clear();
    g.pressBack();
    EXPECT_EQ(g.host().count("showExitPop"), 1);
}

}  // namespace
