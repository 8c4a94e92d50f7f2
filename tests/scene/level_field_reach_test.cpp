// The strip and board levels open from their level-select card once unlocked, and not before.
#include <gtest/gtest.h>

#include <string>

#include "app/base/comman_bridge.h"
#include "app/base/globals.h"
#include "engine/scene/sprite.h"
#include "levels/level_base.h"
#include "tests/scene/front_support.h"

using namespace twig;
using namespace pw_front_test;

namespace {

// Taps a level's card on the select screen twice, each time in a new game: first locked, when no
// level layer may appear, then with its stored flag set, when the level with that number and
// background must be showing.
class FieldLevelCard : public ::testing::TestWithParam<int> {};

TEST_P(FieldLevelCard, OpensItsLevelOnceUnlocked) {
    const int n = GetParam();
    for (bool unlocked : {false, true}) {
        SCOPED_TRACE(unlocked ? "unlocked" : "locked");
        GameDriver g(kSmallW, kSmallH);
        if (unlocked) CommanBridge::getInstance()->SetIntUserDefault("Is_Level_Open_" + std::to_string(n), 1);
        Which_Phase = n;  // the select opens on the page of this card
        Level_Screen* s = readyLevelSelect(g);
        // Cards count from 0 and levels from 1, so level 3 is Card[2].
        tapNode(g, s->Card[n - 1]);
        g.advance(1.5);
        auto* level = g.findLayer<Level_Base>();
        // An assertion, because the checks after it use the layer.
        ASSERT_EQ(level != nullptr, unlocked);
        if (!level) continue;
        EXPECT_EQ(level->content().number, n);
        EXPECT_EQ(Which_Phase, n);
        EXPECT_NE(g.spriteWithFile(level->content().backgroundFile), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, FieldLevelCard, ::testing::Values(3, 4, 5, 6, 8, 9, 10),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

}  // namespace
