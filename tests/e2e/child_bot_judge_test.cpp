// The child bot watches what the level keeps: a level whose rule takes a picture in any place
// (here, the first place it is let go on) fails the bot, in both drop styles.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>

#include "levels/level_one.h"
#include "levels/level_three.h"
#include "tests/e2e/child_bot.h"

namespace {

using pw_bot::ChildBot;
using pw_bot::closeHint;
using pw_test::GameDriver;

// Level 3 with a rule that takes every picture on the first strip.
class SkyTakesAll : public Level_Three {
public:
    static SkyTakesAll* create() { return twig::NodeFactory::create<SkyTakesAll>(); }

protected:
    friend class twig::NodeFactory;
    int judgeDrop(twig::Vec2) override { return 0; }
};

// Level 1 with a rule that flies every picture into the first basket.
class RedTakesAll : public Level_One {
public:
    static RedTakesAll* create() { return twig::NodeFactory::create<RedTakesAll>(); }

protected:
    friend class twig::NodeFactory;
    void decideDrop(twig::Vec2) override { goodDrop(0); }
};

template <class Level>
void expectTheBotToCatchIt(int number) {
    GameDriver g;
    twig::Engine::getInstance().replaceScene(twig::NodeFactory::sceneWith<Level>());
    g.step();
    ASSERT_NO_FATAL_FAILURE(closeHint(g));
    ChildBot bot(g, number);
    ::testing::TestPartResultArray failures;
    {
        ::testing::ScopedFakeTestPartResultReporter catchThem(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        bot.play(8);
    }
    EXPECT_GT(bot.wrongPlaces, 0);
    bool named = false;
    for (int i = 0; i < failures.size(); ++i)
        named |= std::string(failures.GetTestPartResult(i).message()).find("in the wrong place") !=
                 std::string::npos;
    EXPECT_TRUE(named) << "the bot says which picture went where";
}

TEST(ChildBotJudges, AStripLevelThatKeepsAPictureInTheWrongStripFailsTheBot) {
    expectTheBotToCatchIt<SkyTakesAll>(3);
}

TEST(ChildBotJudges, ABasketLevelThatKeepsAPictureInTheWrongBasketFailsTheBot) {
    expectTheBotToCatchIt<RedTakesAll>(1);
}

}  // namespace
