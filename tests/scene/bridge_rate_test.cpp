// The rate popup's ways out through CommanBridge: rate, review mail, support mail and close, with
// the links the device accepts or refuses, and when the popup may open at all.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "app/base/comman_bridge.h"
#include "app/base/globals.h"
#include "engine/scene/engine.h"
#include "engine/scene/menu.h"
#include "engine/scene/scene.h"
#include "screens/rate_popup.h"
#include "tests/support/game_driver.h"

using namespace twig;
using pw_test::GameDriver;

namespace {

const std::string kStore = PW_STORE_LINK;
// Starting from a std::string makes each + a string concatenation; two character pointers cannot
// be added. The spaces stay raw because the tests compare the link with what the opener receives.
const std::string kReviewMail = std::string("mailto:") + PW_SUPPORT_MAIL +
                                "?cc=&subject=" + PW_DISPLAY_TITLE +
                                " Review &body=Write us your valuable review";
const std::string kSupportMail = std::string("mailto:") + PW_SUPPORT_MAIL +
                                 "?cc=&subject=" + PW_DISPLAY_TITLE +
                                 " Support &body=Please write below your feedback / issue:";

// A plain scene in place of the splash, holding a stand-in popup the way showReviewPopUp adds it.
struct Stage {
    // Must stay the first member: scene is initialised from g, and members are built in the order
    // they are declared.
    GameDriver g;
    Scene* scene = g.runEmptyScene()->getScene();
    Node* popup = nullptr;
    // The bridge has to find this layer as it would the real popup, so it carries the same name
    // and the same z-order, 5000. The step lets one frame run with it in place before the test
    // acts.
    void openStandInPopup() {
        popup = Layer::create();
        popup->setName("RatePopup");
        scene->addChild(popup, 5000);
        isReviewRunning = true;  // what the popup does when it is created
        g.step();
    }
    // Looks the popup up by name each time instead of using the popup pointer, which may no longer
    // be valid once the scene has let the layer go.
    bool popupShown() const { return scene->getChildByName("RatePopup") != nullptr; }
    std::vector<std::string> triedURLs() { return g.host().triedURLs(); }
    // Frames from now until isReviewRunning turns false (-1: not within 2 s).
    int framesUntilInputFree() {
        // Steps first and checks afterwards, so the result is the number of frames run and is at
        // least 1. The limit of 120 frames is 2 s at 60 per second.
        for (int f = 1; f <= 120; ++f) {
            g.step();
            if (!isReviewRunning) return f;
        }
        return -1;
    }
};

TEST(BridgeRate, GiveRateOpensTheStorePageClosesAtOnceAndBlocksInputForAFurtherThreeTenths) {
    Stage s;
    s.openStandInPopup();
    ASSERT_TRUE(s.popupShown());
    CommanBridge::getInstance()->giveRate();
    EXPECT_FALSE(s.popupShown()) << "the popup goes in the same call";
    EXPECT_EQ(s.g.storeInt("isReviewCancle"), 1);
    EXPECT_EQ(s.g.host().openedURLs(), std::vector<std::string>{kStore});
    EXPECT_TRUE(isReviewRunning);
    // 0.3 s is 18 frames at 60 per second.
    EXPECT_EQ(s.framesUntilInputFree(), 18);
}

TEST(BridgeRate, GiveRateWithAStorePageTheDeviceRefusesChangesNothing) {
    Stage s;
    s.openStandInPopup();
    // Refuses every link, so the attempt is recorded in triedURLs() while the popup must act as if
    // nothing had been tapped.
    s.g.host().setAcceptURL([](const std::string&) { return false; });
    CommanBridge::getInstance()->giveRate();
    EXPECT_EQ(s.triedURLs(), std::vector<std::string>{kStore});
    // A full second is well past the 0.3 s that a closing popup needs, so a late close or a late
    // release of the input would show up here.
    s.g.advance(1.0);
    EXPECT_TRUE(s.popupShown());
    EXPECT_TRUE(isReviewRunning) << "the screen behind stays blocked";
    EXPECT_EQ(s.g.storeInt("isReviewCancle"), 0);
}

// One button and the device's two answers. The operation is held as a pointer to member so that
// contactUs and openSupportMail run through the same test body, each with its own expected mail
// link.
struct MailCase {
    const char* name;
    void (CommanBridge::*op)();
    const std::string* mail;
    bool mailOpens, storeOpens;
};
// GoogleTest finds this overload by the argument's type and prints the case name in a failure
// instead of the struct's raw bytes.
void PrintTo(const MailCase& c, std::ostream* os) { *os << c.name; }

class BridgeMail : public ::testing::TestWithParam<MailCase> {};

// The mail link is tried first and the store page follows only when the mail is refused. Either
// one opening counts as an answer: the popup closes and 1 is stored. If both are refused, popup,
// stored value and input block stay as they were.
TEST_P(BridgeMail, MailThenStorePageThenNothing) {
    const MailCase& c = GetParam();
    Stage s;
    s.openStandInPopup();
    // rfind with position 0 can match only at the start, so it acts as a prefix test and tells
    // mail links from the store link.
    s.g.host().setAcceptURL(
        [&](const std::string& url) { return url.rfind("mailto:", 0) == 0 ? c.mailOpens : c.storeOpens; });
    (CommanBridge::getInstance()->*c.op)();

    // triedURLs() includes refused links. ContactNoMailApp therefore expects the mail and then the
    // store page, while ContactMailOpens expects the mail alone although the store page would have
    // opened too.
    std::vector<std::string> expectTried{*c.mail};
    if (!c.mailOpens) expectTried.push_back(kStore);
    EXPECT_EQ(s.triedURLs(), expectTried);

    bool closes = c.mailOpens || c.storeOpens;
    EXPECT_EQ(s.popupShown(), !closes);
    EXPECT_EQ(s.g.storeInt("isReviewCancle"), closes ? 1 : 0);
    if (closes) {
        EXPECT_TRUE(isReviewRunning);
        EXPECT_EQ(s.framesUntilInputFree(), 18);
    } else {
        EXPECT_EQ(s.framesUntilInputFree(), -1) << "a popup that stays keeps blocking the screen behind";
        EXPECT_TRUE(s.popupShown());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BridgeMail,
    ::testing::Values(
        MailCase{"ContactMailOpens", &CommanBridge::contactUs, &kReviewMail, true, true},
        MailCase{"ContactNoMailApp", &CommanBridge::contactUs, &kReviewMail, false, true},
        MailCase{"ContactNothingOpens", &CommanBridge::contactUs, &kReviewMail, false, false},
        MailCase{"SupportMailOpens", &CommanBridge::openSupportMail, &kSupportMail, true, false},
        MailCase{"SupportNoMailApp", &CommanBridge::openSupportMail, &kSupportMail, false, true},
        MailCase{"SupportNothingOpens", &CommanBridge::openSupportMail, &kSupportMail, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BridgeRate, MailLinksKeepTheirSpacesAndTheTitle) {
    // Passed to the opener as they are: no percent-encoding.
    EXPECT_NE(kReviewMail.find(std::string("subject=") + PW_DISPLAY_TITLE + " Review &body="),
              std::string::npos);
    Stage s;
    s.openStandInPopup();
    CommanBridge::getInstance()->contactUs();
    ASSERT_EQ(s.g.host().openedURLs().size(), 1u);
    // The macros sit beside plain literals and are joined at compile time, so they must be string
    // literals themselves. Spelling the link out again checks it apart from kReviewMail, which the
    // other tests use.
    EXPECT_EQ(s.g.host().openedURLs()[0], "mailto:" PW_SUPPORT_MAIL "?cc=&subject=" PW_DISPLAY_TITLE
                                          " Review &body=Write us your valuable review");
}

TEST(BridgeRate, CloseLeavesTheStoredAnswerAndOpensNothing) {
    Stage s;
    s.openStandInPopup();
    CommanBridge::getInstance()->Remove_ReviewPopUP();
    EXPECT_FALSE(s.popupShown());
    EXPECT_EQ(s.framesUntilInputFree(), 18);
    EXPECT_EQ(s.g.storeInt("isReviewCancle"), 0);
    EXPECT_TRUE(s.g.storeHas("isReviewCancle")) << "written 0 at first launch, still 0";
    EXPECT_EQ(s.g.host().count("openURL"), 0);
}

// What the popup's opening depends on: the stored answer, whether the host has the network query
// at all, and what that query reports.
struct ShowCase {
    const char* name;
    int storedAnswer;
    bool hasQuery, connected;
    bool opens;
};
void PrintTo(const ShowCase& c, std::ostream* os) { *os << c.name; }

class BridgeShowReview : public ::testing::TestWithParam<ShowCase> {};

TEST_P(BridgeShowReview, OpensOnlyWhileNotAnsweredAndOnline) {
    const ShowCase& c = GetParam();
    Stage s;
    CommanBridge::getInstance()->SetIntUserDefault("isReviewCancle", c.storedAnswer);
    s.g.host().setConnected(c.connected);
    // A host without the query has to count as offline: HostWithoutQuery sets connected to true
    // and still expects no popup.
    s.g.host().setMissing("isConnected", !c.hasQuery);
    // Forgets the host calls made so far, so the isConnected count below belongs to
    // showReviewPopUp.
    s.g.host().clear();
    CommanBridge::getInstance()->showReviewPopUp();
    s.g.step();

    Node* popup = s.scene->getChildByName("RatePopup");
    EXPECT_EQ(popup != nullptr, c.opens);
    EXPECT_EQ(isReviewRunning, c.opens);
    if (popup) {
        EXPECT_EQ(popup->getLocalZOrder(), 5000);
        for (Node* other : s.scene->getChildren())
            if (other != popup) {
                EXPECT_LT(other->getLocalZOrder(), 5000);
            }
        EXPECT_TRUE(popup->isRunning());
    }
    // An answered popup does not even ask for the network.
    EXPECT_EQ(s.g.host().count("isConnected"), c.storedAnswer == 0 ? 1 : 0);
    EXPECT_EQ(s.g.host().count("openURL"), 0);
}

// The last case stores 2 to show that any value other than 0 counts as answered, not just the 1
// that rating writes.
INSTANTIATE_TEST_SUITE_P(Cases, BridgeShowReview,
                         ::testing::Values(ShowCase{"Fresh", 0, true, true, true},
                                           ShowCase{"AlreadyRated", 1, true, true, false},
                                           ShowCase{"Offline", 0, true, false, false},
                                           ShowCase{"HostWithoutQuery", 0, false, true, false},
                                           ShowCase{"AnyOtherStoredValue", 2, true, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BridgeRate, RatingThroughAPopupOpenedByShowReviewPopUpKeepsItFromOpeningAgain) {
    Stage s;
    CommanBridge::getInstance()->showReviewPopUp();
    s.g.step();
    ASSERT_TRUE(s.popupShown());
    CommanBridge::getInstance()->giveRate();
    // Half a second outlasts the 0.3 s block, so when the next call opens nothing the stored
    // answer is the reason, not a block still running.
    s.g.advance(0.5);
    EXPECT_FALSE(isReviewRunning);
    CommanBridge::getInstance()->showReviewPopUp();
    s.g.step();
    EXPECT_FALSE(s.popupShown());
    // And it stays answered after the game is killed and launched again.
    s.g.relaunch();
    EXPECT_EQ(s.g.storeInt("isReviewCancle"), 1);
}

// Stars count from 1, linksOpen is one answer for mail and store alike, and tried lists the links
// in the order they must be attempted.
struct ChildCase {
    const char* name;
    int stars;
    bool linksOpen;
    std::vector<std::string> tried;
};
void PrintTo(const ChildCase& c, std::ostream* os) { *os << c.name; }

class BridgeRealPopup : public ::testing::TestWithParam<ChildCase> {};

TEST_P(BridgeRealPopup, AChildChoosesStarsAndTapsTheButton) {
    const ChildCase& c = GetParam();
    Stage s;
    s.g.host().setAcceptURL([&](const std::string&) { return c.linksOpen; });
    CommanBridge::getInstance()->showReviewPopUp();
    s.g.step();
    // The cast gives null for a plain Layer, so a popup that merely bears the name does not pass.
    auto* popup = dynamic_cast<RatePopup*>(s.scene->getChildByName("RatePopup"));
    ASSERT_NE(popup, nullptr) << "the real popup, not a stand-in";
    ASSERT_TRUE(isReviewRunning);
    // The array counts from 0: five stars taps Star_Off[4], two stars taps Star_Off[1].
    s.g.tapWorld(GameDriver::worldCenter(popup->Star_Off[c.stars - 1]));
    // Four stars or more lead to the store button, fewer to the mail button. Both sides are cast
    // to Node* so the conditional has one common type.
    Node* button =
        c.stars >= 4 ? static_cast<Node*>(popup->Rate_Btn) : static_cast<Node*>(popup->Contact_Btn);
    s.g.tapWorld(GameDriver::worldCenter(button));
    EXPECT_EQ(s.triedURLs(), c.tried);
    EXPECT_EQ(s.popupShown(), !c.linksOpen);
    EXPECT_EQ(s.g.storeInt("isReviewCancle"), c.linksOpen ? 1 : 0);
    // One of the block's 18 frames has already passed within the tap, which leaves 17. When no
    // link opens, the popup stays and the wait runs out at -1.
    EXPECT_EQ(s.framesUntilInputFree(), c.linksOpen ? 17 : -1) << "0.3 s from the tap's frame";
}

INSTANTIATE_TEST_SUITE_P(Cases, BridgeRealPopup,
                         ::testing::Values(ChildCase{"FiveStarsRate", 5, true, {kStore}},
                                           ChildCase{"TwoStarsMail", 2, true, {kReviewMail}},
                                           ChildCase{
                                               "TwoStarsNothingOpens", 2, false, {kReviewMail, kStore}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
