// Level 1's own rules: which basket takes which picture, where a placed picture sits, the panel
// refill to the last picture, and the completion.
#include "levels/level_one.h"

#include <gtest/gtest.h>

#include "app/base/globals.h"
#include "effects/helper_class.h"
#include "engine/particles/particle_system.h"
#include "tests/scene/level_support.h"

using namespace twig;
using namespace pw_level_test;

namespace {

// Where each placed picture sits in its basket (the basket back's own points), from the level's
// table: the expected values the content file must give.
constexpr Vec2 kTargets[25] = {
    {},        {78, 165},  {147, 171}, {195, 177}, {246, 173}, {69, 127},  {138, 130}, {194, 128}, {247, 135},
    {78, 169}, {68, 142},  {133, 180}, {133, 136}, {199, 173}, {187, 137}, {239, 179}, {237, 135}, {100, 177},
    {92, 112}, {243, 166}, {185, 161}, {84, 125},  {145, 148}, {206, 145}, {225, 128},
};

struct BasketCase {
    const char* name;
    int item;
    Vec2 releaseDesign;  // centre of the picture when it is let go
    int basket;          // 0..2 that takes it, -1 refused
};

class BasketRule : public ::testing::TestWithParam<BasketCase> {};

// Basket boxes (316 x 222): 1 spans x 183..499 y 216..438, 2 x 559..875 y 216..438,
// 3 x 341..657 y 9..231. Baskets 1 and 3 overlap; a 76-point picture at x 529 touches 1 and 2.
TEST_P(BasketRule, FirstBasketInOrderOfThePicturesColourTakesIt) {
    const BasketCase& c = GetParam();
    GameDriver g;
    Level_One* level = readyLevelOne(g);
    arrange(level, 1, c.item);
    Sprite* picture = level->Main_Item[1];
    drag(g, slotWorld(g, 1), fingerFor(g.designToWorld(c.releaseDesign.x, c.releaseDesign.y)));
    Sprite* target = static_cast<Sprite*>(level->Target_Item[size_t(c.item)]);

    if (c.basket < 0) {
        EXPECT_EQ(level->Placed_Count, 0);
        g.advance(1.0);
        EXPECT_FALSE(target->isVisible());
        EXPECT_TRUE(level->Panel_Item[1]->isVisible()) << "back in its slot";
        return;
    }
    EXPECT_EQ(level->Placed_Count, 1);
    Vec2 b = kLevelOneBaskets[c.basket];
    EXPECT_EQ(target->getParent(), level->Basket_Back[c.basket]);
    // The sparkle bursts on the basket that took it.
    ASSERT_NE(level->Helper_Layer->parti, nullptr);
    EXPECT_EQ(level->Helper_Layer->parti->getPosition(), b);

    // Frame 29: nearly at 50 points above the basket's centre, nearly at 0.75; target not yet.
    g.step(28);
    EXPECT_LT(picture->getPosition().distance(Vec2(b.x, b.y + 50)), 15.0f);
    EXPECT_NEAR(picture->getScale(), 0.75f, 0.02f);
    EXPECT_FALSE(target->isVisible());
    // Frame 30 (0.49 s, then 0.5 s): the target shows as the flying picture is parked.
    g.step();
    EXPECT_TRUE(target->isVisible());
    EXPECT_TRUE(GameDriver::isShown(target));
    EXPECT_TRUE(isParked(picture));
    EXPECT_EQ(target->getPosition(), kTargets[c.item]);
}

INSTANTIATE_TEST_SUITE_P(Level1, BasketRule,
                         ::testing::Values(BasketCase{"item_8_red_basket", 8, {341, 327}, 0},
                                           BasketCase{"item_9_refused_by_red_basket", 9, {341, 327}, -1},
                                           BasketCase{"item_9_yellow_basket", 9, {717, 327}, 1},
                                           BasketCase{"item_16_refused_by_green_basket", 16, {499, 120}, -1},
                                           BasketCase{"item_17_green_basket", 17, {499, 120}, 2},
                                           BasketCase{"item_24_refused_by_red_basket", 24, {341, 327}, -1},
                                           // Over baskets 1 and 2
                                           BasketCase{"red_over_red_and_yellow", 4, {529, 327}, 0},
                                           BasketCase{"yellow_over_red_and_yellow", 12, {529, 327}, 1},
                                           BasketCase{"green_over_red_and_yellow", 20, {529, 327}, -1},
                                           // Over baskets 1 and 3, where their boxes overlap
                                           BasketCase{"red_over_red_and_green", 1, {420, 225}, 0},
                                           BasketCase{"green_over_red_and_green", 23, {420, 225}, 2},
                                           BasketCase{"yellow_over_red_and_green", 15, {420, 225}, -1},
                                           // Just touching the edge of a box counts
                                           BasketCase{"touching_yellow_edge", 10, {559 - 38, 327}, 1},
                                           BasketCase{"one_point_off_yellow_edge", 10, {559 - 39, 327}, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Level1Content, BasketsAndTargetsAreLaidOutAsTheTableSays) {
    GameDriver g;
    Level_One* level = startLevelOne(g);
    for (int k = 0; k < 3; ++k) {
        char back[64], up[64];
        std::snprintf(back, sizeof back, "Level_1_Basket_%d_Back.png", k + 1);
        std::snprintf(up, sizeof up, "Level_1_Basket_%d_Up.png", k + 1);
        EXPECT_EQ(level->Basket_Back[k]->getFileName(), back);
        EXPECT_EQ(level->Basket_Up[k]->getFileName(), up);
        EXPECT_EQ(level->Basket_Back[k]->getPosition(), kLevelOneBaskets[k]);
        EXPECT_EQ(level->Basket_Up[k]->getPosition(), kLevelOneBaskets[k]);
        EXPECT_EQ(level->Basket_Back[k]->getTag(), 10 * (k + 1));
        EXPECT_EQ(level->Basket_Back[k]->getLocalZOrder(), 0);
        EXPECT_EQ(level->Basket_Up[k]->getLocalZOrder(), 2);
        EXPECT_EQ(level->Bins[size_t(k)].area, level->Basket_Back[k]);
    }
    for (int n = 1; n <= 24; ++n) {
        Node* t = level->Target_Item[size_t(n)];
        EXPECT_EQ(t->getParent(), level->Basket_Back[(n - 1) / 8]);
        EXPECT_FALSE(t->isVisible());
    }
    EXPECT_EQ(level->Panel->getFileName(), "Level_1_Panel.png");
    EXPECT_EQ(level->Panel->getPosition(), Vec2(1039, 310));
    EXPECT_EQ(level->Bg->getFileName(), "Level_1_Bg.png");
    EXPECT_EQ(Which_Phase, 1);
    // Every target lies inside its basket's picture.
    for (int n = 1; n <= 24; ++n) {
        Vec2 p = kTargets[n];
        Size s = level->Basket_Back[(n - 1) / 8]->getContentSize();
        EXPECT_TRUE(p.x > 0 && p.y > 0 && p.x < s.width && p.y < s.height) << "item " << n;
    }
}

// All 24 drops, in the shuffled order read from the level: each slot refills with the next
// picture of the order 0.5 s later until the 19th drop; then slots stay empty.
TEST(Level1Refill, SlotsTakeTheNextPictureUntilNoneIsLeft) {
    GameDriver g;
    Level_One* level = readyLevelOne(g);
    const int baskets = 3;
    for (int drop = 1; drop <= 24; ++drop) {
        SCOPED_TRACE(testing::Message() << "drop " << drop);
        // The lowest slot that shows a picture.
        int slot = -1, index = -1;
        for (int s = 0; s < 5 && slot < 0; ++s)
            if ((index = pictureInSlot(g, level, s)) >= 0) slot = s;
        ASSERT_GE(slot, 0);
        int item = level->Item_Order[size_t(index)];
        int basket = (item - 1) / 8;
        ASSERT_LT(basket, baskets);
        int nextBefore = level->Next_Panel;
        drag(g, slotWorld(g, slot), fingerFor(basketWorld(g, basket)));
        ASSERT_EQ(level->Placed_Count, drop);
        g.step(28);  // frame 29
        EXPECT_EQ(pictureInSlot(g, level, slot), index) << "the used picture stays hidden in place";
        EXPECT_FALSE(level->Panel_Item[size_t(index)]->isVisible());
        g.step();  // frame 30: the refill
        EXPECT_TRUE(isParked(level->Panel_Item[size_t(index)]));
        if (drop <= 19) {
            EXPECT_EQ(level->Next_Panel, nextBefore + 1);
            EXPECT_EQ(pictureInSlot(g, level, slot), nextBefore) << "the next picture of the order";
            EXPECT_TRUE(level->Panel_Item[size_t(nextBefore)]->isVisible());
        } else {
            EXPECT_EQ(level->Next_Panel, 24);
            EXPECT_EQ(pictureInSlot(g, level, slot), -1) << "the slot stays empty";
            // ...and cannot be touched.
            if (drop < 24) {
                g.step(2);
                int taps = g.playCount("tap button.mp3");
                g.tapWorld(slotWorld(g, slot));
                EXPECT_EQ(g.playCount("tap button.mp3"), taps);
                EXPECT_EQ(level->Picked_Slot, 0);
            }
        }
        // Every placed picture is where the table puts it.
        Node* target = level->Target_Item[size_t(item)];
        EXPECT_TRUE(target->isVisible());
        EXPECT_EQ(target->getPosition(), kTargets[item]);
        g.step(2);
    }
    for (int n = 1; n <= 24; ++n) EXPECT_TRUE(level->Target_Item[size_t(n)]->isVisible());
}

}  // namespace
