// The host may load the game a second time in the same process (its activity made anew, on a
// screen of another shape): that launch lays the frame out for its own screen.
#include <gtest/gtest.h>

#include "app/game_application.h"
#include "app/layout.h"
#include "engine/platform/gl_view.h"
#include "engine/scene/director.h"
#include "tests/support/game_driver.h"

using namespace twig;
using pw_test::GameDriver;

namespace {

struct Screen {
    int w, h;
    float viewW, viewH, offsetX, offsetY, longDiff;
};

TEST(LaunchAgain, TheSecondLaunchInOneProcessLaysOutForItsOwnScreen) {
    const Screen longPhone{2340, 1080, 1386.67f, 640, 125.33f, 0, 35};
    const Screen tablet{2048, 1536, 1136, 852, 0, 106, 0};
    const Screen portrait{1080, 1920, 1136, 2019.56f, 0, 689.78f, 0};
    for (auto [first, second] : {std::pair{longPhone, tablet}, std::pair{tablet, longPhone},
                                 std::pair{longPhone, portrait}}) {
        SCOPED_TRACE(std::to_string(first.w) + "x" + std::to_string(first.h) + " then " +
                     std::to_string(second.w) + "x" + std::to_string(second.h));
        GameDriver g(first.w, first.h);
        ASSERT_NEAR(GameLayerPositionX, first.offsetX, 0.01);
        ASSERT_NEAR(GameLayerPositionY, first.offsetY, 0.01);

        // The platform's view bootstrap again: a new view, the native entry point, the launch.
        auto& director = Director::getInstance();
        director.setOpenGLView(createHeadlessGLView("again", Size(float(second.w), float(second.h))));
        pebblewick_main()->applicationDidFinishLaunching();
        EXPECT_EQ(CurscreenSize, Size(float(second.w), float(second.h)));
        EXPECT_NEAR(ViewResolutionSize.width, second.viewW, 0.01);
        EXPECT_NEAR(ViewResolutionSize.height, second.viewH, 0.01);
        EXPECT_NEAR(GameLayerPositionX, second.offsetX, 0.01);
        EXPECT_NEAR(GameLayerPositionY, second.offsetY, 0.01);
        EXPECT_EQ(LongdeviceScaleXDiff, second.longDiff);
        EXPECT_EQ(layout::fx(), 1.0f);
        EXPECT_EQ(layout::fy(), 1.0f);
        g.step(2);
        director.setOpenGLView(g.view());
    }
}

}  // namespace
