// The main menu's characters move under its title and buttons: the copy holds the still pictures
// apart from them, and a frame draws about what moves. A child watches the menu, taps the title
// and the music button (the buttons pulse, the switch changes its picture), and every frame shows
// the same pixels as the same scene drawn whole right after it. The buttons' idle motions start at
// random, so each frame is compared with itself drawn the other way, not with another run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screens/main_scrren.h"
#include "tests/scene/level_support.h"
#include "tests/support/frame_pixels.h"

using namespace twig;
using namespace pw_level_test;

namespace {

// The running scene drawn again from nothing, every quad as it comes (no copy, nothing spared).
std::string drawnWhole() {
    Engine& d = Engine::getInstance();
    Renderer& r = d.getRenderer();
    r.setProjectionSize(d.getVisibleSize());
    r.beginFrame();
    d.getRunningScene()->visit(r, AffineTransform(), 255);
    r.render();
    std::string rgba;
    int w = 0, h = 0;
    EXPECT_TRUE(r.readScreenPixels(rgba, w, h));
    return rgba;
}

struct Watched {
    int frames = 0;
    int apart = 0;   // frames drawn over a copy of the still pictures alone
    int mended = 0;  // frames that mended that copy where a still picture began or ended a move
    // Points drawn over the copy, and the frames counted: those drawn over a copy of the still
    // pictures when there is one, otherwise every frame from the 61st.
    double area = 0;
    int counted = 0;
};

Watched watchMenu(Size size, const RenderOptions& options) {
    FixedClock clock{1700000000};
    GameDriver g(int(size.width), int(size.height));
    Engine::getInstance().setRenderOptions(options);
    // The menu as the splash leaves it, its start lock over.
    g.advanceUntil([&] { return g.findLayer<Main_Scrren>() != nullptr; }, 4.0);
    Main_Scrren* menu = g.findLayer<Main_Scrren>();
    EXPECT_NE(menu, nullptr);
    if (!menu) return {};
    g.advance(3.1);
    // As in the levels: at a size that is not the design's, seams round a step apart where
    // batches split elsewhere.
    const bool designSize = size.width == 1136 && size.height == 640;
    const pw_test::Bound seams{designSize ? 0 : 1, designSize ? 0 : size_t(size.width * size.height / 1000)};
    Renderer& r = Engine::getInstance().getRenderer();
    Watched w;
    auto watch = [&](int n) {
        g.setRasterizing(true);
        for (int i = 0; i < n; ++i) {
            g.step();
            const RenderStats s = r.getStats();
            std::string shown;
            int width = 0, height = 0;
            EXPECT_TRUE(r.readScreenPixels(shown, width, height));
            EXPECT_TRUE(pw_test::within(shown, drawnWhole(), seams)) << "frame " << w.frames + 1;
            ++w.frames;
            if (s.copiesApart > 0) ++w.apart;
            if (s.copiesApart > 0 && s.copyRepairs > 0) ++w.mended;
            const bool overStill = s.copiesApart > 0 && s.quadsFromCopy > 0;
            if (options.copyAboveMoving ? overStill : w.frames > 60) {
                w.area += s.area;
                ++w.counted;
            }
        }
        g.setRasterizing(false);
    };
    // The idle motions over two seconds: the buttons breathe, the title turns.
    watch(130);
    g.tapWorld(GameDriver::worldCenter(menu->Title));
    watch(40);
    g.tapWorld(GameDriver::worldCenter(menu->Music_Btn));
    watch(50);
    Engine::getInstance().setRenderOptions(RenderOptions());
    return w;
}

class MenuFrames : public ::testing::TestWithParam<Size> {};

TEST_P(MenuFrames, StillPicturesCopiedApartFromTheMovingCharactersDrawTheSamePixels) {
    const Size size = GetParam();
    const Watched shipped = watchMenu(size, RenderOptions());
    // Against the copy of what lies below the characters alone (mending the whole stack where
    // they move draws under a scissor, which the areas do not count).
    RenderOptions noApart;
    noApart.copyAboveMoving = false;
    noApart.copyRepairs = false;
    const Watched stacked = watchMenu(size, noApart);
    noApart.copyRepairs = true;
    // And the copy of the whole stack mended where they move: its frames are checked too.
    EXPECT_EQ(watchMenu(size, noApart).apart, 0);
    // Once the title and buttons have been still for half a second, for good: the characters
    // never stop.
    EXPECT_GT(shipped.apart, shipped.frames / 2);
    EXPECT_GT(shipped.mended, 0) << "a button that starts or stops pulsing leaves or joins the copy";
    EXPECT_EQ(stacked.apart, 0);
    // The characters and whatever pulses, not the title and buttons every frame.
    ASSERT_GT(shipped.counted, 0);
    ASSERT_GT(stacked.counted, 0);
    EXPECT_LT(shipped.area / shipped.counted, 0.8 * stacked.area / stacked.counted);
}

INSTANTIATE_TEST_SUITE_P(Sizes, MenuFrames, ::testing::Values(Size(1136, 640), Size(2340, 1080)),
                         [](const auto& info) {
                             return std::to_string(int(info.param.width)) + "x" +
                                    std::to_string(int(info.param.height));
                         });

}  // namespace
