// The child bot plays Level 1 by looking: it drags the picture in each slot to each basket in turn
// until one takes it, and never reads the item order. It checks that a kept picture lies in a
// basket and a refused one comes back, the ending (unlock at once, popup one second later, cheer)
// and that the replay brings a new order.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/base/clock.h"
#include "levels/level_one.h"
#include "tests/e2e/child_bot.h"

using namespace twig;
using pw_bot::ChildBot;
using pw_test::GameDriver;

namespace {

// The pictures a child sees in the five slots, each resting there.
std::vector<std::string> lookAtSlots(const ChildBot& bot) {
    std::vector<std::string> out;
    for (Vec2 slot : bot.waitingSpots()) {
        out.push_back(bot.waitingAt(slot));
        EXPECT_FALSE(out.back().empty()) << "a picture waits in every slot";
    }
    return out;
}

TEST(Level1Bot, PlaysToTheEndByLookingAndTheReplayShufflesAnew) {
    GameDriver g;
    twig::setWallClock([] { return int64_t(2'000'000'000) * 1000; });
    ChildBot bot(g, 1);
    ASSERT_NE(bot.content, nullptr);
    ASSERT_NO_FATAL_FAILURE(pw_bot::openLevel(g, {1, pw_bot::kScreens[0]}));
    ASSERT_EQ(bot.waitingSpots().size(), 5u);
    ASSERT_EQ(bot.aims().size(), 3u) << "three baskets";
    ASSERT_EQ(bot.placed().size(), 0u);
    std::vector<std::string> firstFive = lookAtSlots(bot);

    // Every kept picture lies in a basket at once it has landed; a refused one comes back.
    size_t lying = 0;
    bot.afterTry = [&](bool kept) {
        lying += kept;
        EXPECT_EQ(bot.placed().size(), lying) << "a taken picture does not come back";
    };
    ASSERT_EQ(bot.play(23), 23);
    EXPECT_EQ(g.storeInt("Is_Level_Open_2"), 0);

    // The last picture: the baskets in turn, watched frame by frame after each release.
    g.clearSounds();
    EXPECT_EQ(bot.playLast(), 60) << "the popup comes one second after the release of the 24th good drop";
    EXPECT_EQ(g.storeInt("Is_Level_Open_2"), 1);
    EXPECT_EQ(g.playCount("cheer.mp3"), 1);
    EXPECT_EQ(bot.placed().size(), 24u);
    EXPECT_EQ(std::set<std::string>(bot.kept.begin(), bot.kept.end()).size(), 24u)
        << "every picture came through the panel, once";
    std::printf("[ bot      ] %d drags, %d refused\n", bot.drops, bot.refused);
    // At most two wrong baskets per picture.
    EXPECT_LE(bot.refused, 48);

    // Replay, a few seconds later by the wall clock.
    twig::setWallClock([] { return int64_t(2'000'000'013) * 1000; });
    Scene* old = g.scene();
    ASSERT_NO_FATAL_FAILURE(pw_bot::tapPicture(g, "Level_Complated_Btn_3.png"));
    g.advance(0.5 + 0.25 + 0.05);
    ASSERT_NE(g.scene(), old);
    ASSERT_NE(g.findLayer<Level_One>(), nullptr);
    EXPECT_TRUE(pw_bot::hintShown(g)) << "the replay opens with its hint";
    ChildBot again(g, 1);
    EXPECT_NE(lookAtSlots(again), firstFive) << "a new order";
    EXPECT_EQ(again.placed().size(), 0u);
    twig::setWallClock(nullptr);
}

}  // namespace
