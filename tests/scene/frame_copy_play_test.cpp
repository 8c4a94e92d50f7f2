// A child plays a level through, twice from the same launch: once as the game draws (frames that
// queue the bottom layers of the frame before start from a copy of them) and once with every frame
// drawn whole. The frames looked at show the same pixels both ways, through drags, pictures'
// flights home, the sparkles, the complete popup with its confetti and the fade back to the menu.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/base/game_random.h"
#include "engine/particles/particle_system.h"
#include "levels/level_one.h"
#include "levels/levels.h"
#include "screens/main_scrren.h"
#include "tests/e2e/child_bot.h"
#include "tests/scene/level_support.h"

using namespace twig;
using namespace pw_level_test;

namespace {

struct Played {
    std::vector<size_t> frames;  // a hash of each frame's pixels
    int fromCopy = 0;            // frames that started from the copy
};

// Runs n frames drawn and looked at (the frames between them are not drawn, as in most tests).
using Look = std::function<void(int n)>;

// Level 1 by hand, one frame at a time through a drag; the rest by the child bot.
void levelOneByHand(GameDriver& g, const Look& frames) {
    Level_One* level = readyLevelOne(g);
    frames(3);
    int slot = 0;
    while (pictureInSlot(g, level, slot) < 0) ++slot;
    const int item = pictureInSlot(g, level, slot);
    const Vec2 from = slotWorld(g, slot),
               to = fingerFor(basketWorld(g, (level->Item_Order[size_t(item)] - 1) / 8));
    g.touchDownWorld(from);
    for (int i = 1; i <= 12; ++i) {
        g.touchMoveWorld(from + (to - from) * (float(i) / 12));
        frames(1);
    }
    g.touchUpWorld(to);
    frames(40);  // its flight home and the sparkles
    EXPECT_EQ(level->Placed_Count, 1);
    while (level->Placed_Count < 24) dropNext(g, level);
}

void byTheBot(GameDriver& g, int n, const Look& frames) {
    Engine::getInstance().replaceScene(createLevelScene(n));
    g.step();
    frames(3);
    ASSERT_NO_FATAL_FAILURE(pw_bot::closeHint(g));
    pw_bot::ChildBot(g, n).play(1 << 30, [&](int) { frames(8); });
}

Played play(int level, bool frameCopies) {
    FixedClock clock{1700000000};
    Renderer& r = Engine::getInstance().getRenderer();
    r.setFrameCopies(frameCopies);
    GameDriver g(1136, 640);
    std::srand(7);
    pw::resetShuffleEngineForTests();
    pw::sharedRandomEngine().seed(7);
    ParticleSystem::restartSeeds();
    Played p;
    const Look frames = [&](int n) {
        g.setRasterizing(true);
        for (int i = 0; i < n; ++i) {
            g.step();
            std::string rgba;
            int w = 0, h = 0;
            EXPECT_TRUE(r.readScreenPixels(rgba, w, h));
            p.frames.push_back(std::hash<std::string>()(rgba));
            if (r.getStats().quadsFromCopy > 0) ++p.fromCopy;
        }
        g.setRasterizing(false);
    };
    if (level == 1)
        levelOneByHand(g, frames);
    else
        byTheBot(g, level, frames);
    frames(40);  // the complete popup and the confetti
    Engine::getInstance().replaceSceneWithFade(Main_Scrren::createScene(), 0.5f);
    frames(45);  // the fade to the menu and the menu's first frames
    r.setFrameCopies(true);
    return p;
}

class FrameCopyPlay : public ::testing::TestWithParam<int> {};

TEST_P(FrameCopyPlay, EveryFrameFromTheCopyIsTheFrameDrawnWhole) {
    const Played shipped = play(GetParam(), true), whole = play(GetParam(), false);
    ASSERT_EQ(shipped.frames.size(), whole.frames.size());
    for (size_t i = 0; i < whole.frames.size(); ++i)
        EXPECT_EQ(shipped.frames[i], whole.frames[i]) << "frame " << i + 1;
    EXPECT_EQ(whole.fromCopy, 0);
    EXPECT_GT(shipped.fromCopy, int(shipped.frames.size()) / 2) << "most frames start from the copy";
}

// Level 1 by hand; by the bot a strip level (4), the show level (7) and a board level (10).
INSTANTIATE_TEST_SUITE_P(Levels, FrameCopyPlay, ::testing::Values(1, 4, 7, 10),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

}  // namespace
