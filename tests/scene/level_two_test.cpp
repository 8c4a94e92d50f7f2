// Level 2's drop rule: a picture counts only when it is let go over the drop area above the board
// of its shape, and then shows pinned on that board, the higher item number on top.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/scene/sprite.h"
#include "tests/scene/level_field_support.h"

using namespace twig;
using pw_field_test::drop;
using pw_field_test::readyLevel;
using pw_test::GameDriver;

namespace {

struct Release {
    const char* what;
    int item;
    Vec2 picture;  // where the picture is let go (design points); the finger is 60 below
    bool taken;
};

// The rows share one level and run in order. Items 1 and 7 are each refused first and taken in a
// later row, so a refused picture must still be there to drag again.
TEST(LevelTwo, OnlyTheDropAreaAboveTheBoardOfTheRightShapeTakesAPicture) {
    GameDriver g;
    Level_Base* level = readyLevel(g, 2);
    ASSERT_NE(level, nullptr);
    const Release cases[] = {
        {"a circle over its board, below the drop area", 1, {224, 240}, false},
        {"a circle on the lower left of its board", 2, {150, 265}, false},
        {"item 7 (a square) on drop area 1", 7, {216, 400}, false},
        {"item 13 (a triangle) on drop area 2", 13, {527, 400}, false},
        {"item 6 (a circle) on drop area 1", 6, {216, 400}, true},
        {"item 7 on drop area 2", 7, {527, 400}, true},
        {"item 18 on drop area 3", 18, {836, 400}, true},
        {"item 1 touching the edge of drop area 1", 1, {216 + 110, 400 + 20}, true},
    };
    for (const Release& r : cases) {
        SCOPED_TRACE(r.what);
        // Read afresh for each row, since pictures taken by earlier rows stay counted.
        int placed = level->Placed_Count;
        // The finger goes 60 below the picture: a picture let go at y 400 means a finger at y 340.
        EXPECT_EQ(drop(g, level, r.item, {r.picture.x, r.picture.y - 60}, 0.6), r.taken);
        EXPECT_EQ(level->Placed_Count, placed + (r.taken ? 1 : 0));
        Node* target = level->Target_Item[size_t(r.item)];
        EXPECT_EQ(target->isVisible(), r.taken) << "the pinned picture shows on its board";
        if (r.taken) {
            // Boards hold six items each, in number order: items 1 to 6 give board_1, 7 gives 6 /
            // 6 + 1 = 2, and 18 gives 17 / 6 + 1 = 3.
            EXPECT_EQ(target->getParent(), level->piece("board_" + std::to_string((r.item - 1) / 6 + 1)));
        }
    }
}

TEST(LevelTwo, PinnedPicturesOfABoardLieInItemOrderSoTheHigherNumberIsOnTop) {
    GameDriver g;
    Level_Base* level = readyLevel(g, 2);
    ASSERT_NE(level, nullptr);
    // drop the higher numbers first: the order on the board must not follow the drops
    for (int item : {5, 3, 1}) ASSERT_TRUE(drop(g, level, item, {216, 340}, 0.6));
    // All eighteen targets are checked, not just the three dropped, so the order must hold for
    // pictures not yet pinned too.
    for (int k = 1; k <= 3; ++k) {
        Node* board = level->piece("board_" + std::to_string(k));
        const auto& kids = board->getChildren();
        int last = -1;
        for (int n = 6 * (k - 1) + 1; n <= 6 * k; ++n) {
            Node* t = level->Target_Item[size_t(n)];
            // A target that is not on this board gives the list's size here, which the next check
            // catches.
            int at = int(std::find(kids.begin(), kids.end(), t) - kids.begin());
            ASSERT_LT(at, int(kids.size()));
            EXPECT_GT(at, last) << "item " << n << " lies above item " << n - 1;
            // A place in the child list settles who is on top only among equal z orders, so each
            // item is held to that of its board's first item (7 for board 2).
            EXPECT_EQ(t->getLocalZOrder(), level->Target_Item[size_t(6 * (k - 1) + 1)]->getLocalZOrder());
            last = at;
        }
    }
}

TEST(LevelTwo, AfterThirteenDropsEveryPictureHasComeAndEmptiedSlotsStayEmpty) {
    GameDriver g;
    Level_Base* level = readyLevel(g, 2);
    ASSERT_NE(level, nullptr);
    const Vec2 areas[3] = {{216, 400}, {527, 400}, {836, 400}};
    // A sprite parked at x 9000 or beyond does not count, even if it is still visible.
    auto shownInPanel = [&] {
        int n = 0;
        for (Sprite* s : level->Panel_Item) n += s->isVisible() && s->getPositionX() < 9000;
        return n;
    };
    for (int k = 1; k <= 18; ++k) {
        int slot = 0, index = -1;
        // The step to the next slot still runs after a find, so the picture's slot is slot - 1
        // below: one found in slot 0 leaves slot at 1. Five empty slots leave index at -1.
        for (; slot < 5 && index < 0; ++slot) index = pw_field_test::pictureAt(level, slot);
        ASSERT_GE(index, 0) << "a picture waits for drop " << k;
        int item = level->Item_Order[size_t(index)];
        Vec2 a = areas[(item - 1) / 6];
        g.dragDesign(pw_field_test::slotDesign(level, slot - 1), {a.x, a.y - 60});
        g.advance(0.6);
        ASSERT_EQ(level->Placed_Count, k);
        // Five pictures wait while there are enough left: 18 - 13 = 5 after drop 13, then 4 after
        // drop 14, down to 0.
        EXPECT_EQ(shownInPanel(), std::min(5, 18 - k)) << "after drop " << k;
        if (k == 13) {
            EXPECT_EQ(level->Next_Panel, 18) << "every picture has entered the panel";
        }
    }
    EXPECT_EQ(g.storeInt("Is_Level_Open_3"), 1);
}

}  // namespace
