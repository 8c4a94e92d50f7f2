// A batch of white quads samples its texture without the colour multiply. It must draw the same
// pixels as the plain path, and any tint, fade or program of the game's in a batch keeps the
// multiply for the whole batch.
#include "tests/unit/render_fixture.h"

using namespace twig;
using namespace render_test;

namespace {

class RenderUntinted : public RenderFixture {
protected:
    void TearDown() override {
        renderer_.setSavingWork(true);
        RenderFixture::TearDown();
    }
};

// Left half opaque red, right half half-transparent blue (premultiplied on upload), so that a
// stretched quad blends and filters across the edge.
Texture* twoColourTexture() {
    std::string px;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            px += x < 2 ? std::string{char(255), 0, 0, char(255)} : std::string{0, 0, char(255), char(128)};
    return Texture::createWithRGBA(reinterpret_cast<const unsigned char*>(px.data()), 4, 4);
}

struct TintCase {
    const char* name;
    Rgba8 second;     // the colour of the second of two quads in one batch
    bool ownProgram;  // the quads name a program of the game's (the same shader source)
    bool savingWork;
    int untintedDraws;
    Px leftOfSecond;  // the second quad's red half, on the black screen
};
void PrintTo(const TintCase& c, std::ostream* os) { *os << c.name; }

class RenderUntintedCase : public RenderUntinted, public ::testing::WithParamInterface<TintCase> {};

TEST_P(RenderUntintedCase, TheMultiplyIsLeftOutOnlyWhereEveryColourIsWhite) {
    const TintCase& c = GetParam();
    Texture* tex = twoColourTexture();
    ASSERT_NE(tex, nullptr);
    Program* own = nullptr;
    if (c.ownProgram) {
        own = Program::createWithSource(
            "attribute vec4 a_position; attribute vec4 a_color; attribute vec2 a_texCoord;"
            "uniform mat4 u_MVPMatrix; varying lowp vec4 v_color; varying mediump vec2 v_texCoord;"
            "void main() { gl_Position = u_MVPMatrix * a_position; v_color = a_color; v_texCoord = "
            "a_texCoord; }",
            "precision mediump float; uniform sampler2D u_texture; varying lowp vec4 v_color;"
            "varying mediump vec2 v_texCoord;"
            "void main() { gl_FragColor = v_color * texture2D(u_texture, v_texCoord); }");
        ASSERT_NE(own, nullptr);
    }
    auto draw = [&](bool saving, RenderStats& stats) {
        renderer_.setSavingWork(saving);
        renderer_.beginFrame();
        // Stretched 4x4 texels to 24x20 points: filtered, blended.
        addQuad(tex, makeQuad(2, 4, 24, 20, {255, 255, 255, 255}), BlendFunc::ALPHA_PREMULTIPLIED, own);
        addQuad(tex, makeQuad(34, 4, 24, 20, c.second), BlendFunc::ALPHA_PREMULTIPLIED, own);
        renderer_.render();
        stats = renderer_.getStats();
        return screen();
    };
    RenderStats plainStats, stats;
    Image plain = draw(false, plainStats);
    Image got = draw(c.savingWork, stats);
    EXPECT_EQ(stats.drawCalls, 1);  // one state: one command, either way
    EXPECT_EQ(stats.untintedDraws, c.untintedDraws);
    EXPECT_EQ(plainStats.untintedDraws, 0);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) ASSERT_TRUE(near(got.at(x, y), plain.at(x, y))) << x << "," << y;
    // The first quad untinted: red, and blue at half over black; the second as its colour says.
    EXPECT_TRUE(near(got.atGL(6, 14), {255, 0, 0, 255}));
    EXPECT_TRUE(near(got.atGL(22, 14), {0, 0, 128, 255}));
    EXPECT_TRUE(near(got.atGL(38, 14), c.leftOfSecond));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RenderUntintedCase,
    ::testing::Values(TintCase{"BothWhite", {255, 255, 255, 255}, false, true, 1, {255, 0, 0, 255}},
                      TintCase{"OneTinted", {255, 128, 128, 255}, false, true, 0, {255, 0, 0, 255}},
                      TintCase{"OneGreyed", {128, 128, 128, 255}, false, true, 0, {128, 0, 0, 255}},
                      TintCase{"OneFaded", {128, 128, 128, 128}, false, true, 0, {128, 0, 0, 255}},
                      TintCase{"GamesOwnProgram", {255, 255, 255, 255}, true, true, 0, {255, 0, 0, 255}},
                      TintCase{"PlainPath", {255, 255, 255, 255}, false, false, 0, {255, 0, 0, 255}}),
    [](const ::testing::TestParamInfo<TintCase>& i) { return std::string(i.param.name); });

// Opaque pictures drawn without blending take the same program.
TEST_F(RenderUntinted, AnUnblendedWhiteBatchIsUntintedToo) {
    Texture* tex = twoColourTexture();
    ASSERT_NE(tex, nullptr);
    renderer_.beginFrame();
    addQuad(tex, makeQuad(0, 0, 32, 24, {255, 255, 255, 255}), BlendFunc::REPLACE);
    renderer_.render();
    EXPECT_EQ(renderer_.getStats().untintedDraws, 1);
    // Replaced: the blue half's alpha reaches the screen as it is in the texture.
    EXPECT_TRUE(near(screen().atGL(4, 12), {255, 0, 0, 255}));
}

}  // namespace
