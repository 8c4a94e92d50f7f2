// The grown-ups' gate in front of every way out of the game: the more-apps icon, the rate popup's
// rate and contact buttons, the level-complete popup's picture button, and every bridge call that
// leaves the game. Driven by taps as a child (or a parent) would.
#include "screens/parental_gate.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <set>

#include "app/base/comman_bridge.h"
#include "app/base/globals.h"
#include "engine/base/clock.h"
#include "engine/platform/platform_view.h"
#include "engine/scene/label.h"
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

// Puts the gate in front; the driver boots with it off, so this comes after the driver (and again
// after a relaunch).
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

void tapKey(GameDriver& g, ParentalGate* gate, int key) { tapNode(g, gate->Key[key]); }

// What a grown-up does: reads the words, types the digits, presses OK.
void typeAndConfirm(GameDriver& g, ParentalGate* gate, int number) {
    for (char c : std::to_string(number)) tapKey(g, gate, c - '0');
    tapKey(g, gate, ParentalGate::kOkKey);
    g.step();
}

void answer(GameDriver& g, ParentalGate* gate, bool right) {
    typeAndConfirm(g, gate, right ? gate->Target : (gate->Target == 999 ? 998 : gate->Target + 1));
}

std::string linkOnShow(const Main_Scrren* menu) {
    int k = menu->Icon_Order[size_t(menu->Icon_Position)];
    return More_App_Link[size_t(k - 1)];
}

// Reads a number back out of the gate's words, as a grown-up would.
int fromWords(std::string text) {
    static const char* const ones[] = {"zero",    "one",     "two",       "three",    "four",
                                       "five",    "six",     "seven",     "eight",    "nine",
                                       "ten",     "eleven",  "twelve",    "thirteen", "fourteen",
                                       "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"};
    static const char* const tens[] = {"twenty", "thirty",  "forty",  "fifty",
                                       "sixty",  "seventy", "eighty", "ninety"};
    int total = 0;
    for (char& c : text)
        if (c == '-') c = ' ';
    char word[32];
    const char* p = text.c_str();
    int used = 0;
    while (std::sscanf(p, "%31s%n", word, &used) == 1) {
        p += used;
        std::string w = word;
        if (w == "hundred") total *= 100;
        for (int k = 0; k < 20; ++k)
            if (w == ones[k]) total += k;
        for (int k = 0; k < 8; ++k)
            if (w == tens[k]) total += 20 + 10 * k;
    }
    return total;
}

TEST(ParentalGate, WritesTheNumberInWords) {
    struct Case {
        int n;
        const char* words;
    };
    const Case cases[] = {{100, "one hundred"},
                          {101, "one hundred and one"},
                          {115, "one hundred and fifteen"},
                          {340, "three hundred and forty"},
                          {647, "six hundred and forty-seven"},
                          {999, "nine hundred and ninety-nine"},
                          {47, "forty-seven"},
                          {12, "twelve"}};
    for (const Case& c : cases) EXPECT_EQ(ParentalGate::inWords(c.n), c.words) << c.n;
    for (int n = 100; n <= 999; ++n) ASSERT_EQ(fromWords(ParentalGate::inWords(n)), n);
}

TEST(ParentalGate, AsksForANumberInWordsWithoutShowingItsDigitsAndSpeaksToTheChild) {
    GameDriver g;
    GateOn on;
    Main_Scrren* menu = readyMenu(g);
    g.clearSounds();
    std::set<int> seen;
    for (int round = 0; round < 20; ++round) {
        tapNode(g, menu->More_App_Frame);
        g.advance(0.4);
        ParentalGate* gate = waitForGate(g);
        ASSERT_NE(gate, nullptr);
        EXPECT_FALSE(gate->Locked);
        EXPECT_TRUE(gate->Target >= 100 && gate->Target <= 999) << gate->Target;
        seen.insert(gate->Target);
        ASSERT_NE(gate->Prompt, nullptr);
        const std::string& text = gate->Prompt->getString();
        EXPECT_EQ(text, "Type " + ParentalGate::inWords(gate->Target));
        EXPECT_EQ(text.find_first_of("0123456789"), std::string::npos) << "no digit to copy: " << text;
        // Every key lies on the panel, big enough for a finger (at least 90 design points).
        for (Sprite* k : gate->Key) {
            ASSERT_NE(k, nullptr);
            EXPECT_GE(k->getBoundingBox().size.width, 90);
            EXPECT_TRUE(gate->Panel->getBoundingBox().containsPoint(
                gate->Panel->getParent()->worldToLocal(GameDriver::worldCenter(k))));
        }
        g.pressBack();
        ASSERT_EQ(ParentalGate::showing(), nullptr);
    }
    EXPECT_GT(seen.size(), 15u) << "a new number each time";
    EXPECT_EQ(g.playCount("Gate_Grown_Up.mp3"), 20);
    EXPECT_EQ(g.host().count("openURL"), 0);
}

TEST(ParentalGate, MoreAppsOpensItsLinkOnlyAfterTheRightNumberInAFewSeconds) {
    GameDriver g;
    GateOn on;
    Main_Scrren* menu = readyMenu(g);
    g.host().clear();
    const double asked = g.now();
    ParentalGate* gate = askAtMoreApps(g, menu);
    ASSERT_NE(gate, nullptr);
    std::string link = linkOnShow(menu);
    g.advance(3.0);  // nothing leaves while the gate waits
    EXPECT_EQ(g.host().count("openURL"), 0);
    // A grown-up reads for a few seconds, then types at a relaxed pace.
    const int digits[3] = {gate->Target / 100, gate->Target / 10 % 10, gate->Target % 10};
    for (int d : digits) {
        g.advance(0.5);
        tapKey(g, gate, d);
    }
    EXPECT_EQ(gate->Typed, std::to_string(gate->Target)) << "the well shows what was typed";
    tapKey(g, gate, ParentalGate::kOkKey);
    g.step();
    EXPECT_EQ(ParentalGate::showing(), nullptr);
    EXPECT_EQ(g.host().openedURLs(), std::vector<std::string>({link}));
    EXPECT_LT(g.now() - asked, 10.0) << "one short step for a grown-up";
}

TEST(ParentalGate, DeleteTakesBackADigitAndExtraDigitsAreIgnored) {
    GameDriver g;
    GateOn on;
    Main_Scrren* menu = readyMenu(g);
    g.host().clear();
    ParentalGate* gate = askAtMoreApps(g, menu);
    ASSERT_NE(gate, nullptr);
    const std::string want = std::to_string(gate->Target);
    tapKey(g, gate, (want[0] - '0' + 1) % 10);  // a slip
    tapKey(g, gate, ParentalGate::kDeleteKey);
    EXPECT_EQ(gate->Typed, "");
    for (char c : want) tapKey(g, gate, c - '0');
    tapKey(g, gate, 5);  // a fourth digit has no place
    EXPECT_EQ(gate->Typed, want);
    tapKey(g, gate, ParentalGate::kOkKey);
    g.step();
    EXPECT_EQ(g.host().count("openURL"), 1);
}

TEST(ParentalGate, AWrongNumberOrAnEarlyOkOpensNothingAndTheNextTapAsksAgain) {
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
    tapKey(g, gate, gate->Target / 100);
    tapKey(g, gate, ParentalGate::kOkKey);  // two digits short
    g.step();
    EXPECT_EQ(ParentalGate::showing(), nullptr);
    EXPECT_EQ(g.host().count("openURL"), 0);
    EXPECT_EQ(g.storeInt("Gate_Wrong_Answers"), 2);

    gate = askAtMoreApps(g, menu);
    ASSERT_NE(gate, nullptr);
    answer(g, gate, true);
    EXPECT_EQ(g.host().count("openURL"), 1);
    EXPECT_EQ(g.storeInt("Gate_Wrong_Answers"), 0) << "a grown-up's pass forgets them";
}

// A key counts only for one finger let go on it after a short press.
struct PressCase {
    const char* name;
    bool counts;
};
class ParentalGatePress : public ::testing::TestWithParam<PressCase> {};

TEST_P(ParentalGatePress, AKeyCountsOnlyWhenLetGoOnItWithOneFingerAfterAShortPress) {
    const std::string how = GetParam().name;
    GameDriver g;
    GateOn on;
    Main_Scrren* menu = readyMenu(g);
    ParentalGate* gate = askAtMoreApps(g, menu);
    ASSERT_NE(gate, nullptr);
    Vec2 seven = GameDriver::worldCenter(gate->Key[7]);
    Vec2 eight = GameDriver::worldCenter(gate->Key[8]);
    auto px = [&](Vec2 p) { return g.worldToPixels(p); };
    auto send = [&](int phase, intptr_t id, Vec2 world) {
        Vec2 p = px(world);
        if (phase == 0) g.view()->handleTouchesBegin(1, &id, &p.x, &p.y);
        if (phase == 1) g.view()->handleTouchesMove(1, &id, &p.x, &p.y);
        if (phase == 2) g.view()->handleTouchesEnd(1, &id, &p.x, &p.y);
        if (phase == 3) g.view()->handleTouchesCancel(1, &id, &p.x, &p.y);
    };
    send(0, 1, seven);
    g.step();
    if (how == "Tap") {
    } else if (how == "HeldTwoSeconds") {
        g.advance(2.0);
    } else if (how == "HeldHalfASecond") {
        g.advance(0.5);
    } else if (how == "SlidOntoAnotherKey") {
        send(1, 1, eight);
        g.step();
        send(2, 1, eight);
    } else if (how == "SecondFingerDown") {
        send(0, 2, eight);
        g.step();
        send(2, 2, eight);
        g.step();
    } else if (how == "Cancelled") {
        send(3, 1, seven);
    } else if (how == "FivePalmFingers") {
        intptr_t ids[4] = {2, 3, 4, 5};
        float xs[4], ys[4];
        for (int k = 0; k < 4; ++k) {
            Vec2 p = px(GameDriver::worldCenter(gate->Key[k + 1]));
            xs[k] = p.x;
            ys[k] = p.y;
        }
        g.view()->handleTouchesBegin(4, ids, xs, ys);
        g.step();
        g.view()->handleTouchesEnd(4, ids, xs, ys);
    }
    if (how != "SlidOntoAnotherKey" && how != "Cancelled") send(2, 1, seven);
    g.step();
    EXPECT_EQ(gate->Typed, GetParam().counts ? "7" : "");
}

INSTANTIATE_TEST_SUITE_P(Ways, ParentalGatePress,
                         ::testing::Values(PressCase{"Tap", true}, PressCase{"HeldHalfASecond", true},
                                           PressCase{"HeldTwoSeconds", false},
                                           PressCase{"SlidOntoAnotherKey", false},
                                           PressCase{"SecondFingerDown", false},
                                           PressCase{"Cancelled", false},
                                           PressCase{"FivePalmFingers", false}),
                         [](const auto& info) { return std::string(info.param.name); });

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

// Every third wrong answer locks the gate, each lock twice the one before; the count is kept in
// the store, so closing the game does not wipe it; a passed gate forgets it.
TEST(ParentalGate, WrongAnswersLockItLongerEachTimeAcrossLaunches) {
    const int64_t t0 = 1'800'000'000;
    pw_level_test::FixedClock clock(t0);
    GameDriver g;
    auto gateOn = std::make_unique<GateOn>();
    Main_Scrren* menu = readyMenu(g);
    g.host().clear();
    auto ask = [&] { return askAtMoreApps(g, menu); };
    auto wrongTimes = [&](int n) {
        for (int k = 0; k < n; ++k) {
            ParentalGate* gate = ask();
            ASSERT_NE(gate, nullptr);
            ASSERT_FALSE(gate->Locked) << k;
            answer(g, gate, false);
        }
    };
    wrongTimes(2);
    // Closing the game between wrong answers keeps them.
    gateOn.reset();
    g.relaunch();
    gateOn = std::make_unique<GateOn>();
    menu = readyMenu(g);
    wrongTimes(1);
    ParentalGate* locked = ask();
    ASSERT_NE(locked, nullptr);
    EXPECT_TRUE(locked->Locked);
    EXPECT_EQ(locked->Prompt->getString(), "Try again in a minute");
    for (Sprite* k : locked->Key) EXPECT_EQ(k, nullptr) << "nothing to type";
    tapNode(g, locked->Close_Btn);
    g.step();
    EXPECT_EQ(ParentalGate::showing(), nullptr);
    EXPECT_TRUE(g.logContains("locked for 60 s"));

    clock.set(t0 + 59);
    ParentalGate* still = ask();
    ASSERT_NE(still, nullptr);
    EXPECT_TRUE(still->Locked);
    g.pressBack();

    // The second lock in a row lasts two minutes.
    clock.set(t0 + 61);
    wrongTimes(3);
    ASSERT_TRUE(ask()->Locked);
    EXPECT_EQ(ParentalGate::showing()->Prompt->getString(), "Try again in 2 minutes");
    g.pressBack();
    clock.set(t0 + 61 + 119);
    ASSERT_TRUE(ask()->Locked);
    g.pressBack();
    clock.set(t0 + 61 + 121);
    ParentalGate* open = ask();
    ASSERT_NE(open, nullptr);
    EXPECT_FALSE(open->Locked);
    answer(g, open, true);
    EXPECT_EQ(g.host().count("openURL"), 1);
    // Passed: the next wrong answers start again from a one-minute lock.
    wrongTimes(3);
    EXPECT_EQ(g.storeInt("Gate_Locks"), 1);
}

TEST(ParentalGate, LockLengthsGrowToAnHourAndAClockSetBackCannotLengthenThem) {
    const int64_t expected[] = {60, 120, 240, 480, 960, 1920, 3600, 3600};
    for (int k = 1; k <= 8; ++k) EXPECT_EQ(ParentalGate::lockSeconds(k), expected[k - 1]) << k;

    const int64_t t0 = 1'800'000'000;
    pw_level_test::FixedClock clock(t0);
    GameDriver g;
    GateOn on;
    Main_Scrren* menu = readyMenu(g);
    for (int k = 0; k < 3; ++k) answer(g, askAtMoreApps(g, menu), false);
    clock.set(t0 - 86400);  // the date moved back a day
    ParentalGate* gate = askAtMoreApps(g, menu);
    ASSERT_TRUE(gate->Locked);
    EXPECT_EQ(gate->Prompt->getString(), "Try again in 60 minutes");
    g.pressBack();
    clock.set(t0 - 86400 + 3601);
    EXPECT_FALSE(askAtMoreApps(g, menu)->Locked);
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

// The gate sits in the bridge itself: whoever calls a way out, the gate comes first; with the
// gate off every call reaches the host at once, as before.
struct BridgeCase {
    const char* name;
    void (*call)();
    const char* hostCall;  // what the host sees once a grown-up has passed
};
class ParentalGateBridge : public ::testing::TestWithParam<BridgeCase> {};

TEST_P(ParentalGateBridge, EveryWayOutOfTheGameWaitsForTheGate) {
    const BridgeCase& c = GetParam();
    GameDriver g;
    g.runEmptyScene();
    for (bool gateOn : {false, true}) {
        ParentalGate::setEnabled(gateOn);
        g.host().clear();
        c.call();
        g.step();
        EXPECT_EQ(ParentalGate::showing() != nullptr, gateOn);
        EXPECT_EQ(g.host().count(c.hostCall), gateOn ? 0 : 1) << (gateOn ? "gate on" : "gate off");
        if (!gateOn) continue;
        g.advance(0.5);
        answer(g, ParentalGate::showing(), true);
        EXPECT_EQ(g.host().count(c.hostCall), 1) << "after the grown-up";
    }
    ParentalGate::setEnabled(false);
}

INSTANTIATE_TEST_SUITE_P(
    Calls, ParentalGateBridge,
    ::testing::Values(
        BridgeCase{"openLink", [] { CommanBridge::getInstance()->openLink("https://example.org/x"); },
                   "openURL"},
        BridgeCase{"showMoreApps", [] { CommanBridge::getInstance()->showMoreApps(); }, "openURL"},
        BridgeCase{"giveRate", [] { CommanBridge::getInstance()->giveRate(); }, "openURL"},
        BridgeCase{"contactUs", [] { CommanBridge::getInstance()->contactUs(); }, "openURL"},
        BridgeCase{"openSupportMail", [] { CommanBridge::getInstance()->openSupportMail(); }, "openURL"},
        BridgeCase{"openShareSheet", [] { CommanBridge::getInstance()->openShareSheet("/tmp/x.png"); },
                   "sharePhoto"},
        BridgeCase{"openSave_Direct_Sheet",
                   [] { CommanBridge::getInstance()->openSave_Direct_Sheet("/tmp/x.png"); },
                   "ShareDirectPhoto"}),
    [](const auto& info) { return std::string(info.param.name); });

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

// A child alone with the gate, 500 times: taps anywhere, taps on the keys, a hand of five fingers,
// and long presses, until the gate closes or the child gives up after 40 touches. The lock is
// cleared before each opening, so this measures one try's chance, the lock aside.
TEST(ParentalGate, AChildTappingAtRandomAlmostNeverPassesAndAGrownUpAlwaysDoes) {
    GameDriver g;
    GateOn on;
    g.runEmptyScene();
    std::mt19937 rng(20270102);
    auto pick = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    const Size screen = g.view()->getFrameSize();
    auto randomPixel = [&] { return Vec2(pick(0, screen.width), pick(0, screen.height)); };
    auto keyPixel = [&](ParentalGate* gate) {
        Sprite* k = gate->Key[std::uniform_int_distribution<int>(0, ParentalGate::kKeyCount - 1)(rng)];
        Rect box = k->getBoundingBox();
        Vec2 local(pick(box.getMinX(), box.getMaxX()), pick(box.getMinY(), box.getMaxY()));
        return g.worldToPixels(k->getParent()->localToWorld(local));
    };
    const char* styles[] = {"uniform", "keys", "five fingers", "holds"};
    int passed[4] = {}, opened[4] = {}, decided[4] = {};
    for (int opening = 0; opening < 500; ++opening) {
        const int style = opening % 4;
        ParentalGate::forgetWrongAnswers();
        bool through = false;
        CommanBridge::getInstance()->openShareSheet("/tmp/p.png");
        g.advance(0.4);
        ParentalGate* gate = ParentalGate::showing();
        ASSERT_NE(gate, nullptr);
        ++opened[style];
        g.host().clear();
        for (int touch = 0; touch < 40 && ParentalGate::showing(); ++touch) {
            const int fingers = style == 2 ? 5 : 1;
            intptr_t ids[5];
            float xs[5], ys[5];
            for (int f = 0; f < fingers; ++f) {
                Vec2 p = style == 0 || style == 2 ? randomPixel() : keyPixel(gate);
                ids[f] = 10 + f;
                xs[f] = p.x;
                ys[f] = p.y;
            }
            g.view()->handleTouchesBegin(fingers, ids, xs, ys);
            g.step(style == 3 ? int(pick(30, 150)) : 1 + int(pick(0, 8)));
            g.view()->handleTouchesEnd(fingers, ids, xs, ys);
            g.step();
        }
        through = g.host().count("sharePhoto") > 0;
        passed[style] += through;
        // Ended by OK (right or wrong), not by the close button, the back key or giving up.
        decided[style] += through || g.storeInt("Gate_Wrong_Answers") > 0;
        if (ParentalGate::showing()) g.pressBack();
        g.step();
    }
    int total = 0;
    for (int s = 0; s < 4; ++s) {
        std::printf("random child, %s: %d of %d openings passed (%d ended by OK)\n", styles[s], passed[s],
                    opened[s], decided[s]);
        total += passed[s];
    }
    EXPECT_GT(decided[1], 20) << "the key taps do reach the pad";
    EXPECT_LT(total * 100, 500) << "under 1% of 500 openings";

    // The same gate, a grown-up: every one of 20 tries goes through.
    int grownUp = 0;
    for (int k = 0; k < 20; ++k) {
        g.host().clear();
        CommanBridge::getInstance()->openShareSheet("/tmp/p.png");
        g.advance(0.4);
        answer(g, ParentalGate::showing(), true);
        grownUp += g.host().count("sharePhoto");
    }
    EXPECT_EQ(grownUp, 20);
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
    tapKey(g, gate, gate->Target / 100);
    EXPECT_TRUE(g.screenshot((dir / ("menu_" + size + ".png")).string()));
    // The whole card lies on the screen.
    Rect card = gate->Panel->getBoundingBox();
    Vec2 lo = g.worldToPixels(gate->localToWorld(Vec2(card.getMinX(), card.getMinY())));
    Vec2 hi = g.worldToPixels(gate->localToWorld(Vec2(card.getMaxX(), card.getMaxY())));
    for (Vec2 p : {lo, hi}) {
        EXPECT_TRUE(p.x >= 0 && p.x <= float(w) && p.y >= 0 && p.y <= float(h)) << p.x << "," << p.y;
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
    // And locked, over the rate popup.
    g.pressBack();
    auto askForLink = [&] {
        CommanBridge::getInstance()->openLink("https://example.org/more");
        return waitForGate(g);
    };
    for (int k = 0; k < 3; ++k) answer(g, askForLink(), false);
    ASSERT_TRUE(askForLink()->Locked);
    EXPECT_TRUE(g.screenshot((dir / ("locked_" + size + ".png")).string()));
}

INSTANTIATE_TEST_SUITE_P(Shapes, ParentalGateLook,
                         ::testing::Values(std::make_pair(1136, 640), std::make_pair(2340, 1080),
                                           std::make_pair(2048, 1536)),
                         [](const auto& info) {
                             return std::to_string(info.param.first) + "x" +
                                    std::to_string(info.param.second);
                         });

}  // namespace
