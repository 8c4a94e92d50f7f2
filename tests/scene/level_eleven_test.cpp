// Level 11: one picture at a time with its name under it; two-of parts into the right box, one-of
// parts into the left box, each landing at one point of its box at 0.7 of its size.
#include "levels/level_eleven.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/scene/label.h"
#include "engine/scene/sprite.h"
#include "tests/scene/level_field_support.h"

using namespace twig;
using pw_field_test::readyLevel;
using pw_test::GameDriver;

namespace {

const Vec2 kShow{588, 443};
const Vec2 kLeftBox{332, 111}, kRightBox{828, 111};

// Lets the picture on show go centred on `at` (design points).
void dragShownTo(GameDriver& g, Vec2 at) { g.dragDesign(kShow, {at.x, at.y - 60}); }

int praises(GameDriver& g) {
    int n = 0;
    for (int k = 1; k <= 12; ++k) n += g.playCount("Appri_Sound_" + std::to_string(k) + ".mp3");
    return n;
}

TEST(LevelEleven, EachPartIsRefusedByTheWrongBoxAndLandsInItsOwnWithTheNextNameAfter) {
    GameDriver g;
    auto* level = static_cast<Level_Eleven*>(readyLevel(g, 11));
    ASSERT_NE(level, nullptr);
    g.advance(0.7);  // the first picture and its name have popped in
    EXPECT_EQ(level->Name_Label->getString(), level->Part_Names[size_t(level->shownItem())]);
    Rgb8 ink = level->Name_Label->getTextColor();
    EXPECT_EQ(ink.r, 109);
    EXPECT_EQ(ink.g, 38);
    EXPECT_EQ(ink.b, 19);
    for (int k = 1; k <= 15; ++k) {
        int item = level->shownItem();
        bool two = item <= 8;
        SCOPED_TRACE(level->Part_Names[size_t(item)]);
        ASSERT_FLOAT_EQ(level->Show_Item[size_t(item)]->getScale(), 1.0f);

        dragShownTo(g, two ? kLeftBox : kRightBox);
        g.advance(0.4);
        EXPECT_EQ(level->Placed_Count, k - 1) << "the wrong box refuses it";
        EXPECT_TRUE(level->Show_Item[size_t(item)]->isVisible()) << "and it shows again";

        dragShownTo(g, two ? kRightBox : kLeftBox);
        EXPECT_EQ(level->Placed_Count, k);
        Sprite* placed = level->Placed_Item;
        ASSERT_NE(placed, nullptr);
        EXPECT_EQ(placed->getFileName(), "Level_11_Main_Item_" + std::to_string(item) + ".png");
        EXPECT_EQ(placed->getPosition(), two ? Vec2(833, 107) : Vec2(333, 107));
        EXPECT_FLOAT_EQ(placed->getScale(), 0.7f);
        EXPECT_EQ(placed->getTag(), k);

        // the next picture waits at scale 0 for half a second: touching its spot picks nothing
        if (k < 15) {
            int next = level->shownItem();
            EXPECT_NE(next, item);
            EXPECT_FLOAT_EQ(level->Show_Item[size_t(next)]->getScale(), 0.0f);
            g.tapDesign(kShow.x, kShow.y);
            EXPECT_EQ(level->Picked_Slot, 0) << "a picture at scale 0 cannot be picked";
            g.advance(1.0);
            EXPECT_EQ(level->Name_Label->getString(), level->Part_Names[size_t(next)]);
        }
    }
    // after the fifteenth: no new picture, no new name
    std::string last = level->Name_Label->getString();
    g.advance(1.2);
    EXPECT_EQ(level->Name_Label->getString(), last);
    int shown = 0;
    for (int k = 1; k <= 15; ++k)
        shown += level->Show_Item[size_t(k)]->getScale() > 0 && level->Show_Item[size_t(k)]->isVisible() &&
                 level->Show_Item[size_t(k)]->getPositionX() < 9000;
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(g.storeInt("Is_Level_Open_12"), 1);
}

TEST(LevelEleven, TwoGoodDropsCloserThanTheCooldownStartOnePraise) {
    GameDriver g;
    auto* level = static_cast<Level_Eleven*>(readyLevel(g, 11));
    ASSERT_NE(level, nullptr);
    g.advance(0.7);
    g.clearSounds();
    auto dropRight = [&] {
        int item = level->shownItem();
        dragShownTo(g, item <= 8 ? kRightBox : kLeftBox);
    };
    dropRight();
    EXPECT_EQ(praises(g), 1) << "every good drop praises at once";
    g.advance(1.05);  // the next picture is up 1 s after the drop
    dropRight();
    EXPECT_EQ(level->Placed_Count, 2);
    EXPECT_EQ(praises(g), 1) << "the second falls in the 2.1 s cooldown";
    g.advance(1.05);
    dropRight();
    EXPECT_EQ(praises(g), 2) << "the third comes after the cooldown";
}

}  // namespace
