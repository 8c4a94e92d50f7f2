// The launch to the level select with every frame of each arrival drawn, on a view that goes on
// showing the frame before until it is given a new one (a window): the splash's first frames, the
// menu's, the loading screen's after the fade from the menu and the level select's. A new scene's
// first frame is drawn over three ticks there; every frame presented shows what the same tick
// shows drawn in one, and no arrival keeps the frame before up for more than two ticks.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/platform/platform_view.h"
#include "screens/level_screen.h"
#include "screens/loading_screen.h"
#include "screens/main_scrren.h"
#include "tests/scene/level_support.h"
#include "tests/support/frame_pixels.h"

using namespace twig;
using namespace pw_level_test;

namespace {

struct Launched {
    // The frames presented, each with the tick it was presented in.
    std::vector<std::string> frames;
    std::vector<int> ticks;
    size_t frameBytes = 0;
    int heldBack = 0;
    std::vector<int> heldTicks;
    int longestWait = 0;  // ticks in a row held back
};

Launched launch(Size size, const RenderOptions& options) {
    FixedClock clock{1700000000};
    Renderer& r = Engine::getInstance().getRenderer();
    GameDriver g(int(size.width), int(size.height));
    Engine::getInstance().setRenderOptions(options);
    g.view()->setShowsFrameBeforeUntilPresented(true);
    seedForComparedRuns();
    Launched l;
    int tick = 0, wait = 0;
    auto look = [&](int n, bool compared = true) {
        g.setRasterizing(true);
        for (int i = 0; i < n; ++i, ++tick) {
            const uint64_t held = Engine::getInstance().getHeldBackFrames();
            g.step();
            if (Engine::getInstance().getHeldBackFrames() != held) {
                ++l.heldBack;
                l.heldTicks.push_back(tick);
                l.longestWait = std::max(l.longestWait, ++wait);
                continue;
            }
            wait = 0;
            if (!compared) continue;
            std::string rgba;
            int w = 0, h = 0;
            EXPECT_TRUE(r.readScreenPixels(rgba, w, h));
            l.frames.push_back(pw_test::pack(rgba));
            l.ticks.push_back(tick);
            l.frameBytes = rgba.size();
        }
        g.setRasterizing(false);
    };
    // Ticks not looked at are not drawn: each arrival is looked at from a few ticks before it.
    auto until = [&](double seconds, const std::function<bool()>& arrived) {
        EXPECT_TRUE(g.advanceUntil(arrived, seconds));
        tick += 1000;  // ticks in between not counted
    };
    look(8);  // the splash's first frames
    g.advance(2.85);
    look(20);  // the menu comes at 3 s
    Main_Scrren* menu = g.findLayer<Main_Scrren>();
    EXPECT_NE(menu, nullptr);
    if (!menu) return l;
    g.advance(3.0);  // its buttons take touches
    g.touchDownWorld(GameDriver::worldCenter(menu->Play_Btn));
    g.touchUpWorld(GameDriver::worldCenter(menu->Play_Btn));
    // The menu under the fade's first half comes from its copy as before. It is not compared: two
    // launches in one process differ there whatever the drawing (its buttons' pulse).
    look(15, false);
    look(30);  // the loading screen from the fade's middle
    until(3.5, [&] { return g.findLayer<Loading_Screen>() != nullptr; });
    g.advance(2.0);
    look(30);  // the level select comes as the bar fills, 3 s after the press
    EXPECT_NE(g.findLayer<Level_Screen>(), nullptr);
    Engine::getInstance().setRenderOptions(RenderOptions());
    return l;
}

class LaunchFrames : public ::testing::TestWithParam<Size> {};

TEST_P(LaunchFrames, AnArrivalDrawnOverTicksShowsWhatItShowsDrawnInOne) {
    const Size size = GetParam();
    const Launched spread = launch(size, RenderOptions());
    RenderOptions inOne;
    inOne.twoTickFrames = false;
    const Launched whole = launch(size, inOne);
    // The splash, the menu, the loading screen, the level select: two ticks held back each.
    EXPECT_GE(spread.heldBack, 8) << ::testing::PrintToString(spread.heldTicks);
    EXPECT_EQ(spread.longestWait, 2);
    EXPECT_EQ(whole.heldBack, 0);
    ASSERT_GE(whole.frames.size(), spread.frames.size());
    // Drawn whole at a size that is not the design's, seams land on fractions of a pixel and differ
    // by a step where one way mends the copy: bounded to a thousandth of the screen.
    const bool designSize = size.width == 1136 && size.height == 640;
    const pw_test::Bound seams{designSize ? 0 : 1, designSize ? 0 : size_t(size.width * size.height / 1000)};
    size_t k = 0;
    for (size_t i = 0; i < spread.frames.size(); ++i) {
        while (k < whole.ticks.size() && whole.ticks[k] < spread.ticks[i]) ++k;
        ASSERT_LT(k, whole.ticks.size());
        ASSERT_EQ(whole.ticks[k], spread.ticks[i]) << "the tick is presented both ways";
        EXPECT_TRUE(pw_test::within(pw_test::unpack(spread.frames[i], spread.frameBytes),
                                    pw_test::unpack(whole.frames[k], whole.frameBytes), seams))
            << "tick " << spread.ticks[i];
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, LaunchFrames, ::testing::Values(Size(1136, 640), Size(2340, 1080)),
                         [](const auto& info) {
                             return std::to_string(int(info.param.width)) + "x" +
                                    std::to_string(int(info.param.height));
                         });

}  // namespace
