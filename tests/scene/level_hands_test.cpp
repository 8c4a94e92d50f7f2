// The levels as a two-to-five-year-old plays them: extra fingers resting on the glass, a tap while
// the next picture pops in, drags to the very edge, a finger that lifts a little away from where
// it last moved, and sizes that must read as the size they are.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "app/base/globals.h"
#include "engine/scene/engine.h"
#include "engine/scene/sprite.h"
#include "levels/level_eleven.h"
#include "levels/level_seven.h"
#include "tests/scene/level_field_support.h"

using namespace twig;
using pw_field_test::Alpha;
using pw_field_test::overlap;
using pw_field_test::pictureAt;
using pw_test::GameDriver;

namespace {

// Opens level n with its hint closed and the gate open (level 7 at its first stage).
Level_Base* openLevel(GameDriver& g, int n) {
    Level_Seven_Count = 0;
    Is_Level_Seven = false;
    return pw_field_test::readyLevel(g, n);
}

Vec2 world(GameDriver& g, Vec2 design) { return g.designToWorld(design.x, design.y); }

// Where the first picture waits: the first slot, or the one spot of a level without a panel.
Vec2 waitingSpot(const Level_Base* level) {
    const LevelContent& c = level->content();
    if (!c.slots.empty()) return c.slots[0];
    return c.rulePoint("show_pos").value_or(Vec2());
}

Sprite* inHand(const Level_Base* level) {
    if (level->Picked_Slot == 0) return nullptr;
    if (auto* eleven = dynamic_cast<const Level_Eleven*>(level))
        return eleven->Main_Item[size_t(level->Picked_Slot)];
    return level->Main_Item[size_t(level->Picked_Slot - 1)];
}

// A node's box in world points.
Rect worldBox(const Node* n) {
    Rect b = n->getBoundingBox();
    Vec2 lo = n->getParent()->localToWorld(b.origin);
    Vec2 hi = n->getParent()->localToWorld(Vec2(b.getMaxX(), b.getMaxY()));
    return Rect(lo.x, lo.y, hi.x - lo.x, hi.y - lo.y);
}

// --- The finger that picked a picture owns it ---------------------------------------------------

constexpr intptr_t kA = 1, kB = 2;

enum class Other { LandsAndLifts, RestsFirstThenMovesAndLifts, IsTakenAway };

struct FingerCase {
    const char* what;
    Other other;
};

const FingerCase kFingerCases[] = {
    {"a second finger touches a place, moves and lifts", Other::LandsAndLifts},
    {"a finger resting before the pick moves and lifts", Other::RestsFirstThenMovesAndLifts},
    {"the system takes a second finger away", Other::IsTakenAway},
};

class EveryLevel : public ::testing::TestWithParam<int> {};

TEST_P(EveryLevel, OtherFingersNeitherMoveNorDropNorCancelThePictureInHand) {
    const int n = GetParam();
    for (const FingerCase& c : kFingerCases) {
        SCOPED_TRACE(c.what);
        GameDriver g;
        Level_Base* level = openLevel(g, n);
        ASSERT_NE(level, nullptr);
        const int placed = level->Placed_Count;
        // Finger B near the first place (the place it would be dropped on) and away from the spot.
        const Vec2 held(450, 330), held2(470, 300);
        const Vec2 otherAt(230, 200), otherTo(260, 160);

        if (c.other == Other::RestsFirstThenMovesAndLifts) {
            g.touchDownWorld(world(g, otherAt), kB);
            g.step();
        }
        g.touchDownWorld(world(g, waitingSpot(level)), kA);
        g.step();
        ASSERT_NE(level->Picked_Slot, 0) << "finger A picked the waiting picture";
        Sprite* drag = inHand(level);
        g.touchMoveWorld(world(g, held), kA);
        g.step();
        ASSERT_EQ(drag->getPosition(), Vec2(held.x, held.y + 60));

        if (c.other == Other::LandsAndLifts) {
            g.touchDownWorld(world(g, otherAt), kB);
            g.step();
        }
        if (c.other == Other::IsTakenAway) {
            g.touchDownWorld(world(g, otherAt), kB);
            g.step();
            g.touchCancelWorld(world(g, otherAt), kB);
        } else {
            g.touchMoveWorld(world(g, otherTo), kB);
            g.step();
            EXPECT_EQ(drag->getPosition(), Vec2(held.x, held.y + 60)) << "B's move leaves the picture";
            g.touchUpWorld(world(g, otherTo), kB);
        }
        g.step(3);
        EXPECT_NE(level->Picked_Slot, 0) << "the picture is still in A's hand";
        EXPECT_EQ(level->Placed_Count, placed) << "nothing was placed";
        EXPECT_EQ(drag->getNumberOfRunningActions(), 0) << "nothing flies";
        EXPECT_EQ(drag->getPosition(), Vec2(held.x, held.y + 60));

        g.touchMoveWorld(world(g, held2), kA);
        g.step();
        EXPECT_EQ(drag->getPosition(), Vec2(held2.x, held2.y + 60)) << "A still carries it";
        g.touchUpWorld(world(g, held2), kA);
        g.step();
        EXPECT_EQ(level->Picked_Slot, 0) << "A's lift lets it go";
    }
}

INSTANTIATE_TEST_SUITE_P(Hands, EveryLevel, ::testing::Range(1, 13),
                         [](const ::testing::TestParamInfo<int>& i) {
                             return "level" + std::to_string(i.param);
                         });

// --- Level 11: a refused drop during the pop-in --------------------------------------------------

constexpr Vec2 kLeftBox{332, 111}, kRightBox{828, 111};

TEST(LevelElevenPopIn, ARefusedDropAtEveryFrameOfTheGrowingLeavesThePictureFullSize) {
    GameDriver g;
    auto* level = static_cast<Level_Eleven*>(openLevel(g, 11));
    ASSERT_NE(level, nullptr);
    const Vec2 show = waitingSpot(level);
    int picked = 0;
    // A good drop starts the next pop-in: a 0.5 s wait and 0.5 s of growing, frames 30 to 60
    // after the lift; the tap comes `at` frames after it.
    for (int at = 26; at <= 64; ++at) {
        SCOPED_TRACE("tap " + std::to_string(at) + " frames after the good drop");
        if (level->Show_Index >= level->Item_Count - 1) {
            level = static_cast<Level_Eleven*>(openLevel(g, 11));
            ASSERT_NE(level, nullptr);
        }
        int item = level->shownItem();
        Vec2 box = item <= 8 ? kRightBox : kLeftBox;
        int placed = level->Placed_Count;
        g.dragDesign(show, {box.x, box.y - 60});
        ASSERT_EQ(level->Placed_Count, placed + 1) << "the good drop";
        g.step(at - 1);

        Sprite* next = level->Show_Item[size_t(level->shownItem())];
        g.touchDownWorld(world(g, show));
        g.step();
        if (level->Picked_Slot != 0) {
            ++picked;
            g.touchMoveWorld(world(g, {160, 440}));
            g.step();
            g.touchUpWorld(world(g, {160, 440}));
        } else {
            g.touchUpWorld(world(g, show));
        }
        g.advance(1.1);
        EXPECT_EQ(level->Placed_Count, placed + 1) << "the lift far from both boxes is refused";
        EXPECT_TRUE(next->isVisible());
        EXPECT_NEAR(next->getScale(), 1.0f, 1e-4f) << "the picture on show is full size again";
    }
    EXPECT_GE(picked, 28) << "the picture could be picked while it grew";
}

// --- Drags to the very edge of the screen ---------------------------------------------------------

struct EdgeScreen {
    int w, h;
};

class FieldLevelEdges : public ::testing::TestWithParam<std::tuple<int, EdgeScreen>> {};

TEST_P(FieldLevelEdges, APlacedPictureStaysWhollyOnTheScreen) {
    const int n = std::get<0>(GetParam());
    const EdgeScreen screen = std::get<1>(GetParam());
    GameDriver g(screen.w, screen.h);
    Level_Base* level = openLevel(g, n);
    ASSERT_NE(level, nullptr);
    const Size visible = Engine::getInstance().getVisibleSize();
    struct Edge {
        const char* name;
        Vec2 finger;  // world points
    };
    const Edge edges[] = {{"top", {visible.width * 0.4f, visible.height - 1}},
                          {"bottom", {visible.width * 0.4f, 1}},
                          {"left", {1, visible.height * 0.55f}},
                          {"right", {visible.width - 1, visible.height * 0.55f}},
                          {"top left corner", {1, visible.height - 1}}};
    const LevelContent& c = level->content();
    int kept = 0;
    for (const Edge& e : edges)
        for (const LevelCategory& cat : c.categories) {
            SCOPED_TRACE(std::string(e.name) + ", item " + std::to_string(cat.first));
            level->swapIntoSlot(pictureAt(level, 0), cat.first);
            int placed = level->Placed_Count;
            g.dragWorld(world(g, c.slots[0]), e.finger);
            if (level->Placed_Count == placed + 1) {
                ++kept;
                Rect box = worldBox(level->Placed_Item);
                EXPECT_GE(box.getMinX(), -0.01f);
                EXPECT_GE(box.getMinY(), -0.01f);
                EXPECT_LE(box.getMaxX(), visible.width + 0.01f);
                EXPECT_LE(box.getMaxY(), visible.height + 0.01f);
            }
            g.advance(0.4);
        }
    std::printf("[ edges    ] level %d at %dx%d: %d of %zu edge drops kept\n", n, screen.w, screen.h, kept,
                std::size(edges) * c.categories.size());
}

INSTANTIATE_TEST_SUITE_P(Hands, FieldLevelEdges,
                         ::testing::Combine(::testing::Values(3, 4, 5, 6, 8, 9, 10),
                                            ::testing::Values(EdgeScreen{2340, 1080},
                                                              EdgeScreen{2048, 1536})),
                         [](const ::testing::TestParamInfo<std::tuple<int, EdgeScreen>>& i) {
                             EdgeScreen s = std::get<1>(i.param);
                             return "level" + std::to_string(std::get<0>(i.param)) + "_" +
                                    std::to_string(s.w) + "x" + std::to_string(s.h);
                         });

// --- A lift a few points from the last move ------------------------------------------------------

// Drags from the first slot with the last move at `last` and the lift at `lift` (design).
void dragLiftingAway(GameDriver& g, Level_Base* level, Vec2 last, Vec2 lift) {
    Vec2 from = level->content().slots[0];
    g.touchDownWorld(world(g, from));
    g.step();
    for (int i = 1; i <= 6; ++i) {
        g.touchMoveWorld(world(g, from + (last - from) * (float(i) / 6)));
        g.step();
    }
    g.touchUpWorld(world(g, lift));
    g.step();
}

struct LiftCase {
    int level, item;
    const char* what;
};

class LiftAway : public ::testing::TestWithParam<LiftCase> {};

TEST_P(LiftAway, ThePictureIsJudgedWhereTheFingerLifts) {
    const LiftCase c = GetParam();
    SCOPED_TRACE(c.what);
    GameDriver g;
    Level_Base* level = openLevel(g, c.level);
    ASSERT_NE(level, nullptr);
    std::vector<Sprite*> refusing;
    for (const std::string& name : level->content().ruleStrings("refuse"))
        refusing.push_back(level->piece(name));
    ASSERT_FALSE(refusing.empty());
    std::vector<Alpha> refusingAlpha;
    for (Sprite* r : refusing) refusingAlpha.push_back(Alpha::of(r));
    // Clear: not one visible pixel on a refusing piece; touching: clearly on it (faint edges
    // are not counted by the game).
    auto onRefusing = [&](const Alpha& a, int min) {
        for (const Alpha& r : refusingAlpha)
            if (overlap(r, a, min).both > (min ? 4 : 0)) return true;
        return false;
    };
    // A finger point whose picture is clear of every refusing piece while a few points away it
    // touches one, over the place of the item's category.
    int tag = level->categoryTag(c.item);
    Sprite* place = nullptr;
    for (const auto& bin : level->Bins)
        if (bin.tag == tag) place = static_cast<Sprite*>(bin.area);
    ASSERT_NE(place, nullptr);
    // Finger points: the picture rides 60 points above the finger.
    Rect box = place->getBoundingBox();
    float x0 = std::max(box.getMinX(), 60.0f), x1 = std::min(box.getMaxX(), 900.0f);
    // A picture over the edge of its place may still be taken: a picture's height beyond it too.
    float y0 = std::max(box.getMinY() - 160, 0.0f), y1 = std::min(box.getMaxY() + 40, 520.0f);
    Rect scan(x0, y0, x1 - x0, y1 - y0);
    std::vector<std::pair<Vec2, Vec2>> tried;
    Vec2 away;
    for (int attempt = 0; attempt < 4; ++attempt) {
        std::optional<Vec2> clear =
            pw_field_test::findFinger(level, c.item, scan, 8, [&](const Alpha& a, Vec2 f) {
                for (auto& t : tried)
                    if (t.first.distance(f) < 30) return false;
                // The middle of the picture over its place.
                if (!box.intersectsRect(Rect(f.x - 20, f.y + 60, 40, 30))) return false;
                if (onRefusing(a, 0)) return false;
                for (float step : {4.0f, 8.0f, 12.0f, 16.0f})
                    for (Vec2 d : {Vec2(0, step), Vec2(0, -step), Vec2(step, 0), Vec2(-step, 0)}) {
                        Alpha moved = a;
                        moved.left += d.x, moved.top += d.y;
                        if (onRefusing(moved, 200)) {
                            away = f + d;
                            return true;
                        }
                    }
                return false;
            });
        ASSERT_TRUE(clear) << "a clear point beside a refusing piece, attempt " << attempt;
        tried.push_back({*clear, away});
        // Only a point that takes the picture on an ordinary drop makes a case.
        if (pw_field_test::drop(g, level, c.item, *clear)) break;
        tried.back().first = Vec2(-1000, -1000);
    }
    ASSERT_GT(tried.back().first.x, 0) << "an ordinary drop beside the refusing piece is kept";
    const Vec2 clear = tried.back().first;
    // The same picture again, in a level where it still waits.
    level = openLevel(g, c.level);
    ASSERT_NE(level, nullptr);

    level->swapIntoSlot(pictureAt(level, 0), c.item);
    int placed = level->Placed_Count;
    dragLiftingAway(g, level, clear, away);
    EXPECT_EQ(level->Placed_Count, placed) << "lifted where it touches the refusing piece: refused";
    g.advance(0.4);

    level->swapIntoSlot(pictureAt(level, 0), c.item);
    placed = level->Placed_Count;
    dragLiftingAway(g, level, away, clear);
    ASSERT_EQ(level->Placed_Count, placed + 1) << "lifted where it is clear: kept";
    EXPECT_EQ(level->Placed_Item->getPosition(), Vec2(clear.x, clear.y + 60)) << "placed where it was let go";
}

INSTANTIATE_TEST_SUITE_P(Hands, LiftAway,
                         ::testing::Values(LiftCase{3, 11, "a dolphin beside the land"},
                                           LiftCase{3, 1, "a bird above the land"},
                                           LiftCase{8, 1, "a sun beside the pole"},
                                           LiftCase{6, 4, "a thing of the garden below the sky"},
                                           LiftCase{9, 15, "a wild animal beside the line"}),
                         [](const ::testing::TestParamInfo<LiftCase>& i) {
                             return "level" + std::to_string(i.param.level) + "_item" +
                                    std::to_string(i.param.item);
                         });

// --- Level 7: a size reads as that size -----------------------------------------------------------

TEST(LevelSevenSizes, ThePictureInHandGoesOnTheBoardWhosePictureIsTheSameSize) {
    GameDriver g;
    auto* level = static_cast<Level_Seven*>(openLevel(g, 7));
    ASSERT_NE(level, nullptr);
    for (int stage = 1; stage <= Level_Seven::kStages; ++stage) {
        SCOPED_TRACE("stage " + std::to_string(stage));
        level = g.findLayer<Level_Seven>();
        ASSERT_NE(level, nullptr);
        for (int m = 0; m < 3; ++m) {
            g.touchDownWorld(GameDriver::worldCenter(level->Panel_Item[size_t(m)]));
            g.step();
            Sprite* drag = inHand(level);
            ASSERT_NE(drag, nullptr);
            float inHandSide = worldBox(drag).size.height;
            // The board whose picture the child sees as the same size.
            int nearest = 0;
            for (int b = 1; b < 3; ++b)
                if (std::abs(worldBox(level->Board_Item[b]).size.height - inHandSide) <
                    std::abs(worldBox(level->Board_Item[nearest]).size.height - inHandSide))
                    nearest = b;
            float boardSide = worldBox(level->Board_Item[nearest]).size.height;
            EXPECT_NEAR(inHandSide / boardSide, 1.0f, 0.05f) << "the same size in hand as on its board";
            Vec2 to = GameDriver::worldCenter(level->Board_Item[nearest]);
            g.touchMoveWorld({to.x, to.y - 60});
            g.step();
            int placed = level->Placed_Count;
            g.touchUpWorld({to.x, to.y - 60});
            g.step();
            EXPECT_EQ(level->Placed_Count, placed + 1) << "the board of the same size takes it";
            g.advance(0.6);
        }
        g.advance(2.2);  // the next stage and its start-up
    }
    EXPECT_EQ(g.storeInt("Is_Level_Open_8"), 1);
}

}  // namespace
