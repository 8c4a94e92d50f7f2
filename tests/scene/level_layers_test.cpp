// The level layer's pieces bottom to top, with their z-orders, tags and places, on three screen
// shapes (so the frame offset is not zero): what the set-up builds and the popups add.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/base/layout.h"
#include "effects/helper_class.h"
#include "engine/scene/engine.h"
#include "engine/scene/sprite.h"
#include "levels/level_one.h"
#include "tests/scene/level_support.h"

using namespace twig;
using namespace pw_level_test;

namespace {

// Starts the real level at a given screen size and compares the level layer's child list with a
// written-out list of nodes and z-orders. The check runs twice on the same running level, first
// with the hint open and then with the level-complete popup up, so the second list depends on the
// hint having been closed in between. Positions are compared through the layout helpers, so the
// same expectations serve each screen shape.
struct Piece {
    Node* node;
    int z;
};

// The level layer's children, in the order they are drawn, are these pieces with these z-orders.
void expectDrawOrder(GameDriver& g, Level_Base* level, const std::vector<Piece>& want) {
    g.step();  // drawing sorts the children
    std::vector<Node*> order = level->getChildren();
    // Stops here on a wrong count, because the loop below indexes both lists by the same i.
    ASSERT_EQ(order.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(order[i], want[i].node);
        EXPECT_EQ(order[i]->getLocalZOrder(), want[i].z);
    }
}

struct ShapeCase {
    const char* name;
    int w, h;
};

class LevelLayers : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(LevelLayers, BottomToTopWithTheirZOrdersTagsAndPlaces) {
    GameDriver g(GetParam().w, GetParam().h);
    Level_One* level = startLevelOne(g);
    Sprite* adSpace = g.spriteWithFile("Ad_Size.png");
    ASSERT_NE(adSpace, nullptr);
    ASSERT_EQ(adSpace->getParent(), level);

    // A failed ASSERT inside the helper only returns from the helper, so this wrapper is what ends
    // the test. Bg and Game_Layer share z-order 0, so only their order in the list shows that the
    // background is drawn first.
    ASSERT_NO_FATAL_FAILURE(expectDrawOrder(g, level,
                                            {{level->Bg, 0},
                                             {level->Game_Layer, 0},
                                             {level->Setting_Btn, 10},
                                             {level->Helper_Layer, 1001},
                                             {level->Hint_Layer, 1020},
                                             {adSpace, 10000}}));
    EXPECT_EQ(level->Hint_Layer->getTag(), 6470);
    EXPECT_EQ(level->getChildByTag(6470), level->Hint_Layer);

    EXPECT_EQ(level->Bg->getPosition(), layout::viewPoint(568, 320));
    EXPECT_EQ(level->Game_Layer->getPosition(), layout::gameLayerOffset());
    EXPECT_EQ(level->Hint_Layer->getPosition(), layout::gameLayerOffset());
    EXPECT_EQ(level->Helper_Layer->getPosition(), Vec2(GameLayerPositionX, GameLayerPositionY));
    EXPECT_EQ(level->Setting_Btn->getPosition(), layout::viewPoint(56, 592));
    // The anchor is the middle of the top edge, so the strip hangs down from the bottom centre
    // point of the 1136 x 640 design.
    EXPECT_EQ(adSpace->getPosition(), layout::viewPoint(568, 0));
    EXPECT_EQ(adSpace->getAnchorPoint(), Vec2(0.5f, 1.0f));
    for (Sprite* m : level->Main_Item) EXPECT_EQ(m->getLocalZOrder(), 20);

    // Play on, finish: the level-complete popup goes in under the effects layer.
    closeHint(g, level);
    // Called directly, so the popup comes up without playing the 24 drops. The settings button is
    // still a child afterwards and keeps its place in the list.
    level->Create_Level_Complated();
    ASSERT_NO_FATAL_FAILURE(expectDrawOrder(g, level,
                                            {{level->Bg, 0},
                                             {level->Game_Layer, 0},
                                             {level->Setting_Btn, 10},
                                             {level->Complete_Layer, 999},
                                             {level->Helper_Layer, 1001},
                                             {adSpace, 10000}}));
    EXPECT_EQ(level->Complete_Layer->getTag(), 6471);
    EXPECT_EQ(level->Complete_Layer->getPosition(), layout::gameLayerOffset());
}

// The design is about 1.78 times as wide as high; the phone is wider at about 2.17 and the tablet
// narrower at about 1.33, so the frame is offset in different ways.
INSTANTIATE_TEST_SUITE_P(Level, LevelLayers,
                         ::testing::Values(ShapeCase{"design_size", 1136, 640},
                                           ShapeCase{"long_phone", 2340, 1080},
                                           ShapeCase{"tablet", 2048, 1536}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
