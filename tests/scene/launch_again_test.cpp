// The host may load the game a second time in the same process (its activity made anew, on a
// screen of another shape): that launch lays the frame out for its own screen.
#include <gtest/gtest.h>

#include "app/base/layout.h"
#include "app/game_application.h"
#include "engine/platform/platform_view.h"
#include "engine/scene/engine.h"
#include "tests/support/game_driver.h"
#include "tests/support/screen_layout.h"

using namespace twig;
using namespace pw_test;

namespace {

TEST(LaunchAgain, TheSecondLaunchInOneProcessLaysOutForItsOwnScreen) {
    for (auto [first, second] :
         {std::pair{kLongPhone, kTablet}, std::pair{kTablet, kLongPhone}, std::pair{kLongPhone, kPortrait}}) {
        SCOPED_TRACE(sizeName(first) + " then " + sizeName(second));
        GameDriver g(first.w, first.h);
        ASSERT_NEAR(GameLayerPositionX, first.offsetX, 0.01);
        ASSERT_NEAR(GameLayerPositionY, first.offsetY, 0.01);

        // The platform's view bootstrap again: a new view, the native entry point, the launch.
        auto& engine = Engine::getInstance();
        engine.setView(createHeadlessView("again", Size(float(second.w), float(second.h))));
        pebblewick_main()->onLaunched();
        expectLaidOutFor(second);
        g.step(2);
        engine.setView(g.view());
    }
}

}  // namespace
