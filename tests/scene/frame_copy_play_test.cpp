// A child plays a level through, twice from the same launch: once as the game draws (frames that
// queue the bottom layers of the frame before start from a copy of them, a copy whose layers
// changed in a few places mended there) and once with every frame drawn whole, or the copy never
// mended. The frames looked at show the same pixels both ways, through drags, pictures'
// flights home, the sparkles, the complete popup with its confetti and the fade back to the menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "engine/platform/platform_view.h"
#include "levels/level_one.h"
#include "levels/levels.h"
#include "screens/main_scrren.h"
#include "tests/e2e/child_bot.h"
#include "tests/scene/level_support.h"
#include "tests/support/frame_pixels.h"

using namespace twig;
using namespace pw_level_test;

namespace {

struct Played : KeptFrames {
    int fromCopy = 0;       // frames that started from the copy
    int repaired = 0;       // frames that mended the copy where a few of its quads changed
    int kept = 0;           // frames that drew nothing: the screen already showed them
    int fromUnder = 0;      // frames that started from the copy of what was under a popup's backdrop
    int hiddenChanges = 0;  // quads that changed wholly under a cover while the copy kept them
};

// Runs n frames drawn and looked at (the frames between them are not drawn, as in most tests).
using Look = std::function<void(int n)>;

// Level 1 by hand, one frame at a time through a drag; the rest by the child bot.
void levelOneByHand(GameDriver& g, const Look& frames) {
    Level_One* level = startLevelOne(g);
    g.advance(1.5);
    frames(10);  // the hint popup standing still: frames the screen already shows
    closeHint(g, level);
    frames(3);
    carryFirstPictureHome(g, level, [&](int) { frames(1); });
    frames(40);  // its flight home and the sparkles
    EXPECT_EQ(level->Placed_Count, 1);
    while (level->Placed_Count < 24) dropNext(g, level);
}

void byTheBot(GameDriver& g, int n, const Look& frames) {
    Engine::getInstance().replaceScene(createLevelScene(n));
    g.step();
    frames(3);
    g.advance(1.5);
    frames(10);  // the hint popup standing still
    ASSERT_NO_FATAL_FAILURE(pw_bot::closeHint(g));
    pw_bot::ChildBot(g, n).play(1 << 30, [&](int) { frames(8); });
}

// One way of drawing: the savings as shipped, or one of them turned off.
struct Way {
    const char* name;
    RenderOptions options;
};

Played play(int level, Size size, const RenderOptions& options) {
    FixedClock clock{1700000000};
    Renderer& r = Engine::getInstance().getRenderer();
    GameDriver g(int(size.width), int(size.height));
    Engine::getInstance().setRenderOptions(options);
    seedForComparedRuns();
    Played p;
    const uint64_t keptBefore = Engine::getInstance().getKeptFrames();
    const Look frames = [&](int n) {
        keepFrames(g, p, n, [&] {
            if (r.getStats().quadsFromCopy > 0) ++p.fromCopy;
            if (r.getStats().copyRepairs > 0) ++p.repaired;
            if (r.getStats().underRestores > 0) ++p.fromUnder;
            p.hiddenChanges += r.getStats().hiddenChanges;
        });
    };
    if (level == 1)
        levelOneByHand(g, frames);
    else
        byTheBot(g, level, frames);
    frames(40);  // the complete popup and the confetti
    Engine::getInstance().replaceSceneWithFade(Main_Scrren::createScene(), 0.5f);
    frames(45);  // the fade to the menu and the menu's first frames
    p.kept = int(Engine::getInstance().getKeptFrames() - keptBefore);
    Engine::getInstance().setRenderOptions(RenderOptions());
    return p;
}

RenderOptions without(bool RenderOptions::*saving) {
    RenderOptions o;
    o.*saving = false;
    return o;
}

struct PlayCase {
    int level;
    Size size;
};

class FrameCopyPlay : public ::testing::TestWithParam<PlayCase> {};

TEST_P(FrameCopyPlay, EveryFrameFromTheCopyOrKeptIsTheFrameDrawnWhole) {
    const PlayCase c = GetParam();
    const Played shipped = play(c.level, c.size, RenderOptions());
    EXPECT_GT(shipped.fromCopy, int(shipped.frames.size()) / 2) << "most frames start from the copy";
    EXPECT_GE(shipped.kept, 9) << "the still hint popup is kept on the screen";
    EXPECT_GT(shipped.repaired, 0) << "a refilled slot or a placed picture mends the copy";
    // By hand, the level stays still while the hint goes (the bot's first drag comes before the
    // next frame looked at).
    if (c.level == 1) {
        EXPECT_GT(shipped.fromUnder, 0) << "the hint's going starts from the copy of the level under it";
    }
    // Each saving turned off on its own draws every frame looked at the same.
    // Drawn whole at a size that is not the design's, the panel's seams land on fractions of a
    // pixel and round by one step here and there (batches split elsewhere when the bottom comes
    // from the copy): bounded to a thousandth of the screen.
    const bool designSize = c.size.width == 1136 && c.size.height == 640;
    const pw_test::Bound seams{designSize ? 0 : 1,
                               designSize ? 0 : size_t(c.size.width * c.size.height / 1000)};
    // At the phone's size, each play here takes a lot of memory: the copy under the dimmer and the
    // changes under a cover are compared both ways there by HintCloseFrames, frame by frame
    // where they act.
    const struct {
        Way way;
        pw_test::Bound bound;
        bool designSizeOnly = false;
    } ways[] = {{{"no frame copies", without(&RenderOptions::frameCopies)}, seams},
                {{"no copy repairs", without(&RenderOptions::copyRepairs)}, seams},
                {{"no copies under a dimmer", without(&RenderOptions::underCopies)}, seams, true},
                {{"changes under a cover counted", without(&RenderOptions::hiddenChanges)}, seams, true},
                {{"no copy of still pictures apart", without(&RenderOptions::copyAboveMoving)}, seams},
                {{"no kept frames", without(&RenderOptions::keepUnchangedFrames)}, pw_test::Bound{}}};
    for (const auto& [way, bound, designSizeOnly] : ways) {
        if (designSizeOnly && !designSize) continue;
        SCOPED_TRACE(way.name);
        const Played other = play(c.level, c.size, way.options);
        ASSERT_EQ(shipped.frames.size(), other.frames.size());
        for (size_t i = 0; i < other.frames.size(); ++i)
            EXPECT_TRUE(pw_test::within(pw_test::unpack(shipped.frames[i], shipped.frameBytes),
                                        pw_test::unpack(other.frames[i], other.frameBytes), bound))
                << "frame " << i + 1;
        if (!way.options.frameCopies) {
            EXPECT_EQ(other.fromCopy, 0);
        }
        if (!way.options.keepUnchangedFrames) {
            EXPECT_EQ(other.kept, 0);
        }
        if (!way.options.copyRepairs) {
            EXPECT_EQ(other.repaired, 0);
        }
        if (!way.options.underCopies) {
            EXPECT_EQ(other.fromUnder, 0);
        }
        if (!way.options.hiddenChanges) {
            EXPECT_EQ(other.hiddenChanges, 0);
        }
    }
}

// Level 1 by hand at the phone sizes; by the bot a strip level (4), the show level (7) and a
// board level (10).
INSTANTIATE_TEST_SUITE_P(Levels, FrameCopyPlay,
                         ::testing::Values(PlayCase{1, Size(1136, 640)}, PlayCase{1, Size(2340, 1080)},
                                           PlayCase{4, Size(1136, 640)}, PlayCase{7, Size(1136, 640)},
                                           PlayCase{10, Size(1136, 640)}),
                         [](const auto& info) {
                             return "Level" + std::to_string(info.param.level) + "_" +
                                    std::to_string(int(info.param.size.width)) + "x" +
                                    std::to_string(int(info.param.size.height));
                         });

// The hint closed by a tap with every frame drawn, from the level's first: the button's press
// and the popup's going start from a copy (mended where the button swells, then the copy of the
// level under the backdrop), none is drawn whole after the first, and each shows what it shows
// drawn whole.
struct HintClosed {
    std::vector<std::string> frames;
    size_t frameBytes = 0;
    int drawnWhole = 0;  // after the first: drawn, not kept, nothing from a copy
    int fromUnder = 0;
    std::vector<bool> heldBack;  // ticks that drew part of a frame and presented nothing
};

// `framesHeldBack`: the view goes on showing the frame before until the next is presented, as a
// window does, so a new screen's first frame may be drawn over ticks.
HintClosed closeTheHintFrameByFrame(Size size, const RenderOptions& options, bool framesHeldBack = false) {
    FixedClock clock{1700000000};
    Renderer& r = Engine::getInstance().getRenderer();
    GameDriver g(int(size.width), int(size.height));
    Engine::getInstance().setRenderOptions(options);
    seedForComparedRuns();
    g.view()->setShowsFrameBeforeUntilPresented(framesHeldBack);
    g.setRasterizing(true);
    HintClosed h;
    bool first = true;
    auto look = [&] {
        const uint64_t kept = Engine::getInstance().getKeptFrames();
        g.step();
        std::string rgba;
        int w = 0, ht = 0;
        EXPECT_TRUE(r.readScreenPixels(rgba, w, ht));
        h.frames.push_back(pw_test::pack(rgba));
        h.frameBytes = rgba.size();
        const bool drawn = Engine::getInstance().getKeptFrames() == kept;
        const bool held = r.getStats().heldBack > 0;
        h.heldBack.push_back(held);
        if (drawn && !first && !held && r.getStats().quadsFromCopy == 0) ++h.drawnWhole;
        if (r.getStats().underRestores > 0) ++h.fromUnder;
        first = false;
    };
    Engine::getInstance().replaceScene(Level_One::createScene());
    for (int i = 0; i < 70; ++i) look();  // the still hint, past the start-up gate
    Level_One* level = g.findLayer<Level_One>();
    EXPECT_TRUE(level && level->Hint_Close);
    if (level && level->Hint_Close) {
        const Vec2 close = GameDriver::worldCenter(level->Hint_Close);
        g.touchDownWorld(close);
        g.touchUpWorld(close);
    }
    for (int i = 0; i < 40; ++i) look();  // the button's press, the popup's going, the level
    EXPECT_EQ(level ? level->getChildByTag(Level_Base::kHintTag) : nullptr, nullptr) << "the hint is gone";
    g.setRasterizing(false);
    Engine::getInstance().setRenderOptions(RenderOptions());
    return h;
}

class HintCloseFrames : public ::testing::TestWithParam<Size> {};

TEST_P(HintCloseFrames, StartFromACopyAndShowWhatFramesDrawnWholeShow) {
    const Size size = GetParam();
    const HintClosed shipped = closeTheHintFrameByFrame(size, RenderOptions());
    EXPECT_EQ(shipped.drawnWhole, 0);
    EXPECT_EQ(shipped.fromUnder, 1) << "the frame the popup goes in";
    const bool designSize = size.width == 1136 && size.height == 640;
    const pw_test::Bound seams{designSize ? 0 : 1, designSize ? 0 : size_t(size.width * size.height / 1000)};
    const struct {
        const char* name;
        bool RenderOptions::*saving;
    } ways[] = {{"no copies under a dimmer", &RenderOptions::underCopies},
                {"no frame copies", &RenderOptions::frameCopies},
                {"changes under a cover counted", &RenderOptions::hiddenChanges}};
    for (const auto& [name, saving] : ways) {
        SCOPED_TRACE(name);
        const HintClosed other = closeTheHintFrameByFrame(size, without(saving));
        if (saving != &RenderOptions::hiddenChanges) {
            EXPECT_EQ(other.fromUnder, 0);
            EXPECT_GT(other.drawnWhole, 0) << "the popup's going at least is drawn whole";
        }
        ASSERT_EQ(shipped.frames.size(), other.frames.size());
        for (size_t i = 0; i < other.frames.size(); ++i)
            EXPECT_TRUE(pw_test::within(pw_test::unpack(shipped.frames[i], shipped.frameBytes),
                                        pw_test::unpack(other.frames[i], other.frameBytes), seams))
                << "frame " << i + 1;
    }
}

// In a window the level's first frame is drawn over ticks (the frame before stays on show): the
// copy it ends with must hold the level under the hint's dimmer apart, or the popup's going is
// drawn whole.
TEST_P(HintCloseFrames, StartFromTheCopyUnderTheDimmerWhenTheFirstFrameIsDrawnOverTicks) {
    const Size size = GetParam();
    const HintClosed shipped = closeTheHintFrameByFrame(size, RenderOptions());
    const HintClosed spread = closeTheHintFrameByFrame(size, RenderOptions(), true);
    EXPECT_GT(std::count(spread.heldBack.begin(), spread.heldBack.end(), true), 0)
        << "the first frame is spread";
    EXPECT_EQ(spread.drawnWhole, 0);
    EXPECT_EQ(spread.fromUnder, 1) << "the frame the popup goes in";
    const bool designSize = size.width == 1136 && size.height == 640;
    const pw_test::Bound seams{designSize ? 0 : 1, designSize ? 0 : size_t(size.width * size.height / 1000)};
    ASSERT_EQ(shipped.frames.size(), spread.frames.size());
    for (size_t i = 0; i < spread.frames.size(); ++i) {
        if (spread.heldBack[i]) continue;
        EXPECT_TRUE(pw_test::within(pw_test::unpack(shipped.frames[i], shipped.frameBytes),
                                    pw_test::unpack(spread.frames[i], spread.frameBytes), seams))
            << "frame " << i + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, HintCloseFrames, ::testing::Values(Size(1136, 640), Size(2340, 1080)),
                         [](const auto& info) {
                             return std::to_string(int(info.param.width)) + "x" +
                                    std::to_string(int(info.param.height));
                         });

}  // namespace
