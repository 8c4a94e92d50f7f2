// The grown-ups' gate in front of every way out of the game: the more-apps icon, the rate popup's
// rate and contact buttons and the level-complete popup's picture button. Driven by taps as a
// child (or a parent) would.
#include "effects/parental_gate.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/base/comman_bridge.h"
#include "app/base/globals.h"
#include "engine/base/clock.h"
#include "engine/scene/sprite.h"
#include "levels/level_one.h"
#include "screens/rate_popup.h"
#include "tests/scene/front_support.h"
#include "tests/scene/level_support.h"

using namespace twig;
using pw_front_test::readyMenu;
using pw_front_test::tapNode;
using pw_test::GameDriver;

namespace {

const std::string kStore = PW_STORE_LINK;

// Puts the gate in front; the driver boots with it off, so this comes after the driver.
struct GateOn {
    GateOn() { ParentalGate::setEnabled(true); }
    ~GateOn() { ParentalGate::setEnabled(false); }
};

// Waits out the icon's 0.4 s before its link and the gate's pop-in, during which it takes no tap.
ParentalGate* waitForGate(GameDriver& g) {
    g.advance(0.75);
    return ParentalGate::showing();
}

// A tap on the more-apps icon, and the gate it brings up once it answers.
ParentalGate* askAtMoreApps(GameDriver& g, Main_Scrren* menu) {
    tapNode(g, menu->More_App_Frame);
    return waitForGate(g);
}

int wrongButton(const ParentalGate* gate) { return (gate->Right_Answer + 1) % 3; }

void answer(GameDriver& g, ParentalGate* gate, bool right) {
    tapNode(g, gate->Answer_Btn[right ? gate->Right_Answer : wrongButton(gate)]);
    g.step();
}

std::string linkOnShow(const Main_Scrren* menu) {
    int k = menu->Icon_Order[size_t(menu->Icon_Position)];
    return More_App_Link[size_t(k - 1)];
}

TEST(ParentalGate, ShowsASumWhoseRightAnswerIsOneOfThreeAndSpeaksToTheChild) {
    GameDriver g;
    GateOn on;
    Main_Scrren* menu = readyMenu(g);
    g.clearSounds();
    for (int round = 0; round < 20; ++round) {
        tapNode(g, menu->More_App_Frame);
        g.advance(0.4);
        ParentalGate* gate = waitForGate(g);
        ASSERT_NE(gate, nullptr);
        EXPECT_FALSE(gate->Locked);
        const int* a = gate->Answers;
        EXPECT_EQ(a[gate->Right_Answer], gate->First + gate->Second);
        EXPECT_TRUE(a[0] != a[1] && a[1] != a[2] && a[0] != a[2]) << a[0] << " " << a[1] << " " << a[2];
        for (int k = 0; k < 3; ++k) EXPECT_TRUE(a[k] >= 0 && a[k] <= 21) << "a number the art has";
        g.pressBack();
        ASSERT_EQ(ParentalGate::showing(), nullptr);
    }
    EXPECT_EQ(g.playCount("Gate_Grown_Up.mp3"), 20);
    EXPECT_EQ(g.host().count("openURL"), 0);
}

TEST(ParentalGate, MoreAppsOpensItsLinkOnlyAfterTheRightAnswer) {
    GameDriver g;
    GateOn on;
    Main_Scrren* menu = readyMenu(g);
    g.host().clear();
    ParentalGate* gate = askAtMoreApps(g, menu);
    ASSERT_NE(gate, nullptr);
    std::string link = linkOnShow(menu);
    g.advance(3.0);  // nothing leaves while the gate waits
    EXPECT_EQ(g.host().count("openURL"), 0);
    answer(g, gate, true);
    EXPECT_EQ(ParentalGate::showing(), nullptr);
    EXPECT_EQ(g.host().openedURLs(), std::vector<std::string>({link}));
}

TEST(ParentalGate, AWrongAnswerOpensNothingAndTheNextTapAsksAgain) {
    GameDriver g;
    GateOn on;
    Main_Scrren* menu = readyMenu(g);
    g.host().clear();
    ParentalGate* gate = askAtMoreApps(g, menu);
    ASSERT_NE(gate, nullptr);
    answer(g, gate, false);
    g.advance(1.0);
    EXPECT_EQ(ParentalGate::showing(), nullptr);
    EXPECT_EQ(g.host().count("openURL"), 0);

    gate = askAtMoreApps(g, menu);
    ASSERT_NE(gate, nullptr) << "asked again";
    answer(g, gate, true);
    EXPECT_EQ(g.host().count("openURL"), 1);
}

TEST(ParentalGate, NoTouchOrKeyReachesTheSceneBehindAndTheBackKeyClosesIt) {
    GameDriver g;
    GateOn on;
    Main_Scrren* menu = readyMenu(g);
    g.host().clear();
    ASSERT_NE(askAtMoreApps(g, menu), nullptr);
    // The music button lies outside the gate's card: the tap dies on the backdrop.
    bool music = isMusicOn;
    g.clearSounds();
    tapNode(g, menu->Music_Btn);
    g.advance(0.5);
    EXPECT_EQ(isMusicOn, music);
    EXPECT_EQ(g.playCount("tap button.mp3"), 0);
    ASSERT_NE(ParentalGate::showing(), nullptr);
    g.pressBack();
    EXPECT_EQ(ParentalGate::showing(), nullptr);
    EXPECT_EQ(g.host().count("showExitDialog"), 0) << "the back key was the gate's";
    EXPECT_EQ(g.host().count("openURL"), 0);
    // With the gate gone the menu answers again.
    tapNode(g, menu->Music_Btn);
    EXPECT_NE(isMusicOn, music);
}

TEST(ParentalGate, ThreeWrongAnswersInARowLockItForAMinute) {
    pw_level_test::FixedClock clock(1'800'000'000);
    GameDriver g;
    GateOn on;
    Main_Scrren* menu = readyMenu(g);
    g.host().clear();
    auto ask = [&] { return askAtMoreApps(g, menu); };
    for (int k = 0; k < 3; ++k) {
        ParentalGate* gate = ask();
        ASSERT_NE(gate, nullptr);
        ASSERT_FALSE(gate->Locked) << k;
        answer(g, gate, false);
    }
    ParentalGate* locked = ask();
    ASSERT_NE(locked, nullptr);
    EXPECT_TRUE(locked->Locked);
    for (Sprite* b : locked->Answer_Btn) EXPECT_EQ(b, nullptr) << "nothing to answer";
    tapNode(g, locked->Close_Btn);
    g.step();
    EXPECT_EQ(ParentalGate::showing(), nullptr);

    clock.set(1'800'000'000 + 59);
    ParentalGate* still = ask();
    ASSERT_NE(still, nullptr);
    EXPECT_TRUE(still->Locked);
    g.pressBack();
    clock.set(1'800'000'000 + 61);
    ParentalGate* open = ask();
    ASSERT_NE(open, nullptr);
    EXPECT_FALSE(open->Locked);
    answer(g, open, true);
    EXPECT_EQ(g.host().count("openURL"), 1);
}

// The rate popup's buttons: a passed gate goes on exactly as the button does; a failed one
// leaves the popup up and the store untouched.
struct RateCase {
    const char* name;
    int stars;
    bool pass;
    int answered;  // "isReviewCancle" afterwards
    bool popupStays;
};
class ParentalGateRate : public ::testing::TestWithParam<RateCase> {};

TEST_P(ParentalGateRate, RateAndContactGoThroughTheGate) {
    const RateCase& c = GetParam();
    GameDriver g;
    GateOn on;
    readyMenu(g);
    CommanBridge::getInstance()->showReviewPopUp();
    g.step();
    auto* popup = dynamic_cast<RatePopup*>(g.findByName("RatePopup"));
    ASSERT_NE(popup, nullptr);
    g.host().clear();
    tapNode(g, popup->Star_Off[c.stars - 1]);
    tapNode(g, c.stars >= 4 ? static_cast<Node*>(popup->Rate_Btn) : static_cast<Node*>(popup->Contact_Btn));
    ParentalGate* gate = waitForGate(g);
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(g.host().count("openURL"), 0);
    answer(g, gate, c.pass);
    EXPECT_EQ(g.host().count("openURL") > 0, c.pass);
    if (c.pass && c.stars >= 4) {
        EXPECT_EQ(g.host().openedURLs(), std::vector<std::string>({kStore}));
    }
    EXPECT_EQ(g.storeInt("isReviewCancle"), c.answered);
    EXPECT_EQ(g.findByName("RatePopup") != nullptr, c.popupStays);
}

INSTANTIATE_TEST_SUITE_P(Ways, ParentalGateRate,
                         ::testing::Values(RateCase{"RatePassed", 5, true, 1, false},
                                           RateCase{"RateFailed", 5, false, 0, true},
                                           RateCase{"ContactPassed", 2, true, 1, false},
                                           RateCase{"ContactFailed", 2, false, 0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ParentalGate, ThePictureButtonSharesOnlyBehindAPassedGate) {
    GameDriver g;
    GateOn on;
    Level_One* level = pw_level_test::readyLevelOne(g);
    level->Create_Level_Complated();
    g.step();
    g.host().clear();
    tapNode(g, level->Complete_Btn[3]);
    ParentalGate* gate = waitForGate(g);
    ASSERT_NE(gate, nullptr);
    answer(g, gate, false);
    g.advance(1.0);
    EXPECT_EQ(g.host().count("sharePhoto"), 0);
    EXPECT_FALSE(isShareRunning);
    EXPECT_TRUE(level->Complete_Layer->isVisible()) << "the popup stays as it was";

    tapNode(g, level->Complete_Btn[3]);
    gate = waitForGate(g);
    ASSERT_NE(gate, nullptr);
    answer(g, gate, true);
    g.step();
    EXPECT_TRUE(isShareRunning);
    EXPECT_EQ(g.host().count("sharePhoto"), 1);
}

TEST(ParentalGate, IsOnInTheBuildAndOffLetsEveryPathThroughAtOnce) {
    EXPECT_EQ(PW_PARENTAL_GATE, 1) << "children's builds ask a grown-up";
    GameDriver g;  // the driver boots with the gate off: the paths as they are without it
    Main_Scrren* menu = readyMenu(g);
    g.host().clear();
    tapNode(g, menu->More_App_Frame);
    g.advance(0.4);
    EXPECT_EQ(ParentalGate::showing(), nullptr);
    EXPECT_EQ(g.host().count("openURL"), 1);
}

// The gate over the menu and over the rate popup, on three screen shapes, for looking at.
class ParentalGateLook : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(ParentalGateLook, FitsOverTheMenuAndTheRatePopup) {
    auto [w, h] = GetParam();
    GameDriver g(w, h);
    GateOn on;
    namespace fs = std::filesystem;
    fs::path dir = fs::path(PW_TEST_BINARY_DIR) / "screenshots" / "gate";
    fs::create_directories(dir);
    std::string size = std::to_string(w) + "x" + std::to_string(h);

    Main_Scrren* menu = readyMenu(g);
    ParentalGate* gate = askAtMoreApps(g, menu);
    ASSERT_NE(gate, nullptr);
    EXPECT_TRUE(g.screenshot((dir / ("menu_" + size + ".png")).string()));
    // Every answer lies on the screen, big enough for a finger (at least 90 design points).
    for (Sprite* b : gate->Answer_Btn) {
        Rect box = b->getBoundingBox();
        EXPECT_GE(box.size.width, 90);
    }
    g.pressBack();

    CommanBridge::getInstance()->showReviewPopUp();
    g.step();
    auto* popup = dynamic_cast<RatePopup*>(g.findByName("RatePopup"));
    ASSERT_NE(popup, nullptr);
    tapNode(g, popup->Star_Off[4]);
    tapNode(g, popup->Rate_Btn);
    ASSERT_NE(waitForGate(g), nullptr);
    EXPECT_TRUE(g.screenshot((dir / ("rate_popup_" + size + ".png")).string()));
}

INSTANTIATE_TEST_SUITE_P(Shapes, ParentalGateLook,
                         ::testing::Values(std::make_pair(1136, 640), std::make_pair(2340, 1080),
                                           std::make_pair(2048, 1536)),
                         [](const auto& info) {
                             return std::to_string(info.param.first) + "x" +
                                    std::to_string(info.param.second);
                         });

}  // namespace
