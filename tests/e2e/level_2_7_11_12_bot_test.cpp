// The child bot plays levels 2, 11 and 12 to their ends, and level 7 through its three stages and
// a replay, on three screen shapes, by touches alone. On the way: the unlock at the last drop and
// not before, the popup one second later, and screenshots of the start, half way and the end.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/globals.h"
#include "engine/scene/director.h"
#include "levels/level_seven.h"
#include "levels/levels.h"
#include "tests/e2e/child_bot.h"

using namespace twig;
using pw_bot::ChildBot;
using pw_test::GameDriver;

namespace {

struct Shape {
    int w, h;
};

struct Case {
    int level;
    Shape screen;
};

void PrintTo(const Case& c, std::ostream* os) { *os << "level " << c.level << " at " << c.screen.w << "x" << c.screen.h; }

std::string shotName(const Case& c, const char* stage) {
    return "level_" + std::to_string(c.level) + "_" + std::to_string(c.screen.w) + "x" + std::to_string(c.screen.h) +
           "_" + stage;
}

// Frames from now until the level-complete popup shows, or -1 within 90 frames.
int framesToPopup(GameDriver& g) {
    for (int f = 1; f <= 90; ++f) {
        g.step();
        if (pw_bot::popupShown(g)) return f;
    }
    return -1;
}

class SortingBot : public ::testing::TestWithParam<Case> {};

TEST_P(SortingBot, PlaysTheLevelToItsEndByTouchesAlone) {
    const Case& c = GetParam();
    GameDriver g(c.screen.w, c.screen.h);
    Director::getInstance().replaceScene(createLevelScene(c.level));
    g.step();
    ChildBot bot(g, c.level);
    ASSERT_NE(bot.content, nullptr);
    pw_bot::closeHint(g);
    pw_bot::screenshot(g, shotName(c, "start"));

    const int total = bot.c().itemCount();
    const std::string key = bot.c().unlockKey;
    // every drop but the last
    int good = bot.play(total - 1, [&](int n) {
        EXPECT_EQ(g.storeInt(key), 0) << "nothing unlocks before the last picture";
        if (n == total / 2) pw_bot::screenshot(g, shotName(c, "half"));
    });
    ASSERT_EQ(good, total - 1);
    ASSERT_FALSE(pw_bot::popupShown(g));

    // the last one, watched frame by frame from its release
    g.advanceUntil([&] { return bot.firstWaiting() >= 0; }, 2.0);
    int s = bot.firstWaiting();
    ASSERT_GE(s, 0);
    int popup = -1;
    for (auto& place : bot.places()) {
        g.dragWorld(bot.world(bot.waitingSpots()[size_t(s)]), bot.world(Vec2(place[0].x, place[0].y - 60)), 6);
        bool unlocked = g.storeInt(key) == 1;
        popup = framesToPopup(g);
        if (popup < 0) {
            EXPECT_FALSE(unlocked) << "a refused drop unlocks nothing";
            g.advance(0.2);
            continue;
        }
        EXPECT_TRUE(unlocked) << "the last good drop unlocks at once";
        break;
    }
    // 60 frames after the release frame: the release ran one frame inside dragWorld
    EXPECT_EQ(popup, 59) << "the popup comes one second after the last release";
    EXPECT_EQ(g.playCount("cheer.mp3"), 1);
    g.advance(1.0);
    pw_bot::screenshot(g, shotName(c, "complete"));
    std::printf("[ bot      ] level %d at %dx%d: %d drags, %d refused\n", c.level, c.screen.w, c.screen.h, bot.drops,
                bot.refused);
    // at most every wrong place once per picture
    EXPECT_LE(bot.refused, total * (int(bot.places().size()) - 1));
}

std::vector<Case> cases() {
    std::vector<Case> out;
    for (int level : {2, 11, 12})
        for (Shape s : {Shape{1136, 640}, Shape{2340, 1080}, Shape{2048, 1536}}) out.push_back({level, s});
    return out;
}

INSTANTIATE_TEST_SUITE_P(Levels, SortingBot, ::testing::ValuesIn(cases()), [](const ::testing::TestParamInfo<Case>& info) {
    return "level" + std::to_string(info.param.level) + "_" + std::to_string(info.param.screen.w) + "x" +
           std::to_string(info.param.screen.h);
});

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
    EXPECT_FALSE(pw_bot::hintShown(g)) << "stage " << stage;
    EXPECT_EQ(bot.play(3), 3);
    EXPECT_EQ(Level_Seven_Count, stage);
    return st;
}

TEST(LevelSevenBot, ThreeStagesThenTheEndAndAReplayOfThreeNewStagesWithoutTheHint) {
    for (Shape screen : {Shape{1136, 640}, Shape{2340, 1080}, Shape{2048, 1536}}) {
        SCOPED_TRACE(std::to_string(screen.w) + "x" + std::to_string(screen.h));
        Case c{7, screen};
        GameDriver g(screen.w, screen.h);
        Level_Seven_Count = 0;
        Is_Level_Seven = false;
        Director::getInstance().replaceScene(createLevelScene(7));
        g.step();
        ChildBot bot(g, 7);
        ASSERT_TRUE(pw_bot::hintShown(g)) << "the first stage opens with its hint";
        pw_bot::closeHint(g);
        pw_bot::screenshot(g, shotName(c, "start"));

        std::vector<Stage> seen;
        for (int stage = 1; stage <= 2; ++stage) {
            Scene* before = g.scene();
            seen.push_back(playStage(g, bot, stage));
            if (stage == 1) pw_bot::screenshot(g, shotName(c, "half"));
            EXPECT_EQ(g.storeInt("Is_Level_Open_8"), 0) << "only the third stage unlocks level 8";
            // the bot looked 0.6 s after its last release: the stage stays one second in all
            g.advance(0.35);
            EXPECT_EQ(g.scene(), before) << "the stage stays a second";
            g.advance(0.1);
            EXPECT_NE(g.scene(), before) << "the next stage follows, without a fade";
            EXPECT_FALSE(pw_bot::hintShown(g));
            EXPECT_NE(lookAtStage(g).object, seen.back().object) << "a new object";
            g.advance(1.0);  // the start-up gate of the new stage
        }
        seen.push_back(lookAtStage(g));
        EXPECT_EQ(bot.play(3), 3);
        EXPECT_EQ(g.storeInt("Is_Level_Open_8"), 1);
        EXPECT_EQ(Level_Seven_Count, 3);
        EXPECT_GT(framesToPopup(g), 0) << "the popup follows the last stage";
        pw_bot::screenshot(g, shotName(c, "complete"));

        // Replay: three new stages, no hint; the count starts again at the press.
        Sprite* replay = g.spriteWithFile("Level_Complated_Btn_3.png");
        ASSERT_NE(replay, nullptr);
        g.tapWorld(GameDriver::worldCenter(replay));
        EXPECT_EQ(Level_Seven_Count, 0) << "the count is reset at the press";
        g.advance(0.5 + 0.25 + 0.05);
        ASSERT_NE(g.findLayer<Level_Seven>(), nullptr);
        EXPECT_FALSE(pw_bot::hintShown(g)) << "the replay opens without the hint";
        g.advance(1.0);  // the start-up gate
        for (int stage = 1; stage <= 3; ++stage) {
            EXPECT_FALSE(pw_bot::hintShown(g));
            EXPECT_EQ(bot.play(3), 3);
            EXPECT_EQ(Level_Seven_Count, stage);
            if (stage < 3) g.advance(1.05 + 1.0);
        }
        EXPECT_GT(framesToPopup(g), 0);
    }
}

}  // namespace
