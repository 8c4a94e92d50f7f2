// The rate popup over the main menu: its build, choosing stars, the buttons' jelly and every way
// out, and the screen behind it staying still while it is up and for 0.3 s after.
#include <gtest/gtest.h>

#include "app/base/comman_bridge.h"
#include "app/base/globals.h"
#include "engine/platform/platform_view.h"
#include "engine/scene/menu.h"
#include "screens/rate_popup.h"
#include "tests/scene/front_support.h"

using namespace twig;
using namespace pw_front_test;

namespace {

const std::string kStore = PW_STORE_LINK;

TEST(FrontRatePopup, IsBuiltOnTopWithNoStarChosenAndBlocksTheScreenBehind) {
    RateStage s;
    ASSERT_NE(s.popup, nullptr);
    EXPECT_EQ(s.popup->getLocalZOrder(), 5000);
    EXPECT_EQ(s.popup->getParent(), s.g.scene());
    EXPECT_TRUE(isReviewRunning);
    EXPECT_EQ(s.popup->Backdrop->getPosition(), Vec2(568, 320));
    EXPECT_FALSE(s.popup->Backdrop->isEnabled());
    EXPECT_EQ(s.popup->Backdrop->getNormalImage()->getOpacity(), 150);
    EXPECT_EQ(s.popup->Backdrop->getSelectedImage()->getOpacity(), 150);
    Size bs = s.popup->Backdrop->getContentSize();
    EXPECT_EQ(s.popup->Panel->getPosition(), Vec2(bs.width / 2, bs.height / 2));
    Size ps = s.popup->Panel->getContentSize();
    for (int k = 1; k <= 5; ++k) {
        EXPECT_EQ(s.popup->Star_Off[k - 1]->getTag(), 100 + k);
        EXPECT_EQ(s.popup->Star_Off[k - 1]->getPosition(),
                  Vec2(93.5f + 99.0f * float(k - 1), 0.55f * ps.height));
        EXPECT_FALSE(s.popup->Star_On[k - 1]->isVisible());
    }
    EXPECT_EQ(s.popup->Close_Btn->getPosition(), Vec2(537, 368));
    EXPECT_EQ(s.popup->Contact_Btn->getTag(), 201);
    EXPECT_EQ(s.popup->Rate_Btn->getTag(), 202);
    EXPECT_EQ(s.popup->Contact_Btn->getScale(), 0.0f);
    EXPECT_EQ(s.popup->Rate_Btn->getScale(), 0.0f);
    // Every star and the close button lie inside the panel picture, within the screen.
    Rect panel(0, 0, ps.width, ps.height);
    for (Node* n : {static_cast<Node*>(s.popup->Close_Btn), static_cast<Node*>(s.popup->Star_Off[0]),
                    static_cast<Node*>(s.popup->Star_Off[4]), static_cast<Node*>(s.popup->Title)}) {
        Rect b = n->getBoundingBox();
        EXPECT_TRUE(panel.containsPoint(b.origin) && panel.containsPoint(Vec2(b.getMaxX(), b.getMaxY())))
            << "box " << b.origin.x << "," << b.origin.y << " " << b.size.width << "x" << b.size.height;
    }
}

TEST(FrontRatePopup, ATapOnTheButtonsPlaceBeforeAnyStarDoesNothing) {
    RateStage s;
    s.tap(s.popup->Rate_Btn);
    s.tap(s.popup->Contact_Btn);
    s.g.advance(0.7);
    EXPECT_TRUE(s.g.sounds().empty());
    EXPECT_TRUE(s.g.host().calls().empty());
    EXPECT_TRUE(s.popupUp());
    EXPECT_EQ(s.popup->Star_Count, 0);
}

struct StarCase {
    const char* name;
    std::vector<int> taps;
    std::vector<int> filled;
    bool rateButton;
};
class FrontRateStars : public ::testing::TestWithParam<StarCase> {};

TEST_P(FrontRateStars, StarsFillUpToTheChosenOneAndPickTheButton) {
    RateStage s;
    for (int k : GetParam().taps) s.tapStar(k);
    EXPECT_EQ(s.filledStars(), GetParam().filled);
    EXPECT_EQ(s.popup->Star_Count, GetParam().taps.back());
    EXPECT_EQ(s.popup->Rate_Btn->getScale(), GetParam().rateButton ? 1.0f : 0.0f);
    EXPECT_EQ(s.popup->Contact_Btn->getScale(), GetParam().rateButton ? 0.0f : 1.0f);
    // Stars change at once and make no sound.
    EXPECT_TRUE(s.g.sounds().empty());
    EXPECT_TRUE(s.g.host().calls().empty());
}

INSTANTIATE_TEST_SUITE_P(Choices, FrontRateStars,
                         ::testing::Values(StarCase{"Three", {3}, {1, 2, 3}, false},
                                           StarCase{"ThreeThenFive", {3, 5}, {1, 2, 3, 4, 5}, true},
                                           StarCase{"FiveTwice", {3, 5, 5}, {1, 2, 3, 4, 5}, true},
                                           StarCase{"OneAfterFive", {5, 1}, {1}, false},
                                           StarCase{"Four", {4}, {1, 2, 3, 4}, true},
                                           StarCase{"FourThenThree", {4, 3}, {1, 2, 3}, false},
                                           StarCase{"One", {1}, {1}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct WayOutCase {
    const char* name;
    int stars;  // 0: the close button
    bool mailOpens, storeOpens;
    std::vector<std::string> tried;
    bool closes;
    int answered;  // "isReviewCancle" afterwards
};
class FrontRateWayOut : public ::testing::TestWithParam<WayOutCase> {};

TEST_P(FrontRateWayOut, EachButtonTakesItsWayOut) {
    const WayOutCase& c = GetParam();
    RateStage s;
    s.g.host().setAcceptURL(
        [&](const std::string& url) { return url.rfind("mailto:", 0) == 0 ? c.mailOpens : c.storeOpens; });
    Node* button = s.popup->Close_Btn;
    if (c.stars) {
        s.tapStar(c.stars);
        button =
            c.stars >= 4 ? static_cast<Node*>(s.popup->Rate_Btn) : static_cast<Node*>(s.popup->Contact_Btn);
    }
    s.tap(button);
    EXPECT_EQ(s.g.playCount("tap button.mp3"), 1);
    std::vector<std::string> tried = s.triedURLs();
    ASSERT_EQ(tried.size(), c.tried.size());
    for (size_t i = 0; i < tried.size(); ++i)
        EXPECT_EQ(tried[i].substr(0, c.tried[i].size()), c.tried[i]) << i;
    EXPECT_EQ(s.popupUp(), !c.closes);
    EXPECT_EQ(s.g.storeInt("isReviewCancle"), c.answered);
    s.g.advance(0.35);
    EXPECT_EQ(isReviewRunning, !c.closes);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, FrontRateWayOut,
    ::testing::Values(WayOutCase{"Close", 0, true, true, {}, true, 0},
                      WayOutCase{"RateOpensTheStore", 5, true, true, {kStore}, true, 1},
                      WayOutCase{"RateWithoutAStore", 4, true, false, {kStore}, false, 0},
                      WayOutCase{"ContactOpensTheMail", 2, true, true, {"mailto:"}, true, 1},
                      WayOutCase{"ContactFallsBackToTheStore", 3, false, true, {"mailto:", kStore}, true, 1},
                      WayOutCase{"ContactWithNothingToOpen", 1, false, false, {"mailto:", kStore}, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FrontRatePopup, ASecondTapDuringTheJellyIsNotASecondPress) {
    RateStage s;
    s.g.host().setAcceptURL([](const std::string&) { return false; });  // the popup stays
    s.tapStar(5);
    s.tap(s.popup->Rate_Btn);
    ASSERT_EQ(s.g.host().count("openURL"), 1);
    // The jelly: 0.9 wide, then 0.9 high, then round again, 0.2 s each.
    s.g.step(frames(0.2) - 1);
    EXPECT_FLOAT_EQ(s.popup->Rate_Btn->getScaleX(), 0.9f);
    EXPECT_FLOAT_EQ(s.popup->Rate_Btn->getScaleY(), 1.0f);
    s.tap(s.popup->Rate_Btn);  // falls through to the close button and the stars: nothing there
    EXPECT_EQ(s.g.host().count("openURL"), 1);
    EXPECT_EQ(s.g.playCount("tap button.mp3"), 1);
    s.g.step(frames(0.2) - 1);
    EXPECT_FLOAT_EQ(s.popup->Rate_Btn->getScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(s.popup->Rate_Btn->getScaleY(), 0.9f);
    s.g.step(frames(0.2));
    EXPECT_FLOAT_EQ(s.popup->Rate_Btn->getScale(), 1.0f);
    EXPECT_EQ(s.popup->Rate_Btn->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(s.filledStars(), std::vector<int>({1, 2, 3, 4, 5}));
    // After the jelly the button answers again.
    s.tap(s.popup->Rate_Btn);
    EXPECT_EQ(s.g.host().count("openURL"), 2);
    EXPECT_TRUE(s.popupUp());
}

// The menu's buttons under the popup: play lies under the place of the popup's buttons, music and
// the more-apps icon beside the panel. None reacts while the popup is up or in the 0.3 s after.
TEST(FrontRatePopup, TheMenuBehindStaysStillWhileItIsUpAndForThreeTenthsAfter) {
    RateStage s;
    // Every control of the menu at once, between two frames.
    auto pressEverything = [&](bool withPlay) {
        for (Node* n : {static_cast<Node*>(s.menu->Music_Btn), static_cast<Node*>(s.menu->More_App_Frame),
                        static_cast<Node*>(s.menu->Title)}) {
            s.g.touchDownWorld(GameDriver::worldCenter(n));
            s.g.touchUpWorld(GameDriver::worldCenter(n));
        }
        if (withPlay) {
            s.g.touchDownWorld(GameDriver::worldCenter(s.menu->Play_Btn));
            s.g.touchUpWorld(GameDriver::worldCenter(s.menu->Play_Btn));
        }
        s.g.view()->handleKeyPressed(kKeyBack);
        s.g.view()->handleKeyReleased(kKeyBack);
    };
    pressEverything(true);
    s.g.advance(0.5);
    EXPECT_TRUE(isMusicOn);
    EXPECT_EQ(s.g.playCount("tap button.mp3"), 0);
    EXPECT_EQ(s.g.playCount("title.mp3"), 0);
    EXPECT_TRUE(s.g.host().calls().empty());
    EXPECT_FALSE(Engine::getInstance().isInTransition());

    s.tap(s.popup->Close_Btn);  // the frame of the tap counts as the first of the 0.3 s
    ASSERT_FALSE(s.popupUp());
    s.g.clearSounds();
    s.g.step(frames(0.3) - 2);
    pressEverything(true);  // lands before the last frame of the 0.3 s
    s.g.step();
    EXPECT_FALSE(isReviewRunning);
    EXPECT_TRUE(isMusicOn);
    EXPECT_EQ(s.g.playCount("tap button.mp3"), 0);
    EXPECT_EQ(s.g.host().count("showExitPop"), 0);
    EXPECT_FALSE(Engine::getInstance().isInTransition());

    // One frame later everything answers again.
    pressEverything(false);
    s.g.step();
    EXPECT_FALSE(isMusicOn);
    EXPECT_EQ(s.g.host().count("showExitPop"), 1);
    EXPECT_EQ(s.g.playCount("tap button.mp3"), 2);  // music and the more-apps icon
}

}  // namespace
