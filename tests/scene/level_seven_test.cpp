// Level 7: each panel picture belongs on the board of its own size, judged by a half-size drop
// area in the middle of the board; every good drop praises, under the praise cooldown.
#include "levels/level_seven.h"

#include <gtest/gtest.h>

#include <string>

#include "app/base/globals.h"
#include "engine/scene/sprite.h"
#include "tests/scene/level_field_support.h"

using namespace twig;
using pw_field_test::readyLevel;
using pw_test::GameDriver;

namespace {

Level_Seven* readyStage(GameDriver& g) {
    Level_Seven_Count = 0;
    Is_Level_Seven = false;
    return static_cast<Level_Seven*>(readyLevel(g, 7));
}

// Index m of the panel picture of a size rank, and the board showing that rank.
int pictureOfRank(Level_Seven* level, int rank) {
    for (int m = 0; m < 3; ++m)
        if (level->rankOf(m) == rank) return m;
    return -1;
}

// Lets panel picture m go centred `offset` from the middle of board b; returns whether it stayed.
bool dropOn(GameDriver& g, Level_Seven* level, int m, int b, Vec2 offset) {
    int placed = level->Placed_Count;
    Vec2 from = level->Panel_Item[size_t(m)]->getPosition();
    Vec2 to = level->Board[b]->getPosition() + offset;
    g.dragDesign(from, {to.x, to.y - 60});
    bool taken = level->Placed_Count == placed + 1;
    g.advance(taken ? 0.55 : 0.4);
    return taken;
}

struct Case {
    const char* what;
    int pictureRank, boardRank;
    Vec2 offset;
    bool taken;
};

TEST(LevelSeven, OnlyTheBoardOfItsOwnSizeTakesAPictureAndOnlyInItsMiddle) {
    GameDriver g;
    Level_Seven* level = readyStage(g);
    ASSERT_NE(level, nullptr);
    const Case cases[] = {
        {"the small picture on the big board", 3, 1, {0, 0}, false},
        {"the big picture on the small board", 1, 3, {0, 0}, false},
        {"the big picture touching the big one on its board but not the drop area", 1, 1, {140, 0}, false},
        {"the big picture on the big board", 1, 1, {0, 0}, true},
        {"the small picture at the edge of the drop area of the small board", 3, 3, {90, 0}, true},
        {"the middle picture on the middle board", 2, 2, {0, 20}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int m = pictureOfRank(level, c.pictureRank), b = pictureOfRank(level, c.boardRank);
        Sprite* board = level->Board_Item[b];
        if (c.offset.x > 100) {
            Rect drag = level->Main_Item[size_t(m)]->getBoundingBox();
            drag.origin = board->getPosition() + c.offset - Vec2(drag.size.width / 2, drag.size.height / 2);
            ASSERT_TRUE(drag.intersectsRect(board->getBoundingBox()))
                << "the release touches the board's picture";
            ASSERT_FALSE(drag.intersectsRect(level->Drop_Area[b]->getBoundingBox()));
        }
        EXPECT_EQ(dropOn(g, level, m, b, c.offset), c.taken);
        if (c.taken) {
            EXPECT_GE(level->Panel_Item[size_t(m)]->getPositionX(), 9000) << "its slot empties at once";
        }
    }
    EXPECT_EQ(Level_Seven_Count, 1);
    EXPECT_EQ(g.storeInt("Is_Level_Open_8"), 0);
}

TEST(LevelSeven, EveryGoodDropPraisesHalfASecondLaterUnlessThePraiseBeforeIsUnder2Point1SecondsOld) {
    GameDriver g;
    Level_Seven* level = readyStage(g);
    ASSERT_NE(level, nullptr);
    auto praises = [&] {
        int n = 0;
        for (int k = 1; k <= 12; ++k) n += g.playCount("Appri_Sound_" + std::to_string(k) + ".mp3");
        return n;
    };
    g.clearSounds();
    auto good = [&](int rank) {
        int m = pictureOfRank(level, rank);
        return dropOn(g, level, m, m, {0, 0});
    };
    ASSERT_TRUE(good(1));
    EXPECT_EQ(praises(), 1);
    g.advance(1.6);  // 2.3 s after the first praise
    ASSERT_TRUE(good(2));
    EXPECT_EQ(praises(), 2) << "past the cooldown: praised";
    ASSERT_TRUE(good(3));
    EXPECT_EQ(praises(), 2) << "0.7 s after the one before: quiet";
}

}  // namespace
