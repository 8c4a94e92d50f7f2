// Drawing quads on a headless view and reading the pixels back: orientation, colour, blending,
// projection, colour mask and the place of custom commands in the queue.
#include "tests/unit/render_fixture.h"

using namespace twig;
using namespace render_test;

namespace {

class RenderDraw : public RenderFixture {};

TEST_F(RenderDraw, QuadAtBottomLeftOfPointsIsAtBottomLeftOfWrittenPicture) {
    renderer_.setClearColor({0, 0, 1, 1});
    renderer_.beginFrame();
    addQuad(nullptr, makeQuad(0, 0, 16, 12, {255, 0, 0, 255}));
    renderer_.render();

    Image shot = screen();
    ASSERT_EQ(shot.width, kW);
    ASSERT_EQ(shot.height, kH);
    TempDir dir;
    ASSERT_TRUE(writePNG(dir.file("shot.png"), reinterpret_cast<const unsigned char*>(shot.rgba.data()),
                         shot.width, shot.height));
    auto bytes = Files::getInstance().readFile(dir.file("shot.png"));
    ASSERT_TRUE(bytes);
    Image pic;
    ASSERT_TRUE(decodePNG(*bytes, pic.rgba, pic.width, pic.height));
    ASSERT_EQ(pic.width, kW);
    ASSERT_EQ(pic.height, kH);

    const Px red{255, 0, 0, 255}, blue{0, 0, 255, 255};
    // Picture rows run top-down: the quad's corners are the last rows, first columns.
    EXPECT_TRUE(near(pic.at(0, kH - 1), red));
    EXPECT_TRUE(near(pic.at(15, kH - 12), red));
    EXPECT_TRUE(near(pic.at(16, kH - 1), blue));
    EXPECT_TRUE(near(pic.at(0, kH - 13), blue));
    EXPECT_TRUE(near(pic.at(0, 0), blue));
    EXPECT_TRUE(near(pic.at(kW - 1, 0), blue));
}

TEST_F(RenderDraw, TopRowOfATextureIsAtVZero) {
    // Two rows: red above green.
    const unsigned char px[] = {255, 0, 0, 255, 0, 255, 0, 255};
    Texture* tex = Texture::createWithRGBA(px, 1, 2);
    ASSERT_NE(tex, nullptr);
    addQuad(tex, makeQuad(0, 0, kW, kH));
    renderer_.render();
    Image shot = screen();
    EXPECT_TRUE(near(shot.at(kW / 2, 2), {255, 0, 0, 255}));
    EXPECT_TRUE(near(shot.at(kW / 2, kH - 3), {0, 255, 0, 255}));
}

struct BlendCase {
    const char* name;
    Rgba8 texel;  // straight alpha, as in a PNG; {0,0,0,0} alpha means "no texture"
    bool textured;
    Rgba8 vertex;  // premultiplied, as sprites queue it
    BlendFunc blend;
    RgbaF clear;
    Px want;  // straight alpha, as readScreenPixels gives it
};

// Test names and failures show the case by name.
void PrintTo(const BlendCase& c, std::ostream* os) { *os << c.name; }

class RenderDrawBlend : public RenderFixture, public ::testing::WithParamInterface<BlendCase> {};

TEST_P(RenderDrawBlend, PixelMatchesBlendEquation) {
    const BlendCase& c = GetParam();
    renderer_.setClearColor(c.clear);
    renderer_.beginFrame();
    Texture* tex = c.textured ? solidTexture(c.texel) : nullptr;
    addQuad(tex, makeQuad(8, 8, 16, 16, c.vertex), c.blend);
    renderer_.render();
    Image shot = screen();
    EXPECT_TRUE(near(shot.atGL(16, 16), c.want));
    // Outside the quad the clear colour stays.
    Px clear{int(c.clear.r * 255), int(c.clear.g * 255), int(c.clear.b * 255), int(c.clear.a * 255)};
    if (clear.a == 0) clear = {0, 0, 0, 0};
    EXPECT_TRUE(near(shot.atGL(40, 40), clear));
}

const BlendFunc kPre = BlendFunc::ALPHA_PREMULTIPLIED;

INSTANTIATE_TEST_SUITE_P(
    Cases, RenderDrawBlend,
    ::testing::Values(
        // 255 * 128/255 = 128 red over blue kept at 255 * (1 - 128/255) = 127.
        BlendCase{"HalfRedTexelOverBlue",
                  {255, 0, 0, 128},
                  true,
                  {255, 255, 255, 255},
                  kPre,
                  {0, 0, 1, 1},
                  {128, 0, 127, 255}},
        // A sprite at half opacity queues its colour premultiplied: 128 of white over black.
        BlendCase{"HalfOpacitySprite",
                  {255, 255, 255, 255},
                  true,
                  {128, 128, 128, 128},
                  kPre,
                  {0, 0, 0, 1},
                  {128, 128, 128, 255}},
        // Premultiplied on upload: a transparent texel adds no colour, whatever its RGB says.
        BlendCase{"TransparentTexelAddsNothing",
                  {0, 255, 0, 0},
                  true,
                  {255, 255, 255, 255},
                  kPre,
                  {0, 0, 1, 1},
                  {0, 0, 255, 255}},
        BlendCase{"AdditiveAddsRedToBlue",
                  {255, 0, 0, 255},
                  true,
                  {255, 255, 255, 255},
                  BlendFunc::ADDITIVE,
                  {0, 0, 1, 1},
                  {255, 0, 255, 255}},
        // Straight alpha "over" an opaque screen leaves it opaque (else a capture would be
        // see-through there).
        BlendCase{"StraightAlphaQuadKeepsScreenOpaque",
                  {},
                  false,
                  {255, 0, 0, 128},
                  BlendFunc::ALPHA_NON_PREMULTIPLIED,
                  {0, 0, 1, 1},
                  {128, 0, 127, 255}},
        // Multiplying by the screen: (1, 0.5, 0) times (0.5, 1, 1).
        BlendCase{"MultiplyByTheScreen",
                  {255, 128, 0, 255},
                  true,
                  {255, 255, 255, 255},
                  BlendFunc{BlendFactor::DstColor, BlendFactor::Zero},
                  {0.5f, 1, 1, 1},
                  {128, 128, 0, 255}},
        // On a transparent screen the stored (128,0,0,128) reads back as straight red.
        BlendCase{"ReadBackIsStraightAlpha",
                  {255, 0, 0, 128},
                  true,
                  {255, 255, 255, 255},
                  kPre,
                  {0, 0, 0, 0},
                  {255, 0, 0, 128}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RenderDraw, ProjectionMapsPointsOntoTheWholeFramebuffer) {
    // Points are not pixels: a design frame half the framebuffer's size in each direction.
    struct Case {
        Size points;
        Rect quad;
    } cases[] = {{{kW / 2.f, kH / 2.f}, {4, 2, 8, 6}},
                 {{kW * 2.f, kH * 2.f}, {16, 24, 32, 16}},
                 {{kW, kH}, {10, 5, 20, 10}}};
    for (const Case& c : cases) {
        renderer_.setProjectionSize(c.points);
        renderer_.beginFrame();
        addQuad(nullptr, makeQuad(c.quad.origin.x, c.quad.origin.y, c.quad.size.width, c.quad.size.height,
                                  {0, 255, 0, 255}));
        renderer_.render();
        Image shot = screen();
        const float sx = kW / c.points.width, sy = kH / c.points.height;
        const int x0 = int(c.quad.getMinX() * sx), x1 = int(c.quad.getMaxX() * sx);
        const int y0 = int(c.quad.getMinY() * sy), y1 = int(c.quad.getMaxY() * sy);
        SCOPED_TRACE(testing::Message() << "points " << c.points.width << "x" << c.points.height);
        int lit = 0, wrong = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                bool inside = x >= x0 && x < x1 && y >= y0 && y < y1;
                bool green = shot.atGL(x, y).g == 255;
                lit += green;
                wrong += inside != green;
            }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(lit, (x1 - x0) * (y1 - y0));
    }
}

TEST_F(RenderDraw, ColourMaskIsHonouredAndTheFrameClearIgnoresIt) {
    glColorMask(GL_TRUE, GL_FALSE, GL_FALSE, GL_TRUE);
    addQuad(nullptr, makeQuad(0, 0, kW, kH, {255, 255, 255, 255}));
    renderer_.render();
    EXPECT_TRUE(near(screen().at(5, 5), {255, 0, 0, 255}));

    // Even with nothing writable, the next frame starts from a clean clear colour.
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    renderer_.setClearColor({0, 1, 0, 1});
    renderer_.beginFrame();
    EXPECT_TRUE(near(screen().at(5, 5), {0, 255, 0, 255}));
    GLboolean mask[4];
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_FALSE(mask[0] || mask[1] || mask[2] || mask[3]) << "the clear put the mask back";
}

TEST_F(RenderDraw, CustomCommandsRunInQueueOrderBetweenQuads) {
    std::vector<std::string> order;
    std::vector<Px> seen;
    auto probe = [&](std::string name) {
        return [&, name] {
            order.push_back(name);
            Image px = readBound(kW / 2, kH / 2, 1, 1);
            seen.push_back(px.at(0, 0));
        };
    };
    addQuad(nullptr, makeQuad(0, 0, kW, kH, {255, 0, 0, 255}));
    renderer_.addCustom(probe("after red"));
    // A custom command may leave any state behind; the next quads must not depend on it.
    renderer_.addCustom([] {
        glUseProgram(0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glDisable(GL_BLEND);
        glBlendFunc(GL_ZERO, GL_ZERO);
        glDisableVertexAttribArray(kAttribColor);
    });
    // Half-transparent green: visible only if blending is set up again.
    addQuad(nullptr, makeQuad(0, 0, kW, kH, {0, 128, 0, 128}));
    renderer_.addCustom(probe("after green"));
    EXPECT_TRUE(order.empty()) << "custom commands run when the queue runs, not when queued";
    renderer_.render();

    ASSERT_EQ(order, (std::vector<std::string>{"after red", "after green"}));
    EXPECT_TRUE(near(seen[0], {255, 0, 0, 255}));
    EXPECT_TRUE(near(seen[1], {127, 128, 0, 255}));
    EXPECT_TRUE(near(screen().at(3, 3), {127, 128, 0, 255}));

    // The queue is empty afterwards: running it again draws and calls nothing.
    renderer_.resetStats();
    renderer_.render();
    EXPECT_EQ(order.size(), 2u);
    EXPECT_EQ(renderer_.getDrawCalls(), 0);
}

TEST_F(RenderDraw, RenderInsideACustomCommandRunsOnlyWhatWasQueuedSince) {
    std::vector<Px> seen;
    addQuad(nullptr, makeQuad(0, 0, kW, kH, {255, 0, 0, 255}));
    renderer_.addCustom([&] {
        addQuad(nullptr, makeQuad(0, 0, kW, kH, {0, 0, 255, 255}));
        renderer_.render();
        seen.push_back(readBound(1, 1, 1, 1).at(0, 0));
    });
    addQuad(nullptr, makeQuad(0, 0, kW / 2, kH, {0, 255, 0, 255}));
    renderer_.render();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(near(seen[0], {0, 0, 255, 255}));
    Image shot = screen();
    EXPECT_TRUE(near(shot.at(1, 1), {0, 255, 0, 255}));
    EXPECT_TRUE(near(shot.at(kW - 2, 1), {0, 0, 255, 255}));
}

TEST_F(RenderDraw, ClearDropsTheQueueAndReleasesItsTextures) {
    Texture* tex = solidTexture({255, 255, 255, 255});
    tex->retain();
    Ref::drainDeferred();
    const uint32_t held = tex->getReferenceCount();
    bool ran = false;
    addQuad(tex, makeQuad(0, 0, kW, kH));
    renderer_.addCustom([&] { ran = true; });
    EXPECT_GT(tex->getReferenceCount(), held) << "a queued texture must stay alive";
    renderer_.clear();
    EXPECT_EQ(tex->getReferenceCount(), held);
    renderer_.render();
    EXPECT_FALSE(ran);
    EXPECT_TRUE(near(screen().at(5, 5), {0, 0, 0, 255}));
    tex->release();
}

}  // namespace
