// Levels 3 to 6 on real GL: a picture is judged by its visible pixels against the forbidden strip,
// then by the finger against the target strips; a good one stays exactly where it was let go.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/base/types.h"
#include "levels/level_base.h"
#include "tests/scene/level_field_support.h"
#include "tests/support/content_override.h"
#include "tests/support/files.h"

using namespace twig;
using namespace pw_field_test;

namespace {

struct DropCase {
    const char* what;
    int level, item;
    Vec2 finger;
    bool taken;
};

void PrintTo(const DropCase& c, std::ostream* os) { *os << c.what; }

class StripDrops : public ::testing::TestWithParam<DropCase> {};

TEST_P(StripDrops, AreJudgedAsTheLevelSays) {
    const DropCase& c = GetParam();
    GameDriver g;
    Level_Base* level = readyLevel(g, c.level);
    ASSERT_NE(level, nullptr);
    ASSERT_EQ(drop(g, level, c.item, c.finger), c.taken) << c.what;
    if (!c.taken) return;
    ASSERT_NE(level->Placed_Item, nullptr);
    EXPECT_EQ(level->Placed_Item->getPosition(), Vec2(c.finger.x, c.finger.y + 60)) << "stays where let go";
    EXPECT_EQ(level->Placed_Item->getFileName(),
              "Level_" + std::to_string(c.level) + "_Main_Item_" + std::to_string(c.item) + ".png");
    EXPECT_TRUE(GameDriver::isShown(level->Placed_Item));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StripDrops,
    ::testing::Values(
        DropCase{"L3 a bird high in the sky", 3, 1, {400, 420}, true},
        DropCase{"L3 a bird in the water", 3, 1, {400, 40}, false},
        DropCase{"L3 a fish in the water", 3, 7, {300, 40}, true},
        DropCase{"L3 a fish in the sky", 3, 7, {300, 420}, false},
        DropCase{"L3 a fish lying on the land", 3, 7, {300, 215}, false},
        DropCase{"L3 finger at x = 972", 3, 2, {972, 420}, true},
        DropCase{"L3 finger at x = 973", 3, 2, {973, 420}, false},
        DropCase{"L3 over the panel", 3, 2, {1056, 420}, false},
        DropCase{"L4 an owl in the tree tops", 4, 9, {500, 470}, true},
        DropCase{"L4 an owl on the grass", 4, 9, {500, 100}, false},
        DropCase{"L4 a snail on the grass", 4, 1, {500, 100}, true},
        DropCase{"L4 a snail sitting on the fence", 4, 1, {500, 320}, false},
        DropCase{"L5 a snowman on the snow", 5, 1, {300, 460}, true},
        DropCase{"L5 a snowman on the beach", 5, 1, {300, 120}, false},
        DropCase{"L5 a crab on the beach", 5, 9, {300, 120}, true},
        DropCase{"L5 a crab on the road", 5, 9, {300, 333}, false},
        DropCase{"L6 garden at finger y 320", 6, 1, {400, 320}, true},
        DropCase{"L6 garden at finger y 319", 6, 1, {400, 319}, false},
        DropCase{"L6 soil at finger y 255", 6, 10, {400, 255}, true},
        DropCase{"L6 soil at finger y 256", 6, 10, {400, 256}, false},
        // the finger rectangle meets both strips; the garden is tried first and fails on the tag
        DropCase{"L6 soil where both strip boxes meet", 6, 12, {400, 250}, true},
        DropCase{"L6 a sunflower in the sky", 6, 1, {400, 530}, false}),
    [](const ::testing::TestParamInfo<DropCase>& info) { return "case" + std::to_string(info.index); });

// The finger rectangle of the last case really meets both strips' boxes, and the garden would take
// a garden picture there but for its height limit.
TEST(StripDrops, BothStripsMeetTheFingerInTheLastCase) {
    GameDriver g;
    Level_Base* level = readyLevel(g, 6);
    ASSERT_NE(level, nullptr);
    Rect finger(400 - 20, 250 + 60, 40, 30);
    EXPECT_TRUE(level->piece("strip_1")->getBoundingBox().intersectsRect(finger));
    EXPECT_TRUE(level->piece("strip_2")->getBoundingBox().intersectsRect(finger));
}

// Level 3's land on its pixels: the finger well inside the sky, the picture's visible corner on the
// grass: refused. The picture's clear margin over the grass, its visible pixels off it: taken.
TEST(StripPixels, AVisibleCornerOnTheLandIsRefusedAClearMarginIsNot) {
    GameDriver g;
    Level_Base* level = readyLevel(g, 3);
    ASSERT_NE(level, nullptr);
    Sprite* land = level->piece("forbidden");
    Alpha landAlpha = Alpha::of(land);
    Rect sky = level->piece("strip_1")->getBoundingBox();
    Rect scan(60, 200, 880, 220);
    const int helicopter = 4;  // wide and flat: clear rows above and below it in its square

    auto corner = findFinger(level, helicopter, scan, 3, [&](const Alpha& a, Vec2 f) {
        Overlap o = overlap(landAlpha, a, 200);
        return o.both > 0 && o.both <= 40 && f.y + 60 > sky.getMinY() + 60;
    });
    ASSERT_TRUE(corner.has_value()) << "the land has a place where only a corner touches";
    EXPECT_FALSE(drop(g, level, helicopter, *corner)) << "corner at " << corner->x << "," << corner->y;

    auto margin = findFinger(level, helicopter, scan, 3, [&](const Alpha& a, Vec2) {
        Overlap o = overlap(landAlpha, a, 0);
        return o.both == 0 && o.aInBox > 40;
    });
    ASSERT_TRUE(margin.has_value()) << "the land has a place under the clear margin only";
    EXPECT_TRUE(drop(g, level, helicopter, *margin)) << "margin at " << margin->x << "," << margin->y;
}

// Level 3 (12 pictures) played to its end by quick drops: placed pictures carry 1, 2, 3 ... in the
// order they were placed; drops 1 to 7 bring a new picture into the freed slot, later ones leave it
// empty; no touch is lost after a good drop; the key is written at the last drop and the popup
// follows one second later.
TEST(StripLevel, QuickDropsFillTheFieldAndTheLastUnlocksAtOnce) {
    GameDriver g;
    Level_Base* level = readyLevel(g, 3);
    ASSERT_NE(level, nullptr);
    std::vector<Sprite*> placed;
    for (int k = 1; k <= 12; ++k) {
        // the picture in the highest slot that still shows one
        int index = -1, slot = -1;
        for (int s = 0; s < 5 && index < 0; ++s)
            if ((index = pictureAt(level, s)) >= 0) slot = s;
        ASSERT_GE(index, 0) << "drop " << k;
        int item = level->Item_Order[size_t(index)];
        bool sky = level->categoryTag(item) == 10;
        Vec2 finger(80.0f + 70 * (k % 12), sky ? 400 + 30 * (k % 3) : 30 + 20 * (k % 3));
        int before = level->Placed_Count;
        g.dragDesign(slotDesign(level, slot), finger, 2);
        ASSERT_EQ(level->Placed_Count, before + 1) << "drop " << k << " item " << item;
        placed.push_back(level->Placed_Item);
        EXPECT_EQ(placed.back()->getTag(), k);
        bool refilled = pictureAt(level, slot) >= 0;
        EXPECT_EQ(refilled, k <= 7) << "drop " << k;
        if (k == 12) {
            EXPECT_EQ(g.storeInt("Is_Level_Open_4"), 1) << "unlocked at the last drop";
            int frames = pw_level_test::framesUntil(
                g, [&] { return level->Complete_Layer != nullptr; }, 120);
            EXPECT_EQ(frames, 59) << "the popup shows one second after the release frame";
        }
    }
    for (size_t i = 0; i < placed.size(); ++i) EXPECT_TRUE(GameDriver::isShown(placed[i])) << i;
}

// Leaving during the last second keeps the next level open.
TEST(StripLevel, LeavingBeforeThePopupKeepsTheNextLevelUnlocked) {
    GameDriver g;
    Level_Base* level = readyLevel(g, 5);
    ASSERT_NE(level, nullptr);
    for (int k = 0; k < level->Item_Count; ++k) {
        int index = -1, slot = -1;
        for (int s = 0; s < 5 && index < 0; ++s)
            if ((index = pictureAt(level, s)) >= 0) slot = s;
        ASSERT_GE(index, 0);
        bool cold = level->categoryTag(level->Item_Order[size_t(index)]) == 10;
        g.dragDesign(slotDesign(level, slot), Vec2(100.0f + 60 * k, cold ? 450 : 120), 2);
    }
    ASSERT_EQ(level->Placed_Count, level->Item_Count);
    g.pressBack();
    g.advance(1.5);
    EXPECT_EQ(g.findLayer<Level_Base>(), nullptr) << "the level is gone";
    EXPECT_EQ(g.storeInt("Is_Level_Open_6"), 1);
}

// A content file whose rules name a refusing piece the field lacks opens no level.
TEST(StripLevel, RulesNamingAMissingPieceKeepTheLevelShut) {
    GameDriver g;
    pw_test::ResourceOverride files;
    std::string text = pw_test::readFile(PW_TEST_RESOURCES "/level_4.json");
    const std::string refuse = "\"refuse\": [\"forbidden\"]";
    size_t at = text.find(refuse);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, refuse.size(), "\"refuse\": [\"fence\"]");
    files.write("level_4.json", text);
    EXPECT_EQ(createLevelScene(4), nullptr);
    EXPECT_TRUE(
        g.logContains("level_4.json: rules.refuse names no piece \"fence\"; the level does not open"));
}

}  // namespace
