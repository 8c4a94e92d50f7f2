// The child bot plays levels 2, 11 and 12 to their ends, and level 7 through its three stages and
// a replay, on three screen shapes, by touches alone. On the way: the unlock at the last drop and
// not before, the popup one second later, and screenshots of the start, half way and the end.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/base/globals.h"
#include "levels/level_seven.h"
#include "tests/e2e/child_bot.h"

using namespace twig;
using namespace pw_bot;
using pw_test::GameDriver;

namespace {

class SortingBot : public LevelBot {};

TEST_P(SortingBot, PlaysTheLevelToItsEndByTouchesAlone) {
    ASSERT_NO_FATAL_FAILURE(playToTheEnd());
    EXPECT_EQ(g.playCount("cheer.mp3"), 1);
    g.advance(1.0);
    screenshot(g, shotName(c, "complete"));
    // at most every wrong place once per picture
    EXPECT_LE(bot.refused, bot.c().itemCount() * (int(bot.placeNames().size()) - 1));
}

INSTANTIATE_TEST_SUITE_P(Levels, SortingBot, ::testing::ValuesIn(onEveryScreen({2, 11, 12})), caseName);

// What a child sees of a stage: the object in the frames and where each size sits.
struct Stage {
    std::string object;
    std::vector<float> boardScales;
    bool operator==(const Stage& o) const { return object == o.object && boardScales == o.boardScales; }
};

Stage lookAtStage(GameDriver& g) {
    Stage st;
    for (int k = 1; k <= Level_Seven::kObjects; ++k) {
        std::string file = level_parts::formatted("Level_7_Main_Item_%d.png", k);
        for (Sprite* s : g.spritesWithFile(file))
            if (GameDriver::isShown(s)) {
                st.object = file;
                st.boardScales.push_back(s->getScale());
            }
    }
    return st;
}

// Plays one stage of level 7 (three good drops); returns what the stage showed.
Stage playStage(GameDriver& g, ChildBot& bot, int stage) {
    Stage st = lookAtStage(g);
    EXPECT_EQ(st.boardScales.size(), 3u) << "stage " << stage << ": the object on three boards";
    EXPECT_FALSE(hintShown(g)) << "stage " << stage;
    EXPECT_EQ(bot.play(3), 3);
    EXPECT_EQ(Level_Seven_Count, stage);
    return st;
}

class LevelSevenBot : public LevelBot {};

TEST_P(LevelSevenBot, ThreeStagesThenTheEndAndAReplayOfThreeNewStagesWithoutTheHint) {
    double lastRelease = 0;
    bot.atRelease = [&] { lastRelease = g.now(); };
    std::vector<Stage> seen;
    for (int stage = 1; stage <= 2; ++stage) {
        Scene* before = g.scene();
        seen.push_back(playStage(g, bot, stage));
        if (stage == 1) screenshot(g, shotName(c, "half"));
        EXPECT_EQ(g.storeInt("Is_Level_Open_8"), 0) << "only the third stage unlocks level 8";
        // the stage stays one second after its last release
        g.advance(0.95 - (g.now() - lastRelease));
        EXPECT_EQ(g.scene(), before) << "the stage stays a second";
        g.advance(0.1);
        EXPECT_NE(g.scene(), before) << "the next stage follows, without a fade";
        EXPECT_FALSE(hintShown(g));
        EXPECT_NE(lookAtStage(g).object, seen.back().object) << "a new object";
        g.advance(1.0);  // the start-up gate of the new stage
    }
    seen.push_back(lookAtStage(g));
    EXPECT_EQ(bot.play(3), 3);
    EXPECT_EQ(g.storeInt("Is_Level_Open_8"), 1);
    EXPECT_EQ(Level_Seven_Count, 3);
    EXPECT_TRUE(g.advanceUntil([&] { return popupShown(g); }, 1.5)) << "the popup follows the last stage";
    screenshot(g, shotName(c, "complete"));

    // Replay: three new stages, no hint; the count starts again at the press.
    ASSERT_NO_FATAL_FAILURE(tapPicture(g, "Level_Complated_Btn_3.png"));
    EXPECT_EQ(Level_Seven_Count, 0) << "the count is reset at the press";
    g.advance(0.5 + 0.25 + 0.05);
    ASSERT_NE(g.findLayer<Level_Seven>(), nullptr);
    EXPECT_FALSE(hintShown(g)) << "the replay opens without the hint";
    g.advance(1.0);  // the start-up gate
    for (int stage = 1; stage <= 3; ++stage) {
        EXPECT_FALSE(hintShown(g));
        EXPECT_EQ(bot.play(3), 3);
        EXPECT_EQ(Level_Seven_Count, stage);
        // the next stage a second after the last release, then its start-up gate
        if (stage < 3) g.advance(1.05 - (g.now() - lastRelease) + 1.0);
    }
    EXPECT_TRUE(g.advanceUntil([&] { return popupShown(g); }, 1.5));
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelSevenBot, ::testing::ValuesIn(onEveryScreen({7})), caseName);

}  // namespace
