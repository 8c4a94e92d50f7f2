// Level 12: seven slots along the top, and a good picture that lands exactly on its target in its
// box, food at three quarters of its size; a refused picture goes home shrinking to three quarters.
#include <gtest/gtest.h>

#include <string>

#include "engine/scene/sprite.h"
#include "tests/scene/level_field_support.h"

using namespace twig;
using pw_field_test::readyLevel;
using pw_test::GameDriver;

namespace {

// Indexed by (item - 1) / 10, so items 1 to 10 use the first entry, 11 to 20 the second, 21 to 30
// the third and 31 to 40 the fourth.
const Vec2 kBoxes[4] = {{181, 263}, {437, 104}, {973, 103}, {688, 261}};

struct Landing {
    int item;
    float scale;
};

TEST(LevelTwelve, SevenSlotsAtTheStartAndEachPictureLandsOnItsTargetAtItsScale) {
    GameDriver g;
    Level_Base* level = readyLevel(g, 12);
    ASSERT_NE(level, nullptr);
    for (int s = 0; s < 7; ++s) EXPECT_GE(pw_field_test::pictureAt(level, s), 0) << "slot " << s;
    EXPECT_EQ(level->Panel, nullptr) << "no panel strip";

    // Items 30 and 31 sit on either side of a box boundary: (30 - 1) / 10 is 2 and (31 - 1) / 10
    // is 3, and the expected scale changes from 0.75 to 1 between them.
    for (Landing l :
         {Landing{21, 0.75f}, Landing{30, 0.75f}, Landing{20, 1.0f}, Landing{31, 1.0f}, Landing{1, 1.0f}}) {
        SCOPED_TRACE("item " + std::to_string(l.item));
        level->swapIntoSlot(pw_field_test::pictureAt(level, 0), l.item);
        // The slot's index is read again after the swap, since the picture now in slot 0 need not
        // have the index it had before.
        Sprite* drag = level->Main_Item[size_t(pw_field_test::pictureAt(level, 0))];
        Vec2 box = kBoxes[(l.item - 1) / 10];
        g.dragDesign(pw_field_test::slotDesign(level, 0), {box.x, box.y - 60});
        // watch the flight to its last frame before it is parked
        Vec2 lastAt;
        float lastScale = 0;
        // An x of 9000 or more means parked. Position and scale are sampled before each step, so
        // when the loop ends they hold the last pose before parking; 40 frames bound the wait.
        for (int f = 0; f < 40 && drag->getPositionX() < 9000; ++f) {
            lastAt = drag->getPosition();
            lastScale = drag->getScale();
            g.step();
        }
        Node* target = level->Target_Item[size_t(l.item)];
        EXPECT_LT(lastAt.distance(target->getPosition()), 12.0f) << "it ends on its target";
        EXPECT_NEAR(lastScale, l.scale, 0.02f);
        EXPECT_FLOAT_EQ(target->getScale(), l.scale);
        EXPECT_TRUE(target->isVisible());
        g.advance(0.2);
    }
}

TEST(LevelTwelve, ARefusedPictureGoesHomeAtThreeQuartersAndTheSlotShowsItWhole) {
    GameDriver g;
    Level_Base* level = readyLevel(g, 12);
    ASSERT_NE(level, nullptr);
    // Item 5 belongs to kBoxes[0], as (5 - 1) / 10 is 0, so both points must be refused.
    for (Vec2 wrong : {kBoxes[1], Vec2{568, 420}}) {  // the clothes box, and the bare floor
        level->swapIntoSlot(pw_field_test::pictureAt(level, 0), 5);
        int index = pw_field_test::pictureAt(level, 0);
        Sprite* drag = level->Main_Item[size_t(index)];
        Sprite* slot = level->Panel_Item[size_t(index)];
        g.dragDesign(pw_field_test::slotDesign(level, 0), {wrong.x, wrong.y - 60});
        EXPECT_EQ(level->Placed_Count, 0);
        // Starting at 1 makes the 0.75 check fail if the picture is already parked and no frame
        // gets sampled.
        float lastScale = 1;
        for (int f = 0; f < 30 && drag->getPositionX() < 9000; ++f) {
            lastScale = drag->getScale();
            g.step();
        }
        EXPECT_NEAR(lastScale, 0.75f, 0.02f) << "it shrinks on the way home";
        EXPECT_GE(drag->getPositionX(), 9000) << "and is parked";
        EXPECT_TRUE(slot->isVisible());
        EXPECT_FLOAT_EQ(slot->getScale(), 1.0f) << "the slot picture is the whole one";
        g.advance(0.1);
    }
}

}  // namespace
