// The window shows the emulated screen scaled to fit and centred: where the picture lands, and
// where a click in the window lands on the screen, worked out by hand for a few window shapes.
#include <gtest/gtest.h>

#include "engine/platform/sdl_view.h"

using twig::Letterbox;
using twig::Size;
using twig::Vec2;

namespace {

struct FitCase {
    Size screen, window;
    float scale, offsetX, offsetY;
    Vec2 click;     // in the window
    Vec2 onScreen;  // where it lands
};

class WindowLetterbox : public ::testing::TestWithParam<FitCase> {};

TEST_P(WindowLetterbox, FitsCentredAndMapsClicksBack) {
    const FitCase& c = GetParam();
    Letterbox b = Letterbox::fit(c.screen, c.window);
    EXPECT_NEAR(b.scale, c.scale, 1e-4);
    EXPECT_NEAR(b.offsetX, c.offsetX, 1e-2);
    EXPECT_NEAR(b.offsetY, c.offsetY, 1e-2);
    Vec2 s = b.toScreen(c.click);
    EXPECT_NEAR(s.x, c.onScreen.x, 1e-2);
    EXPECT_NEAR(s.y, c.onScreen.y, 1e-2);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, WindowLetterbox,
    ::testing::Values(
        // The screen's own size: no bars.
        FitCase{{1136, 640}, {1136, 640}, 1, 0, 0, {82, 90}, {82, 90}},
        // Wider than the screen: bars left and right, 640 -> 700 high.
        FitCase{{1136, 640}, {1600, 700}, 1.09375f, 178.75f, 0, {800, 350}, {568, 320}},
        FitCase{{1136, 640}, {1600, 700}, 1.09375f, 178.75f, 0, {100, 350}, {-72.0f, 320}},
        // Squarer: bars above and below.
        FitCase{{1136, 640}, {800, 600}, 0.704225f, 0, 74.648f, {400, 300}, {568, 320}},
        // A big phone screen in a small window.
        FitCase{{2340, 1080}, {1600, 1000}, 0.683761f, 0, 130.769f, {0, 130.769f}, {0, 0}}));

TEST(WindowLetterbox, NothingToFitLeavesTheScreenAsItIs) {
    Letterbox b = Letterbox::fit(Size(1136, 640), Size(0, 0));
    EXPECT_EQ(b.scale, 1);
    EXPECT_EQ(b.offsetX, 0);
    EXPECT_EQ(b.offsetY, 0);
}

}  // namespace
