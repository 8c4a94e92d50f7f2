// The whole game from a fresh install, by touches alone, on virtual time: splash, main menu, play,
// loading screen, level select, card 1, level 1 played to its end by the child bot, the popup's
// level-select button, and so on through all twelve levels. After each level the store holds its
// unlock key, the next card has lost its lock, and that card opens that level.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "app/base/globals.h"
#include "engine/scene/engine.h"
#include "engine/store/user_default.h"
#include "levels/level_base.h"
#include "levels/levels.h"
#include "screens/level_screen.h"
#include "screens/main_scrren.h"
#include "tests/e2e/child_bot.h"

using namespace twig;
using pw_bot::ChildBot;
using pw_test::GameDriver;

namespace {

void tap(GameDriver& g, const Node* n) { g.tapWorld(GameDriver::worldCenter(n)); }

// Waits for the level select to settle: its 2 s gate over and the cards of its page popped in.
Level_Screen* waitForLevelSelect(GameDriver& g) {
    EXPECT_TRUE(g.advanceUntil([&] { return g.findLayer<Level_Screen>() != nullptr; }, 8.0));
    g.advance(2.1);
    return g.findLayer<Level_Screen>();
}

// The card of level n on the screen: turns the page first when n is on the other one.
void pressCard(GameDriver& g, Level_Screen* select, int n) {
    bool secondPage = n > 6;
    bool showing = select->Card[secondPage ? 6 : 0]->getScale() > 0.99f;
    if (!showing) {
        tap(g, secondPage ? select->Next_Btn : select->Previous_Btn);
        g.advance(0.8);
    }
    ASSERT_GT(select->Card[n - 1]->getScale(), 0.99f) << "card " << n << " shows";
    tap(g, select->Card[n - 1]);
}

// The level running now, once its scene is in and its first frame ran.
Level_Base* waitForLevel(GameDriver& g, int n) {
    g.advanceUntil(
        [&] {
            Level_Base* l = g.findLayer<Level_Base>();
            return l && l->content().number == n;
        },
        2.0);
    return g.findLayer<Level_Base>();
}

TEST(WholeGame, FromAFreshInstallThroughAllTwelveLevelsInOrder) {
    GameDriver g;
    double start = g.now();
    // every card but the first is locked on a fresh install
    for (int n = 2; n <= 12; ++n) EXPECT_EQ(g.storeInt("Is_Level_Open_" + std::to_string(n)), 0);

    ASSERT_TRUE(g.advanceUntil([&] { return g.findLayer<Main_Scrren>() != nullptr; }, 4.0));
    g.advance(3.1);
    tap(g, g.findLayer<Main_Scrren>()->Play_Btn);
    Level_Screen* select = waitForLevelSelect(g);
    ASSERT_NE(select, nullptr);
    EXPECT_FALSE(select->Lock[0]->isVisible());
    for (int n = 2; n <= 12; ++n) EXPECT_TRUE(select->Lock[n - 1]->isVisible()) << "card " << n;

    int played = 0;
    for (int n = 1; n <= 12; ++n) {
        SCOPED_TRACE("level " + std::to_string(n));
        ASSERT_FALSE(select->Lock[n - 1]->isVisible()) << "the card of level " << n << " is open";
        ASSERT_NE(createLevelScene(n), nullptr) << "every level opens";
        pressCard(g, select, n);
        Level_Base* level = waitForLevel(g, n);
        ASSERT_NE(level, nullptr);
        ASSERT_EQ(level->content().number, n) << "the card opened its own level";
        EXPECT_EQ(Which_Phase, n);

        ChildBot bot(g, n);
        pw_bot::closeHint(g);
        bot.play();
        ASSERT_TRUE(pw_bot::popupShown(g)) << "level " << n << " played to its end";
        EXPECT_EQ(g.storeInt(bot.c().unlockKey), 1);
        ++played;
        std::printf("[ whole    ] level %2d: %3d drags, %3d refused, at %.1f s\n", n, bot.drops, bot.refused,
                    g.now() - start);

        // The popup's second button leads through the loading screen to the level select.
        g.advance(0.5);
        ASSERT_NO_FATAL_FAILURE(pw_bot::tapPicture(g, "Level_Complated_Btn_2.png"));
        select = waitForLevelSelect(g);
        ASSERT_NE(select, nullptr);
        if (n < 12) {
            EXPECT_FALSE(select->Lock[n]->isVisible()) << "card " << n + 1 << " opened";
        }
    }
    EXPECT_EQ(played, 12);
    // Finishing level 12 rewrites its own key; nothing lies beyond it.
    EXPECT_EQ(g.storeInt("Is_Level_Open_12"), 1);
    EXPECT_EQ(createLevelScene(13), nullptr);
    std::printf("[ whole    ] twelve levels in %.1f virtual seconds\n", g.now() - start);
}

}  // namespace
