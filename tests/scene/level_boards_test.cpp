// Levels 8 to 10 on real GL: the line and the band refuse a picture that touches them with a
// visible pixel; then the first board of the picture's category that it touches takes it.
#include <gtest/gtest.h>

#include <string>

#include "engine/base/types.h"
#include "levels/level_base.h"
#include "tests/scene/level_field_support.h"

using namespace twig;
using namespace pw_field_test;

namespace {

// Visible pixels the dragged picture of `item` would share with a piece if let go at the finger.
int shared(Level_Base* level, const std::string& piece, const Alpha& drag) {
    return overlap(Alpha::of(level->piece(piece)), drag, 0).both;
}

// Level 8: items 1 to 8 (day) belong on the right board, 9 to 16 (night) on the left.
constexpr int kDay = 1, kNight = 9;

TEST(BoardDrops, EachBoardTakesItsOwnAndRefusesTheOther) {
    GameDriver g;
    Level_Base* level = readyLevel(g, 8);
    ASSERT_NE(level, nullptr);
    EXPECT_TRUE(drop(g, level, kDay, {850, 300}));
    EXPECT_EQ(level->Placed_Item->getPosition(), Vec2(850, 360)) << "stays where let go";
    EXPECT_TRUE(drop(g, level, kNight, {300, 300}));
    EXPECT_FALSE(drop(g, level, kDay + 1, {300, 300})) << "a day picture on the night board";
    EXPECT_FALSE(drop(g, level, kNight + 1, {850, 300})) << "a night picture on the day board";
    EXPECT_FALSE(drop(g, level, kDay + 2, {50, 300})) << "beside the boards, touching nothing";
    EXPECT_EQ(level->Placed_Count, 2);
}

// A day picture over the day board and the line: the line refuses it. A day picture over the day
// board and the band below: the band refuses it.
TEST(BoardDrops, TheLineAndTheBandRefuseEvenOverTheRightBoard) {
    GameDriver g;
    Level_Base* level = readyLevel(g, 8);
    ASSERT_NE(level, nullptr);
    auto onLine = findFinger(level, kDay, Rect(560, 200, 120, 300), 4, [&](const Alpha& a, Vec2) {
        return shared(level, "line", a) > 0 && shared(level, "board_right", a) > 2000;
    });
    ASSERT_TRUE(onLine.has_value());
    EXPECT_FALSE(drop(g, level, kDay, *onLine)) << onLine->x << "," << onLine->y;

    auto onBand = findFinger(level, kDay, Rect(700, 40, 300, 150), 4, [&](const Alpha& a, Vec2) {
        return shared(level, "band", a) > 0 && shared(level, "board_right", a) > 0 &&
               shared(level, "line", a) == 0;
    });
    ASSERT_TRUE(onBand.has_value());
    EXPECT_FALSE(drop(g, level, kDay, *onBand)) << onBand->x << "," << onBand->y;

    // Released over the panel, straight after picking it up.
    EXPECT_FALSE(drop(g, level, kDay, slotDesign(level, 0)));
    EXPECT_EQ(level->Placed_Count, 0);
}

// With the line taken away, a picture across the seam touches both boards: the left board is tested
// first and fails on the tag, the right board takes a day picture; the left takes a night one.
TEST(BoardDrops, APictureOnBothBoardsGoesToTheBoardOfItsCategory) {
    GameDriver g;
    Level_Base* level = readyLevel(g, 8);
    ASSERT_NE(level, nullptr);
    level->piece("line")->setPosition(Level_Base::parkPosition());
    float seam =
        (level->content().piece("board_left")->pos.x + level->content().piece("board_right")->pos.x) / 2;
    for (int item : {kDay, kNight}) {
        auto across = findFinger(level, item, Rect(seam - 4, 300, 8, 1), 1, [&](const Alpha& a, Vec2) {
            return shared(level, "board_left", a) > 500 && shared(level, "board_right", a) > 500;
        });
        ASSERT_TRUE(across.has_value());
        ASSERT_TRUE(drop(g, level, item, *across)) << item;
        EXPECT_EQ(level->Placed_Item->getPosition(), Vec2(across->x, across->y + 60));
    }
    EXPECT_EQ(level->Placed_Count, 2);
}

// Two good drops straight after each other are both taken: a good drop closes no gate.
TEST(BoardDrops, TwoQuickGoodDropsAreBothTaken) {
    GameDriver g;
    Level_Base* level = readyLevel(g, 10);
    ASSERT_NE(level, nullptr);
    pw_level_test::arrange(level, 0, 1);   // apple: fruit, left board
    pw_level_test::arrange(level, 1, 16);  // carrot: vegetable, right board
    g.dragDesign(slotDesign(level, 0), {300, 300}, 2);
    g.dragDesign(slotDesign(level, 1), {850, 300}, 2);
    EXPECT_EQ(level->Placed_Count, 2);
}

TEST(BoardLevels, LevelNineShowsLevelEightsPanel) {
    GameDriver g;
    Level_Base* level = readyLevel(g, 9);
    ASSERT_NE(level, nullptr);
    ASSERT_NE(level->Panel, nullptr);
    EXPECT_EQ(level->Panel->getFileName(), "Level_8_Panel.png");
    EXPECT_TRUE(GameDriver::isShown(level->Panel));
}

}  // namespace
