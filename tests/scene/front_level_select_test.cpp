// The level select, pressed as a child would: locks, pages, the start gate, the page buttons'
// gate, starting a level, and the ways home.
#include <gtest/gtest.h>

#include "app/base/comman_bridge.h"
#include "app/base/globals.h"
#include "app/base/layout.h"
#include "effects/helper_class.h"
#include "engine/particles/particle_system.h"
#include "engine/scene/sprite.h"
#include "levels/level_one.h"
#include "tests/scene/front_support.h"
#include "tests/support/content_override.h"

using namespace twig;
using namespace pw_front_test;

namespace {

bool onPage(Level_Screen* s, int page) {
    int first = page == 1 ? 0 : 6;
    for (int i = 0; i < 12; ++i) {
        bool shown = i >= first && i < first + 6;
        if (shown != (s->Card[i]->getScale() > 0.999f)) return false;
    }
    return true;
}

void openLevel(int n) {
    CommanBridge::getInstance()->SetIntUserDefault("Is_Level_Open_" + std::to_string(n), 1);
}

TEST(FrontLevelSelect, FreshInstallOpensOnlyCardOneAndLockedCardsStaySilent) {
    GameDriver g(kSmallW, kSmallH);
    Level_Screen* s = readyLevelSelect(g);
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(s->Lock[0]->isVisible());
    for (int n = 2; n <= 12; ++n) EXPECT_TRUE(s->Lock[n - 1]->isVisible()) << n;
    EXPECT_TRUE(onPage(s, 1));

    g.clearSounds();
    for (int n = 2; n <= 6; ++n) {
        tapNode(g, s->Card[n - 1]);
        EXPECT_EQ(Which_Phase, 1) << n;
        EXPECT_FLOAT_EQ(s->Card[n - 1]->getScale(), 1.0f) << n;  // no press pulse either
    }
    g.advance(1.0);
    EXPECT_TRUE(g.sounds().empty());
    EXPECT_FALSE(Engine::getInstance().isInTransition());
    EXPECT_EQ(g.findLayer<Level_Screen>(), s);
}

// The level played last (Which_Phase) and the page of cards the level select opens on.
struct PageCase {
    int whichPhase;
    int page;
};
class FrontLevelSelectPage : public ::testing::TestWithParam<PageCase> {};

TEST_P(FrontLevelSelectPage, OpensOnThePageOfTheRememberedLevelWithCardsPoppingInOneByOne) {
    GameDriver g(kSmallW, kSmallH);
    Which_Phase = GetParam().whichPhase;
    Level_Screen* s = startLevelSelect(g);
    const int page = GetParam().page;
    EXPECT_EQ(s->Remembered_Level, GetParam().whichPhase);
    EXPECT_EQ(s->Next_Btn->getOpacity(), page == 1 ? 255 : 150);
    EXPECT_EQ(s->Previous_Btn->getOpacity(), page == 1 ? 150 : 255);

    // Frames (from the scene's first) at which each card starts to grow and ends its entrance.
    const int first = page == 1 ? 0 : 6;
    int startFrame[12], fullFrame[12];
    std::fill(startFrame, startFrame + 12, -1);
    std::fill(fullFrame, fullFrame + 12, -1);
    for (int f = 1; f <= frames(1.8); ++f) {
        for (int i = 0; i < 12; ++i) {
            float sc = s->Card[i]->getScale();
            if (startFrame[i] < 0 && std::abs(sc) > 1e-6f) startFrame[i] = f;
            if (fullFrame[i] < 0 && startFrame[i] > 0 && s->Card[i]->getNumberOfRunningActions() == 0) {
                fullFrame[i] = f;
                EXPECT_EQ(sc, 1.0f) << "card " << i + 1;
            }
        }

        g.step();
    }
    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE(testing::Message() << "card " << first + k + 1);
        EXPECT_EQ(startFrame[first + k], frames(0.25 + 0.2 * k) + 1);
        EXPECT_EQ(fullFrame[first + k], frames(0.25 + 0.2 * k + 0.35));
    }
    // The other page stays at scale 0.
    for (int i = 0; i < 12; ++i) {
        if (i < first || i >= first + 6) {
            EXPECT_EQ(startFrame[i], -1) << "card " << i + 1;
        }
    }
    EXPECT_TRUE(onPage(s, page));
}

INSTANTIATE_TEST_SUITE_P(Levels, FrontLevelSelectPage,
                         ::testing::Values(PageCase{1, 1}, PageCase{6, 1}, PageCase{7, 2}, PageCase{12, 2},
                                           PageCase{0, 2}),
                         [](const auto& info) { return "Phase" + std::to_string(info.param.whichPhase); });

TEST(FrontLevelSelect, NothingAnswersDuringTheFirstTwoSeconds) {
    GameDriver g(kSmallW, kSmallH);
    Level_Screen* s = startLevelSelect(g);
    g.advance(1.9);
    g.clearSounds();
    tapNode(g, s->Card[0]);
    tapNode(g, s->Next_Btn);
    tapNode(g, s->Home_Btn);
    g.pressBack();
    EXPECT_TRUE(g.sounds().empty());
    EXPECT_EQ(s->Next_Btn->getOpacity(), 255);
    EXPECT_FALSE(g.logContains("Key with keycode"));
    g.advance(0.5);
    EXPECT_FALSE(Engine::getInstance().isInTransition());
    EXPECT_EQ(g.findLayer<Level_Screen>(), s);
    // Then the same press turns the page.
    tapNode(g, s->Next_Btn);
    EXPECT_EQ(s->Next_Btn->getOpacity(), 150);
    EXPECT_EQ(g.playCount("tap button.mp3"), 1);
}

struct DimCase {
    int whichPhase;
    const char* name;
};
class FrontLevelSelectDimmed : public ::testing::TestWithParam<DimCase> {};

TEST_P(FrontLevelSelectDimmed, TheDimmedPageButtonDoesNothing) {
    GameDriver g(kSmallW, kSmallH);
    Which_Phase = GetParam().whichPhase;
    Level_Screen* s = readyLevelSelect(g);
    const int page = Which_Phase > 6 ? 2 : 1;
    Sprite* dimmed = page == 1 ? s->Previous_Btn : s->Next_Btn;
    ASSERT_EQ(dimmed->getOpacity(), 150);
    g.clearSounds();
    tapNode(g, dimmed);
    g.advance(0.8);
    EXPECT_TRUE(g.sounds().empty());
    EXPECT_TRUE(onPage(s, page));
    EXPECT_FLOAT_EQ(dimmed->getScale(), 1.0f);
    // Touches were never switched off: the active button answers at once.
    tapNode(g, page == 1 ? s->Next_Btn : s->Previous_Btn);
    EXPECT_EQ(g.playCount("tap button.mp3"), 1);
}

INSTANTIATE_TEST_SUITE_P(Pages, FrontLevelSelectDimmed,
                         ::testing::Values(DimCase{1, "PreviousOnPageOne"}, DimCase{9, "NextOnPageTwo"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Time since a moment, stepped to whole frames.
struct Since {
    GameDriver& g;
    double t0;
    explicit Since(GameDriver& d) : g(d), t0(d.now()) {}
    double elapsed() const { return g.now() - t0; }
    void advanceTo(double t) { g.step(frames(t - elapsed())); }
};

TEST(FrontLevelSelect, PageButtonsTurnThePageAndCloseTouchesForSeventyOneHundredths) {
    GameDriver g(kSmallW, kSmallH);
    Level_Screen* s = readyLevelSelect(g);
    Since press(g);
    tapNode(g, s->Next_Btn);  // the press lands in the frame this tap steps
    press.t0 = g.now() - 1.0 / 60;
    EXPECT_EQ(g.playCount("tap button.mp3"), 1);
    EXPECT_EQ(s->Next_Btn->getOpacity(), 150);
    EXPECT_EQ(s->Previous_Btn->getOpacity(), 255);

    // Page 1 shrinks in 0.35 s; page 2 waits those 0.35 s and grows in the next 0.35 s.
    press.advanceTo(0.35);
    for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(s->Card[i]->getScale(), 0.0f) << i;
    for (int i = 6; i < 12; ++i) EXPECT_NEAR(s->Card[i]->getScale(), 0.0f, 1e-5) << i;
    press.advanceTo(0.7);
    EXPECT_TRUE(onPage(s, 2));

    // Inside the gate the press back is lost ...
    g.clearSounds();
    tapNode(g, s->Previous_Btn);
    EXPECT_NEAR(press.elapsed(), 0.7 + 1.0 / 60, 1e-6);
    EXPECT_TRUE(g.sounds().empty());
    EXPECT_EQ(s->Previous_Btn->getOpacity(), 255);
    // ... and answered once it has passed.
    press.advanceTo(0.72);
    tapNode(g, s->Previous_Btn);
    EXPECT_EQ(g.playCount("tap button.mp3"), 1);
    EXPECT_EQ(s->Previous_Btn->getOpacity(), 150);
    EXPECT_EQ(s->Next_Btn->getOpacity(), 255);
    g.advance(0.75);
    EXPECT_TRUE(onPage(s, 1));
}

// A shrunken card covers nothing, not even its own centre, where the shown card of the other page
// sits: the press on card 7's centre must not start level 1.
TEST(FrontLevelSelect, OnlyTheCardsOfThePageShownCanBeHit) {
    GameDriver g(kSmallW, kSmallH);
    openLevel(7);
    Which_Phase = 7;
    Level_Screen* s = readyLevelSelect(g);
    ASSERT_TRUE(onPage(s, 2));
    ASSERT_EQ(s->Card[0]->getPosition(), s->Card[6]->getPosition());
    g.tapWorld(s->Card[6]->getParent()->localToWorld(s->Card[6]->getPosition()));
    EXPECT_EQ(Which_Phase, 7);
}

TEST(FrontLevelSelect, CardOneSparklesOnTheNextFrameAndStartsLevelOneSevenTenthsLater) {
    GameDriver g(kSmallW, kSmallH);
    Level_Screen* s = readyLevelSelect(g);
    Which_Phase = 5;  // whatever was there before
    g.clearSounds();
    Since press(g);
    // The finger goes down and up between two frames: the click at once, the sparkle with the
    // next frame.
    Vec2 at = GameDriver::worldCenter(s->Card[0]);
    g.touchDownWorld(at);
    g.touchUpWorld(at);
    EXPECT_EQ(Which_Phase, 1);
    EXPECT_EQ(g.playCount("tap button.mp3"), 1);
    ASSERT_EQ(g.soundsOf(AudioEvent::PlayEffect, "particle_sparkle.mp3").size(), 0u);
    g.step();
    auto sparkle = g.soundsOf(AudioEvent::PlayEffect, "particle_sparkle.mp3");
    ASSERT_EQ(sparkle.size(), 1u);
    EXPECT_NEAR(sparkle[0].time - g.soundsOf(AudioEvent::PlayEffect, "tap button.mp3")[0].time, 1.0 / 60,
                1e-6);
    // The sparkle bursts where the card is.
    ASSERT_NE(g.findLayer<helper_class>()->parti, nullptr);
    EXPECT_EQ(g.findLayer<helper_class>()->parti->getPosition(), s->Card[0]->getPosition());

    // No other touch is taken meanwhile.
    tapNode(g, s->Next_Btn);
    tapNode(g, s->Home_Btn);
    EXPECT_EQ(g.playCount("tap button.mp3"), 1);
    EXPECT_EQ(s->Next_Btn->getOpacity(), 255);

    ASSERT_TRUE(g.advanceUntil([] { return Engine::getInstance().isInTransition(); }, 1.0));
    EXPECT_NEAR(press.elapsed(), 0.7 + 1.0 / 60, 1e-6);  // asked for at 0.7 s, fading from the next frame
    ASSERT_TRUE(g.advanceUntil([&] { return g.findLayer<Level_One>() != nullptr; }, 0.3));
    EXPECT_FALSE(Engine::getInstance().isInTransition());
}

class FrontLevelSelectAfterLevel : public ::testing::TestWithParam<PageCase> {};

// After level 1 is finished the store holds its unlock key; coming back shows the page of the level
// played last.
TEST_P(FrontLevelSelectAfterLevel, LevelTwoIsOpenOnThePageOfTheLastLevel) {
    GameDriver g(kSmallW, kSmallH);
    openLevel(2);
    Which_Phase = GetParam().whichPhase;
    Level_Screen* s = readyLevelSelect(g);
    EXPECT_TRUE(onPage(s, GetParam().page));
    EXPECT_FALSE(s->Lock[0]->isVisible());
    EXPECT_FALSE(s->Lock[1]->isVisible());
    for (int n = 3; n <= 12; ++n) EXPECT_TRUE(s->Lock[n - 1]->isVisible()) << n;
}

INSTANTIATE_TEST_SUITE_P(LastLevel, FrontLevelSelectAfterLevel,
                         ::testing::Values(PageCase{1, 1}, PageCase{2, 1}, PageCase{7, 2}, PageCase{10, 2},
                                           PageCase{12, 2}),
                         [](const auto& info) { return "Phase" + std::to_string(info.param.whichPhase); });

// Card 1 is open but its level's content file is damaged: the press is taken, the level does not
// open and the level select stays, answering again after the gate.
TEST(FrontLevelSelect, AnOpenCardWhoseLevelCannotBeReadChangesNothing) {
    GameDriver g(kSmallW, kSmallH);
    pw_test::ResourceOverride files;
    files.write("level_1.json", "{\"level\": 1, \"items\": [");
    Level_Screen* s = readyLevelSelect(g);
    tapNode(g, s->Card[0]);
    EXPECT_EQ(Which_Phase, 1);
    EXPECT_EQ(g.playCount("tap button.mp3"), 1);
    g.advance(1.0);
    EXPECT_FALSE(Engine::getInstance().isInTransition());
    EXPECT_EQ(g.findLayer<Level_Screen>(), s);
    EXPECT_TRUE(g.logContains("Level content level_1.json: not JSON"));
    // Touches come back after the gate.
    tapNode(g, s->Next_Btn);
    EXPECT_EQ(s->Next_Btn->getOpacity(), 150);
}

struct HomeCase {
    const char* name;
    bool backKey;
    double fadeStart;  // after the press
    double fade;
};
class FrontLevelSelectHome : public ::testing::TestWithParam<HomeCase> {};

TEST_P(FrontLevelSelectHome, LeadsToTheMainMenu) {
    GameDriver g(kSmallW, kSmallH);
    Level_Screen* s = readyLevelSelect(g);
    Since press(g);
    if (GetParam().backKey) {
        g.pressBack();
        EXPECT_TRUE(g.logContains("Key with keycode 6 released"));
    } else {
        tapNode(g, s->Home_Btn);
        EXPECT_EQ(g.playCount("tap button.mp3"), 1);
    }
    ASSERT_TRUE(g.advanceUntil([] { return Engine::getInstance().isInTransition(); }, 1.0));
    EXPECT_NEAR(press.elapsed(), GetParam().fadeStart + 1.0 / 60, 1e-6);
    double fadeFrom = press.elapsed();
    ASSERT_TRUE(g.advanceUntil([] { return !Engine::getInstance().isInTransition(); }, 1.0));
    EXPECT_NEAR(press.elapsed() - fadeFrom, GetParam().fade, 1.5 / 60);
    EXPECT_NE(g.findLayer<Main_Scrren>(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Ways, FrontLevelSelectHome,
                         ::testing::Values(HomeCase{"HomeButton", false, 0.5, 0.25},
                                           HomeCase{"BackKey", true, 0.0, 0.5}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FrontLevelSelect, OtherKeysAreLoggedAndIgnored) {
    GameDriver g(kSmallW, kSmallH);
    readyLevelSelect(g);
    g.releaseKey(40);
    EXPECT_TRUE(g.logContains("Key with keycode 40 released"));
    g.advance(0.6);
    EXPECT_FALSE(Engine::getInstance().isInTransition());
    EXPECT_NE(g.findLayer<Level_Screen>(), nullptr);
}

TEST(FrontLevelSelect, WhileTheRatePopupIsUpNeitherTouchesNorTheBackKeyAct) {
    GameDriver g(kSmallW, kSmallH);
    Level_Screen* s = readyLevelSelect(g);
    CommanBridge::getInstance()->showReviewPopUp();
    g.step();
    ASSERT_TRUE(isReviewRunning);
    g.clearSounds();
    // Card 1's place is under the popup's backdrop, away from its buttons and stars.
    tapNode(g, s->Card[0]);
    tapNode(g, s->Next_Btn);
    g.pressBack();
    g.advance(1.0);
    EXPECT_EQ(Which_Phase, 1);
    EXPECT_EQ(g.playCount("tap button.mp3"), 0);
    EXPECT_EQ(s->Next_Btn->getOpacity(), 255);
    EXPECT_FALSE(Engine::getInstance().isInTransition());
    EXPECT_EQ(g.findLayer<Level_Screen>(), s);
}

}  // namespace
