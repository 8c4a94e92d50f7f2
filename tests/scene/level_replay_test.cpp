// The replay button of every level opens a new scene of that same level, and the replay's own
// replay does too: each level makes it again through the factory it was made by.
#include <gtest/gtest.h>

#include <typeinfo>

#include "app/base/globals.h"
#include "engine/scene/engine.h"
#include "engine/scene/sprite.h"
#include "levels/level_base.h"
#include "levels/levels.h"
#include "tests/support/game_driver.h"

using pw_test::GameDriver;

namespace {

class LevelReplay : public ::testing::TestWithParam<int> {};

// Finishes the running level at once and presses the popup's replay button; returns the level
// that runs once the fade is over.
Level_Base* replay(GameDriver& g, Level_Base* level) {
    level->Create_Level_Complated();
    g.step();
    g.tapWorld(GameDriver::worldCenter(level->Complete_Btn[2]));
    g.advance(1.0);  // the button's half second and the fade
    return g.findLayer<Level_Base>();
}

TEST_P(LevelReplay, OpensTheSameLevelAgainTwice) {
    const int n = GetParam();
    GameDriver g;
    twig::Engine::getInstance().replaceScene(createLevelScene(n));
    g.step();
    Level_Base* level = g.findLayer<Level_Base>();
    ASSERT_NE(level, nullptr);
    g.advance(1.0);  // past the start-up gate
    const std::type_info& kind = typeid(*level);
    for (int round = 1; round <= 2; ++round) {
        Which_Phase = 0;           // set again by the level that opens
        level->setName("played");  // the old level is gone after the fade; a new one has no name
        Level_Base* again = replay(g, level);
        ASSERT_NE(again, nullptr) << "round " << round;
        EXPECT_EQ(again->getName(), "") << "round " << round << ": a new level, not the old one";
        EXPECT_EQ(typeid(*again), kind) << "round " << round;
        EXPECT_EQ(Which_Phase, n) << "round " << round;
        level = again;
        g.advance(1.0);
    }
}

INSTANTIATE_TEST_SUITE_P(Every, LevelReplay, ::testing::Range(1, 13),
                         [](const auto& info) { return "level_" + std::to_string(info.param); });

}  // namespace
