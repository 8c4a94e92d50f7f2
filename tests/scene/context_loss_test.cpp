// The GL context goes in the middle of Level 1, with a picture under the finger, as a phone's
// surface or a browser's context does: every texture, program, render target and buffer goes
// with it. The engine is told, a new context is made, and the child plays the level to its
// complete popup. Every frame looked at after the loss is the frame of a run that lost nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "engine/platform/platform_view.h"
#include "engine/render/render_context.h"
#include "engine/render/texture.h"
#include "levels/level_one.h"
#include "tests/scene/level_support.h"
#include "tests/support/frame_pixels.h"

using namespace twig;
using namespace pw_level_test;

namespace {

struct Played : KeptFrames {
    int texturesRemade = 0;  // textures that were on the GL when it went
};

Played play(bool loseTheContext) {
    FixedClock clock{1700000000};
    GameDriver g(1136, 640);
    seedForComparedRuns();
    Played p;
    auto look = [&](int n) { keepFrames(g, p, n); };
    Level_One* level = readyLevelOne(g);
    look(3);
    // A picture carried towards its basket; half way, the context goes.
    carryFirstPictureHome(g, level, [&](int i) {
        if (i == 6 && loseTheContext) {
            auto& engine = Engine::getInstance();
            p.texturesRemade = int(RenderContext::getInstance().getTextureCount());
            engine.loseContext();
            EXPECT_TRUE(replaceHeadlessContext());
            // Frames while it is gone draw nothing, and the game goes on.
            g.step(2);
            engine.restoreContext();
        } else if (i == 6) {
            g.step(2);
        }
        look(1);
    });
    look(40);  // its flight home and the sparkles
    EXPECT_EQ(level->Placed_Count, 1);
    for (int k = 0; k < 8; ++k) dropNext(g, level);
    look(5);
    while (level->Placed_Count < 24) dropNext(g, level);
    look(40);  // the complete popup and the confetti
    return p;
}

TEST(ContextLoss, LevelOnePlaysOnToItsEndWithTheFramesOfARunThatLostNothing) {
    const Played kept = play(false), lost = play(true);
    EXPECT_GE(lost.texturesRemade, 3) << "the level's pages and its own pictures were on the GL";
    ASSERT_EQ(kept.frames.size(), lost.frames.size());
    for (size_t i = 0; i < kept.frames.size(); ++i)
        EXPECT_TRUE(pw_test::within(pw_test::unpack(kept.frames[i], kept.frameBytes),
                                    pw_test::unpack(lost.frames[i], lost.frameBytes), pw_test::Bound{}))
            << "frame " << i + 1;
}

}  // namespace
