// Batching: consecutive quads that share texture, program and blend go out in one draw call,
// and every quad of a batch still lands where it was queued with its own texture.
#include "tests/unit/render_fixture.h"

using namespace twig;
using namespace render_test;

namespace {

// One step of a queue: a run of quads with one texture/program/blend, or a custom command.
struct Step {
    char texture;  // 'A', 'B', or '-' for none (solid colour); 'C' = a custom command
    int quads = 1;
    bool additive = false;
    bool ownProgram = false;
};

struct BatchCase {
    const char* name;
    std::vector<Step> steps;
    int drawCalls;
};

// Test names and failures show the case by name.
void PrintTo(const BatchCase& c, std::ostream* os) { *os << c.name; }

class RenderBatch : public RenderFixture, public ::testing::WithParamInterface<BatchCase> {};

// Each quad gets its own 2x2 pixel cell, left to right, bottom to top.
constexpr int kCell = 2;
constexpr int kCols = RenderFixture::kW / kCell;

TEST_P(RenderBatch, DrawCallsFollowRunsAndEveryQuadLands) {
    const BatchCase& c = GetParam();
    Texture* a = solidTexture({255, 0, 0, 255});
    Texture* b = solidTexture({0, 255, 0, 255});
    // Same shading as the standard program, but another program object: it must break a batch.
    Program* own = Program::createWithSource(
        "attribute vec4 a_position; attribute vec4 a_color; attribute vec2 a_texCoord;"
        "uniform mat4 u_MVPMatrix; varying vec4 v_color; varying vec2 v_tex;"
        "void main() { gl_Position = u_MVPMatrix * a_position; v_color = a_color; v_tex = a_texCoord; }",
        "precision mediump float; uniform sampler2D u_texture; varying vec4 v_color; varying vec2 v_tex;"
        "void main() { gl_FragColor = v_color * texture2D(u_texture, v_tex); }");
    ASSERT_NE(own, nullptr);

    std::vector<Px> want;  // expected colour per cell
    int customRuns = 0, totalQuads = 0;
    for (const Step& s : c.steps) {
        if (s.texture == 'C') {
            renderer_.addCustom([&] { ++customRuns; });
            continue;
        }
        Texture* tex = s.texture == 'A' ? a : s.texture == 'B' ? b : nullptr;
        Px colour = s.texture == 'A'   ? Px{255, 0, 0, 255}
                    : s.texture == 'B' ? Px{0, 255, 0, 255}
                                       : Px{0, 0, 255, 255};
        std::vector<Quad> quads;
        for (int i = 0; i < s.quads; ++i) {
            int cell = int(want.size());
            quads.push_back(makeQuad(float(cell % kCols * kCell), float(cell / kCols * kCell), kCell, kCell,
                                     tex ? Rgba8{255, 255, 255, 255} : Rgba8{0, 0, 255, 255}));
            want.push_back(colour);
        }
        renderer_.addQuads(tex, s.ownProgram ? own : nullptr,
                           s.additive ? BlendFunc::ADDITIVE : BlendFunc::ALPHA_PREMULTIPLIED, quads.data(),
                           quads.size());
        totalQuads += s.quads;
    }
    ASSERT_LE(int(want.size()), kCols * (kH / kCell));
    renderer_.resetStats();
    renderer_.render();

    EXPECT_EQ(renderer_.getDrawCalls(), c.drawCalls);
    EXPECT_EQ(renderer_.getQuadCount(), totalQuads);
    EXPECT_EQ(customRuns, int(std::count_if(c.steps.begin(), c.steps.end(),
                                            [](const Step& s) { return s.texture == 'C'; })));
    Image shot = screen();
    int wrong = 0;
    for (int cell = 0; cell < kCols * (kH / kCell); ++cell) {
        Px expected = cell < int(want.size()) ? want[cell] : Px{0, 0, 0, 255};
        for (int dy = 0; dy < kCell; ++dy)
            for (int dx = 0; dx < kCell; ++dx)
                if (!near(shot.atGL(cell % kCols * kCell + dx, cell / kCols * kCell + dy), expected)) ++wrong;
    }
    EXPECT_EQ(wrong, 0) << "pixels not showing their quad's texture";
}

INSTANTIATE_TEST_SUITE_P(Runs, RenderBatch,
                         ::testing::Values(
                             // Three runs over two textures: the two leading A calls join.
                             BatchCase{"AABA", {{'A', 2}, {'A', 3}, {'B', 1}, {'A', 4}}, 3},
                             BatchCase{"ThreeHundredOfOneTexture", {{'A', 300}}, 1},
                             BatchCase{"ThreeHundredQueuedOneByOne", std::vector<Step>(300, Step{'A', 1}), 1},
                             BatchCase{"CustomCommandSplits", {{'A', 2}, {'C'}, {'A', 2}}, 2},
                             BatchCase{"BlendChangeSplits", {{'A', 2}, {'A', 2, true}}, 2},
                             BatchCase{"ProgramChangeSplits", {{'A', 2}, {'A', 2, false, true}, {'A', 1}}, 3},
                             BatchCase{"SolidQuadsBatchToo", {{'-', 5}, {'-', 5}, {'B', 1}}, 2},
                             BatchCase{"AlternatingTextures", {{'A'}, {'B'}, {'A'}, {'B'}}, 4}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RenderBatchLarge, BatchBeyondTheIndexRangeIsSplitAndComplete) {
    // More quads than 16-bit indices can address in one call: one pixel each, all must land.
    const int w = 160, h = 128;
    const int n = int(Renderer::kMaxQuadsPerDraw) + 100;
    ASSERT_LE(n, w * h);
    PlatformView* view = createHeadlessView("large", Size(w, h));
    ASSERT_NE(view, nullptr);
    view->retain();
    {
        Renderer r;
        r.setDefaultFramebuffer(view->getDefaultFramebuffer(), w, h);
        r.setProjectionSize(Size(w, h));
        r.beginFrame();
        std::vector<Quad> quads;
        for (int i = 0; i < n; ++i)
            quads.push_back(makeQuad(float(i % w), float(i / w), 1, 1, {255, 255, 0, 255}));
        r.addQuads(nullptr, nullptr, BlendFunc::ALPHA_PREMULTIPLIED, quads.data(), quads.size());
        r.render();
        const int perCall = int(Renderer::kMaxQuadsPerDraw);
        EXPECT_EQ(r.getDrawCalls(), (n + perCall - 1) / perCall);
        EXPECT_EQ(r.getQuadCount(), n);
        Image shot;
        ASSERT_TRUE(r.readScreenPixels(shot.rgba, shot.width, shot.height));
        int wrong = 0;
        for (int i = 0; i < w * h; ++i) {
            bool lit = shot.atGL(i % w, i / w).g == 255;
            wrong += lit != (i < n);
        }
        EXPECT_EQ(wrong, 0);
    }
    ProgramCache::getInstance().clear();
    safeRelease(view);
    Ref::drainDeferred();
}

class RenderStats : public RenderFixture {};

TEST_F(RenderStats, CountsAddUpOverPassesUntilTheNextFrame) {
    Texture* a = solidTexture({255, 0, 0, 255});
    Quad q = makeQuad(0, 0, 4, 4);
    renderer_.beginFrame();
    renderer_.addQuads(a, nullptr, BlendFunc::ALPHA_PREMULTIPLIED, &q, 1);
    renderer_.render();
    // An off-screen pass within the same frame counts into the frame.
    renderer_.addQuads(a, nullptr, BlendFunc::ALPHA_PREMULTIPLIED, &q, 1);
    renderer_.addQuads(a, nullptr, BlendFunc::ADDITIVE, &q, 1);
    renderer_.render();
    EXPECT_EQ(renderer_.getDrawCalls(), 3);
    EXPECT_EQ(renderer_.getQuadCount(), 3);
    renderer_.beginFrame();
    EXPECT_EQ(renderer_.getDrawCalls(), 0);
    EXPECT_EQ(renderer_.getQuadCount(), 0);
}

}  // namespace
