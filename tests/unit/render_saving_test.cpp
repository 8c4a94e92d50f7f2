// The work the renderer saves must never show: quads off the target are left out and their
// neighbours join one draw call; opaque pictures draw unblended and one-colour pictures as flat
// colour; pictures on shared pages draw as they would from textures of their own; a page goes
// when the last of its pictures does. Each case is drawn both ways and the pixels compared.
#include <algorithm>

#include "engine/render/program.h"
#include "engine/scene/engine.h"
#include "engine/scene/sprite.h"
#include "tests/unit/render_fixture.h"

using namespace twig;
using namespace render_test;

namespace {

class RenderSaving : public RenderFixture {
protected:
    void TearDown() override {
        renderer_.setSavingWork(true);
        PictureCache::getInstance().setSharedPages(true);
        RenderFixture::TearDown();
    }
    // Runs fn's queue on a cleared screen, one way; returns the picture and the costs.
    Image drawWith(bool saving, const std::function<void()>& queue, RenderStats* stats = nullptr) {
        renderer_.setSavingWork(saving);
        renderer_.beginFrame();
        queue();
        renderer_.render();
        if (stats) *stats = renderer_.getStats();
        return screen();
    }
    // The same as the frame loop draws a frame (frames that start as the one before from its copy).
    Image drawFrameWith(bool saving, const std::function<void()>& queue, RenderStats* stats = nullptr) {
        renderer_.setSavingWork(saving);
        renderer_.beginFrame(false);
        queue();
        renderer_.renderFrame();
        if (stats) *stats = renderer_.getStats();
        return screen();
    }
    static int differing(const Image& a, const Image& b, int tol = 2) {
        int n = 0;
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x) n += !near(a.at(x, y), b.at(x, y), tol);
        return n;
    }
    std::string writePicture(const TempDir& dir, const std::string& name, int w, int h,
                             const std::function<Rgba8(int, int)>& px) {
        std::string rgba;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                Rgba8 c = px(x, y);
                rgba += {char(c.r), char(c.g), char(c.b), char(c.a)};
            }
        EXPECT_TRUE(writePNG(dir.file(name), reinterpret_cast<const unsigned char*>(rgba.data()), w, h));
        return name;
    }
};

struct OffCase {
    const char* name;
    float x, y, w, h;
};
void PrintTo(const OffCase& c, std::ostream* os) { *os << c.name; }

class RenderSavingOff : public RenderSaving, public ::testing::WithParamInterface<OffCase> {};

// Two red quads with a green one between them that nothing of shows.
TEST_P(RenderSavingOff, QuadOffTheTargetIsLeftOutAndItsNeighboursJoin) {
    const OffCase& c = GetParam();
    Texture* red = solidTexture({255, 0, 0, 255});
    Texture* green = solidTexture({0, 255, 0, 255});
    auto queue = [&] {
        addQuad(red, makeQuad(4, 4, 10, 10));
        addQuad(green, makeQuad(c.x, c.y, c.w, c.h));
        addQuad(red, makeQuad(30, 20, 10, 10));
    };
    RenderStats plain, saving;
    Image a = drawWith(false, queue, &plain), b = drawWith(true, queue, &saving);
    EXPECT_EQ(differing(a, b), 0);
    EXPECT_TRUE(near(b.atGL(8, 8), {255, 0, 0, 255}));
    EXPECT_TRUE(near(b.atGL(35, 25), {255, 0, 0, 255}));
    EXPECT_EQ(plain.drawCalls, 3);
    EXPECT_EQ(plain.culled, 0);
    EXPECT_EQ(saving.drawCalls, 1);
    EXPECT_EQ(saving.culled, 1);
    EXPECT_EQ(saving.textureSwitches, 1);
    EXPECT_DOUBLE_EQ(saving.area, 200);
}

INSTANTIATE_TEST_SUITE_P(
    Edges, RenderSavingOff,
    ::testing::Values(OffCase{"LeftTouchingTheEdge", -10, 10, 10, 10}, OffCase{"Right", 64, 10, 10, 10},
                      OffCase{"Below", 10, -30, 10, 10}, OffCase{"AboveTouching", 10, 48, 10, 10},
                      OffCase{"Parked", 9000, 9500, 80, 80}, OffCase{"ZeroSizeInside", 20, 20, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct HiddenCase {
    const char* name;
    Rect below;  // a red quad queued first
    enum Cover { Upright, Turned, Blended, GameProgram, AfterACustomCommand } cover;
    int hidden;
};
void PrintTo(const HiddenCase& c, std::ostream* os) { *os << c.name; }

class RenderSavingHidden : public RenderSaving, public ::testing::WithParamInterface<HiddenCase> {};

// A red quad, then a green one over (4,4)-(52,40) that is opaque, drawn without blending.
TEST_P(RenderSavingHidden, QuadWhollyUnderAnOpaqueQuadIsLeftOut) {
    const HiddenCase& c = GetParam();
    Texture* red = solidTexture({255, 0, 0, 255});
    Texture* green = solidTexture({0, 200, 0, 255});
    // A program of the game's may leave pixels alone: this one leaves the left third.
    Program* partial = Program::createWithSource(
        "attribute vec4 a_position; attribute vec2 a_texCoord; uniform mat4 u_MVPMatrix; varying vec2 v_uv;\n"
        "void main() { gl_Position = u_MVPMatrix * a_position; v_uv = a_texCoord; }\n",
        "precision mediump float; uniform sampler2D u_texture; varying vec2 v_uv;\n"
        "void main() { if (gl_FragCoord.x < 20.0) discard; gl_FragColor = texture2D(u_texture, v_uv); }\n");
    ASSERT_NE(partial, nullptr);
    auto queue = [&] {
        addQuad(red, makeQuad(c.below.origin.x, c.below.origin.y, c.below.size.width, c.below.size.height,
                              {255, 255, 255, 255}));
        Quad cover = makeQuad(4, 4, 48, 36, {255, 255, 255, 255});
        if (c.cover == HiddenCase::Turned)
            for (Vertex* v : {&cover.bl, &cover.br, &cover.tl, &cover.tr}) v->x += (v->y - 4) * 0.05f;
        if (c.cover == HiddenCase::AfterACustomCommand) renderer_.addCustom([] {});
        const BlendFunc blend =
            c.cover == HiddenCase::Blended ? BlendFunc::ALPHA_PREMULTIPLIED : BlendFunc::REPLACE;
        addQuad(green, cover, blend, c.cover == HiddenCase::GameProgram ? partial : nullptr);
    };
    RenderStats plain, saving;
    Image a = drawWith(false, queue, &plain), b = drawWith(true, queue, &saving);
    EXPECT_EQ(differing(a, b), 0);
    EXPECT_EQ(plain.hidden, 0);
    EXPECT_EQ(saving.hidden, c.hidden);
    if (c.hidden) {
        EXPECT_EQ(saving.quads, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Covers, RenderSavingHidden,
    ::testing::Values(HiddenCase{"WhollyUnder", Rect(10, 10, 8, 8), HiddenCase::Upright, 1},
                      HiddenCase{"EdgeToEdge", Rect(4, 4, 48, 36), HiddenCase::Upright, 1},
                      HiddenCase{"OnePointOut", Rect(4, 4, 48, 37), HiddenCase::Upright, 0},
                      HiddenCase{"UnderATurnedCover", Rect(20, 20, 4, 4), HiddenCase::Turned, 0},
                      HiddenCase{"UnderABlendedCover", Rect(10, 10, 8, 8), HiddenCase::Blended, 0},
                      HiddenCase{"UnderAGameProgram", Rect(6, 10, 30, 8), HiddenCase::GameProgram, 0},
                      HiddenCase{"BeforeACustomCommand", Rect(10, 10, 8, 8), HiddenCase::AfterACustomCommand,
                                 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RenderSaving, QuadPartlyOnTheTargetIsDrawn) {
    Texture* green = solidTexture({0, 255, 0, 255});
    RenderStats saving;
    Image shot = drawWith(
        true, [&] { addQuad(green, makeQuad(-5, -5, 10, 10)); }, &saving);
    EXPECT_EQ(saving.culled, 0);
    EXPECT_DOUBLE_EQ(saving.area, 25) << "only the part on the target counts";
    EXPECT_TRUE(near(shot.atGL(2, 2), {0, 255, 0, 255}));
    EXPECT_TRUE(near(shot.atGL(7, 7), {0, 0, 0, 255}));
}

struct ScanCase {
    const char* name;
    std::vector<Rgba8> texels;  // 2 x 2, straight alpha
    bool opaque, uniform;
    Rgba8 colour;  // premultiplied, when uniform
};
void PrintTo(const ScanCase& c, std::ostream* os) { *os << c.name; }

class RenderSavingScan : public RenderSaving, public ::testing::WithParamInterface<ScanCase> {};

TEST_P(RenderSavingScan, UploadFindsOpaqueAndOneColourPictures) {
    const ScanCase& c = GetParam();
    std::string px;
    for (Rgba8 t : c.texels) px += {char(t.r), char(t.g), char(t.b), char(t.a)};
    Texture* t = Texture::createWithRGBA(reinterpret_cast<const unsigned char*>(px.data()), 2, 2);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->isOpaque(), c.opaque);
    EXPECT_EQ(t->isUniform(), c.uniform);
    if (c.uniform) {
        Rgba8 u = t->getUniformColor();
        EXPECT_EQ(std::vector<int>({u.r, u.g, u.b, u.a}),
                  std::vector<int>({c.colour.r, c.colour.g, c.colour.b, c.colour.a}));
    }
    // A one-colour picture keeps one texel on the GPU and still reads back whole.
    EXPECT_EQ(t->getBytes(), c.uniform ? 4u : 16u);
    std::string back;
    ASSERT_TRUE(t->readPixels(back));
    ASSERT_EQ(back.size(), 16u);
    for (size_t i = 0; i < 4; ++i) {
        const Rgba8& in = c.texels[i];
        const auto* got = reinterpret_cast<const unsigned char*>(&back[i * 4]);
        EXPECT_TRUE(near(Px{got[0], got[1], got[2], got[3]},
                         Px{in.r * in.a / 255, in.g * in.a / 255, in.b * in.a / 255, in.a}, 1))
            << "texel " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, RenderSavingScan,
    ::testing::Values(
        ScanCase{"OpaqueOneColour", std::vector<Rgba8>(4, {10, 20, 30, 255}), true, true, {10, 20, 30, 255}},
        ScanCase{"OpaqueVaried",
                 {{10, 20, 30, 255}, {10, 20, 30, 255}, {10, 20, 31, 255}, {10, 20, 30, 255}},
                 true,
                 false,
                 {}},
        // The popup dimmer: black at alpha 153.
        ScanCase{"DimmerBlack", std::vector<Rgba8>(4, {0, 0, 0, 153}), false, true, {0, 0, 0, 153}},
        ScanCase{
            "TranslucentColour", std::vector<Rgba8>(4, {255, 100, 0, 128}), false, true, {128, 50, 0, 128}},
        // Colour under alpha 0 differs but premultiplies to the same nothing.
        ScanCase{"ClearWithStrayColours",
                 {{0, 0, 0, 0}, {255, 0, 0, 0}, {0, 9, 0, 0}, {0, 0, 0, 0}},
                 false,
                 true,
                 {0, 0, 0, 0}},
        ScanCase{"OneTexelSeeThrough",
                 {{10, 20, 30, 255}, {10, 20, 30, 255}, {10, 20, 30, 254}, {10, 20, 30, 255}},
                 false,
                 false,
                 {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Tinted, faded and turned sprites of an opaque picture and a one-colour picture.
TEST_F(RenderSaving, OpaqueAndOneColourSpritesDrawTheSameForLess) {
    std::string px;
    for (int i = 0; i < 16; ++i) px += {char(40 + i * 12), char(200 - i * 10), char(90), char(255)};
    Texture* varied = Texture::createWithRGBA(reinterpret_cast<const unsigned char*>(px.data()), 4, 4);
    Texture* dimmer = solidTexture({0, 0, 0, 153}, 8, 8);
    Texture* orange = solidTexture({255, 120, 0, 200}, 8, 8);
    ASSERT_TRUE(varied && dimmer && orange);
    struct Look {
        Texture* texture;
        Vec2 at;
        float scale, rotation;
        uint8_t opacity;
        Rgb8 tint;
    };
    const Look looks[] = {
        {varied, {12, 12}, 4, 0, 255, {255, 255, 255}},   // opaque: no blending
        {varied, {40, 12}, 3, 30, 128, {255, 255, 255}},  // faded: blended again
        {dimmer, {32, 24}, 8, 0, 255, {255, 255, 255}},   // flat black over everything
        {orange, {48, 36}, 2, 45, 200, {100, 255, 50}},   // flat, tinted, faded, turned
    };
    std::vector<Sprite*> sprites;
    for (const Look& l : looks) {
        Sprite* s = retained(Sprite::createWithTexture(l.texture));
        s->setPosition(l.at);
        s->setScale(l.scale);
        s->setRotation(l.rotation);
        s->setOpacity(l.opacity);
        s->setColor(l.tint);
        sprites.push_back(s);
    }
    auto queue = [&] {
        for (Sprite* s : sprites) s->visit(renderer_, AffineTransform(), 255);
    };
    RenderStats plain, saving;
    Image a = drawWith(false, queue, &plain), b = drawWith(true, queue, &saving);
    EXPECT_EQ(differing(a, b), 0);
    EXPECT_DOUBLE_EQ(plain.area, saving.area);
    EXPECT_NEAR(saving.blendedArea, plain.blendedArea - 16 * 16, 0.01) << "the opaque sprite at full opacity";
    EXPECT_LT(saving.texturedArea, plain.texturedArea - 900) << "the two one-colour sprites sample nothing";
    for (Sprite* s : sprites) s->release();
}

struct ExtentCase {
    const char* name;
    int w, h;
    std::function<uint8_t(int, int)> alpha;
    Rect visible;       // what the upload must find
    bool opaqueInside;  // whether it finds an opaque middle worth drawing apart
    float share = 0;    // of the opaque texels it covers at least
};
void PrintTo(const ExtentCase& c, std::ostream* os) { *os << c.name; }

class RenderSavingExtent : public RenderSaving, public ::testing::WithParamInterface<ExtentCase> {};

// Opaque texels [m, side - m) in both directions, a soft band of `soft` texels around them.
std::function<uint8_t(int, int)> framed(int w, int h, int m, int soft = 0) {
    return [=](int x, int y) {
        const int d = std::min({x - m + soft, y - m + soft, w - m + soft - 1 - x, h - m + soft - 1 - y});
        if (d < 0) return uint8_t(0);
        return d >= soft ? uint8_t(255) : uint8_t(40 + d * 200 / std::max(soft, 1));
    };
}

TEST_P(RenderSavingExtent, UploadFindsWhereThePictureShowsAndWhereItIsOpaque) {
    const ExtentCase& c = GetParam();
    std::string px;
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) px += {char(x), char(y), char(90), char(c.alpha(x, y))};
    Texture* t = Texture::createWithRGBA(reinterpret_cast<const unsigned char*>(px.data()), c.w, c.h);
    ASSERT_NE(t, nullptr);
    const PictureExtent& e = t->getExtent();
    EXPECT_EQ(e.visible.origin, c.visible.origin);
    EXPECT_EQ(e.visible.size, c.visible.size);
    ASSERT_EQ(e.opaqueInside.size.width > 0, c.opaqueInside);
    if (!c.opaqueInside) return;
    // Every texel linear filtering reads inside it is opaque: the rect and a texel around it.
    int opaque = 0;
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
            opaque += c.alpha(x, y) == 255;
            if (x + 1 < e.opaqueInside.getMinX() || x > e.opaqueInside.getMaxX() ||
                y + 1 < e.opaqueInside.getMinY() || y > e.opaqueInside.getMaxY())
                continue;
            ASSERT_EQ(c.alpha(x, y), 255) << "at " << x << "," << y;
        }
    EXPECT_GT(e.opaqueInside.size.width * e.opaqueInside.size.height, c.share * float(opaque));
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, RenderSavingExtent,
    ::testing::Values(
        ExtentCase{"NothingShows", 8, 8, [](int, int) { return uint8_t(0); }, Rect(), false},
        // One texel, and the texel of margin filtering needs around it.
        ExtentCase{"OneTexel", 10, 8, [](int x, int y) { return uint8_t(x == 5 && y == 3 ? 200 : 0); },
                   Rect(4, 2, 3, 3), false},
        ExtentCase{"CornersClampTheMargin", 10, 8,
                   [](int x, int y) { return uint8_t((x == 0 && y == 0) || (x == 9 && y == 7) ? 1 : 0); },
                   Rect(0, 0, 10, 8), false},
        ExtentCase{"Opaque", 300, 260, [](int, int) { return uint8_t(255); }, Rect(0, 0, 300, 260), true,
                   0.99f},
        ExtentCase{"FramedWithASoftEdge", 300, 260, framed(300, 260, 30, 6), Rect(23, 23, 254, 214), true,
                   0.8f},
        ExtentCase{"SmallFramed", 100, 90, framed(100, 90, 10), Rect(9, 9, 82, 72), false},
        // An opaque ring round a see-through hole: the middle found is in the ring, not the hole.
        ExtentCase{"Ring", 320, 320,
                   [](int x, int y) {
                       const bool hole = x > 60 && x < 260 && y > 60 && y < 260;
                       return uint8_t(hole ? 0 : 255);
                   },
                   Rect(0, 0, 320, 320), true, 0.2f}),
    [](const auto& info) { return std::string(info.param.name); });

// A picture with see-through margins, a soft edge and a big opaque middle (and a small one on a
// page) drawn scaled, turned, flipped, tinted, faded and in part over two layers: only what shows
// reaches the rasteriser, the big middle unblended, and the picture stays the same.
TEST_F(RenderSaving, MarginsLeftOutAndOpaqueMiddlesUnblendedDrawTheSame) {
    TempDir dir;
    Files::getInstance().setSearchPaths({dir.path.string()});
    const auto framedAlpha = framed(480, 380, 60, 12);
    writePicture(dir, "framed.png", 480, 380, [&](int x, int y) {
        return Rgba8{uint8_t(x * 255 / 480), uint8_t(y * 255 / 380), uint8_t(x % 7 * 30), framedAlpha(x, y)};
    });
    const auto dotAlpha = framed(40, 30, 9, 3);
    writePicture(dir, "dot.png", 40, 30, [&](int x, int y) {
        return Rgba8{255, uint8_t(x * 6), 40, dotAlpha(x, y)};
    });
    struct Look {
        const char* file;
        Vec2 at;
        float scale, rotation;
        uint8_t opacity;
        Rgb8 tint;
        bool flipX, flipY;
        Rect part;  // texels of the picture shown; empty for the whole
    };
    const Look looks[] = {
        {"framed.png", {14, 24}, 0.12f, 0, 255, {255, 255, 255}, false, false, {}},
        {"framed.png", {40, 30}, 0.1f, 30, 255, {255, 255, 255}, false, false, {}},
        {"framed.png", {50, 12}, 0.08f, 0, 255, {200, 120, 255}, true, true, {}},
        {"framed.png", {30, 10}, 0.09f, 0, 140, {255, 255, 255}, false, false, {}},
        // a bar filled to 40%, and a part that starts in the see-through margin
        {"framed.png", {10, 40}, 0.11f, 0, 255, {255, 255, 255}, false, false, {0, 0, 190, 380}},
        {"framed.png", {56, 40}, 0.14f, 12, 255, {255, 255, 255}, true, false, {10, 30, 200, 160}},
        {"dot.png", {8, 8}, 1.4f, 20, 255, {255, 255, 255}, true, false, {}},
        {"dot.png", {26, 40}, 0.9f, 0, 200, {90, 255, 90}, false, true, {}},
    };
    auto draw = [&](bool saving, RenderStats& stats) {
        std::vector<Sprite*> sprites;
        for (const Look& l : looks) {
            Sprite* s = retained(Sprite::create(l.file));
            if (l.part.size.width > 0) {
                const Rect& whole = s->getTextureRect();
                s->setTextureRect(Rect(whole.getMinX() + l.part.getMinX(), whole.getMinY() + l.part.getMinY(),
                                       l.part.size.width, l.part.size.height));
            }
            s->setPosition(l.at);
            s->setScale(l.scale);
            s->setRotation(l.rotation);
            s->setOpacity(l.opacity);
            s->setColor(l.tint);
            s->setFlippedX(l.flipX);
            s->setFlippedY(l.flipY);
            sprites.push_back(s);
        }
        EXPECT_EQ(sprites[0]->getContentSize(), Size(480, 380)) << "the sprite keeps its size";
        // Two layers below them, as a popup has the level and its dimmer below it.
        Texture* grey = solidTexture({90, 90, 90, 255});
        Texture* blue = solidTexture({0, 0, 255, 100});
        Image shot = drawWith(
            saving,
            [&] {
                addQuad(grey, makeQuad(0, 0, kW, kH, {255, 255, 255, 255}), BlendFunc::REPLACE);
                addQuad(blue, makeQuad(0, 0, kW, kH, {255, 255, 255, 255}));
                for (Sprite* s : sprites) s->visit(renderer_, AffineTransform(), 255);
            },
            &stats);
        stats.area -= 2 * kW * kH;
        stats.blendedArea -= kW * kH;
        for (Sprite* s : sprites) s->release();
        return shot;
    };
    RenderStats plain, saving;
    Image a = draw(false, plain), b = draw(true, saving);
    EXPECT_EQ(differing(a, b), 0);
    // The margins are a third of each picture; the middles of the big upright opaque ones go
    // unblended.
    EXPECT_LT(saving.area, plain.area * 0.75);
    EXPECT_LT(saving.blendedArea, saving.area * 0.75);
    EXPECT_GT(saving.quads, plain.quads) << "rims and middles";
}

struct CopyCase {
    const char* name;
    Size points;  // the projection over the 64 x 48 pixels
    Vec2 at;
    float scale;
};
void PrintTo(const CopyCase& c, std::ostream* os) { *os << c.name; }

class RenderSavingCopy : public RenderSaving, public ::testing::WithParamInterface<CopyCase> {};

// A big opaque picture, shrunk, at a place between pixels, as the frame loop draws it: drawn the
// ordinary way while it moves or changes, copied with the screen once it stays put, and from then
// on the frame starts from that copy, the same pixels every frame.
TEST_P(RenderSavingCopy, ABigOpaquePictureThatStaysPutIsCopiedOneToOne) {
    const CopyCase& c = GetParam();
    std::string px;
    for (int y = 0; y < 70; ++y)
        for (int x = 0; x < 90; ++x) px += {char(x * 2), char(y * 3), char((x * y) % 251), char(255)};
    Texture* tex = Texture::createWithRGBA(reinterpret_cast<const unsigned char*>(px.data()), 90, 70);
    ASSERT_NE(tex, nullptr);
    Sprite* s = retained(Sprite::createWithTexture(tex));
    s->setScale(c.scale);
    renderer_.setProjectionSize(c.points);
    // What each frame does to the picture before it is drawn, the draws that frame takes, whether
    // it starts from the copy (a memory copy back onto the screen, no draw) and whether it copies
    // the screen.
    struct Frame {
        std::function<void()> change;
        int draws, restores, copies;
    };
    const Frame frames[] = {
        {[&] { s->setPosition(c.at); }, 1, 0, 1},                   // new: drawn, and copied at once
        {[] {}, 0, 1, 0},                                           // the copy alone
        {[] {}, 0, 1, 0},                                           //
        {[&] { s->setPosition(c.at + Vec2(0.25f, 0)); }, 1, 0, 0},  // moved: as it is again
        {[] {}, 1, 0, 1},                                           // put: drawn into the copy
        {[&] {
             s->setColor({200, 255, 180});
         },
         1, 0, 0},  // tinted: as it is
        {[] {}, 1, 0, 1},
        {[] {}, 0, 1, 0},
    };
    int k = 0;
    for (const Frame& f : frames) {
        f.change();
        auto queue = [&] { s->visit(renderer_, AffineTransform(), 255); };
        RenderStats saving;
        Image plain = drawFrameWith(false, queue), kept = drawFrameWith(true, queue, &saving);
        EXPECT_EQ(differing(plain, kept), 0) << "frame " << k;
        EXPECT_EQ(saving.drawCalls, f.draws) << "frame " << k;
        EXPECT_EQ(saving.copyRestores, f.restores) << "frame " << k;
        EXPECT_EQ(saving.screenCopies, f.copies) << "frame " << k;
        EXPECT_EQ(saving.repairCopies + saving.underCopies, 0) << "frame " << k;
        ++k;
    }
    s->release();
}

INSTANTIATE_TEST_SUITE_P(
    Screens, RenderSavingCopy,
    ::testing::Values(CopyCase{"PointsArePixels", Size(64, 48), Vec2(31.3f, 23.6f), 0.72f},
                      CopyCase{"TwoPixelsAPoint", Size(32, 24), Vec2(15.8f, 12.1f), 0.36f},
                      CopyCase{"PartlyOffTheScreen", Size(64, 48), Vec2(12.5f, 20.0f), 0.8f}),
    [](const auto& info) { return std::string(info.param.name); });

// Four opaque pictures of clashing colours side by side on one page, drawn enlarged, shrunk and
// at half-pixel places: no colour of a neighbour creeps in at the edges.
TEST_F(RenderSaving, PicturesOnAPageDrawLikePicturesOfTheirOwn) {
    TempDir dir;
    Files::getInstance().setSearchPaths({dir.path.string()});
    const Rgba8 colours[] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 128}};
    std::vector<std::string> files;
    for (int k = 0; k < 4; ++k)
        files.push_back(writePicture(dir, "p" + std::to_string(k) + ".png", 6 + k, 5, [&](int x, int y) {
            Rgba8 c = colours[k];
            // Darker texels here and there: no picture is of one colour (those have no page).
            if ((x + y) % 3 == 0) c = {uint8_t(c.r / 2), uint8_t(c.g / 2), uint8_t(c.b / 2), c.a};
            return c;
        }));
    files.push_back(writePicture(dir, "big.png", 600, 4, [](int x, int) {
        return Rgba8{uint8_t(x), 9, 9, 255};
    }));

    auto draw = [&](bool pages) {
        auto& cache = PictureCache::getInstance();
        cache.dropAllTextures();
        cache.setSharedPages(pages);
        std::vector<Sprite*> sprites;
        for (size_t k = 0; k < files.size(); ++k) {
            for (float scale : {2.7f, 0.6f}) {
                Sprite* s = retained(Sprite::create(files[k]));
                s->setPosition(Vec2(6.5f + float(k) * 12.25f, scale > 1 ? 30.5f : 8.25f));
                s->setScale(k == 4 ? scale / 20 : scale);
                sprites.push_back(s);
            }
        }
        Image shot = drawWith(true, [&] {
            for (Sprite* s : sprites) s->visit(renderer_, AffineTransform(), 255);
        });
        if (pages) {
            EXPECT_EQ(sprites[0]->getTexture(), sprites[6]->getTexture()) << "small pictures share a page";
            EXPECT_NE(sprites[0]->getTextureRect().origin, sprites[2]->getTextureRect().origin);
            EXPECT_EQ(sprites[8]->getTexture()->getPixelsWide(), 600) << "a big picture has its own texture";
            EXPECT_EQ(cache.getPageCount(), 1u);
        }
        EXPECT_EQ(sprites[2]->getContentSize(), Size(7, 5));
        for (Sprite* s : sprites) s->release();
        return shot;
    };
    Image own = draw(false), paged = draw(true);
    EXPECT_EQ(differing(own, paged, 1), 0);
}

// A scene's pictures past what one page holds make its page grow (wider, then taller) rather
// than start another: the pictures placed before it grew draw from the same texels, sprites made
// before it grew included, as they would from textures of their own.
TEST_F(RenderSaving, APageGrowsToHoldItsScenesPicturesAndTheyDrawTheSame) {
    TempDir dir;
    Files::getInstance().setSearchPaths({dir.path.string()});
    std::vector<std::string> files;
    for (int k = 0; k < 6; ++k)
        files.push_back(writePicture(dir, "tile" + std::to_string(k) + ".png", 500, 500, [k](int x, int y) {
            return Rgba8{uint8_t(x * 7 + k * 40), uint8_t(y * 5), uint8_t(k * 50),
                         uint8_t(x < 3 || y < 3 ? 0 : 200 + k * 9)};
        }));
    auto draw = [&](bool pages) {
        auto& cache = PictureCache::getInstance();
        cache.dropAllTextures();
        cache.setSharedPages(pages);
        std::vector<Sprite*> sprites;
        for (size_t k = 0; k < files.size(); ++k) {
            Sprite* s = retained(Sprite::create(files[k]));
            s->setPosition(Vec2(5.5f + float(k % 3) * 10.25f, 8.5f + float(k / 3) * 20.5f));
            s->setScale(k % 2 ? 0.019f : 0.033f);
            sprites.push_back(s);
        }
        RenderStats stats;
        Image shot = drawWith(
            true,
            [&] {
                for (Sprite* s : sprites) s->visit(renderer_, AffineTransform(), 255);
            },
            &stats);
        if (pages) {
            EXPECT_EQ(cache.getPageCount(), 1u);
            EXPECT_EQ(sprites[0]->getTexture(), sprites[5]->getTexture()) << "made before the page grew";
            EXPECT_EQ(cache.getBytes(), size_t(2048) * 1024 * 4)
                << "four tiles a 1024 page, eight when wider";
            EXPECT_EQ(stats.drawCalls, 1);
        }
        for (Sprite* s : sprites) s->release();
        return shot;
    };
    Image own = draw(false), paged = draw(true);
    EXPECT_EQ(differing(own, paged, 1), 0);
}

// Which pictures share a page: see-through ones up to the biggest page's side; opaque ones over
// 512 a side (backgrounds, drawn unblended under the rest) and one-colour ones (a texel of their
// own, drawn as a flat colour) alone.
struct PlaceCase {
    const char* name;
    int w, h;
    uint8_t alpha;
    bool oneColour;
    bool onPage;
};
void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

class RenderSavingPlace : public RenderSaving, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(RenderSavingPlace, PicturesShareAPageUnlessTheyAreBackgroundsOrOneColour) {
    const PlaceCase& c = GetParam();
    TempDir dir;
    Files::getInstance().setSearchPaths({dir.path.string()});
    writePicture(dir, "small.png", 20, 20, [](int x, int y) {
        return Rgba8{uint8_t(x * 9), uint8_t(y * 9), 60, 255};
    });
    writePicture(dir, "it.png", c.w, c.h, [&](int x, int y) {
        return c.oneColour ? Rgba8{40, 80, 120, c.alpha} : Rgba8{uint8_t(x), uint8_t(y), 90, c.alpha};
    });
    Sprite* small = retained(Sprite::create("small.png"));
    Sprite* it = retained(Sprite::create("it.png"));
    EXPECT_EQ(it->getContentSize(), Size(float(c.w), float(c.h)));
    EXPECT_EQ(it->getTexture() == small->getTexture(), c.onPage);
    if (!c.onPage) {
        EXPECT_EQ(it->getTexture()->getPixelsWide(), c.w) << "a texture of its own";
    }
    EXPECT_EQ(PictureCache::getInstance().getPageCount(), 1u);
    small->release();
    it->release();
}

INSTANTIATE_TEST_SUITE_P(Pictures, RenderSavingPlace,
                         ::testing::Values(PlaceCase{"SeeThroughBand", 1646, 114, 200, false, true},
                                           PlaceCase{"SeeThroughTall", 132, 572, 128, false, true},
                                           PlaceCase{"OpaqueSmall", 512, 300, 255, false, true},
                                           PlaceCase{"OpaqueBackground", 1536, 300, 255, false, false},
                                           PlaceCase{"OneColourSmall", 40, 40, 153, true, false},
                                           PlaceCase{"OneColourWide", 1536, 880, 153, true, false},
                                           PlaceCase{"TooBigForAPage", 2047, 30, 200, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RenderSaving, APageGoesWhenTheLastOfItsPicturesDoes) {
    TempDir dir;
    Files::getInstance().setSearchPaths({dir.path.string()});
    for (const char* name : {"a.png", "b.png"})
        writePicture(dir, name, 8, 8, [](int x, int y) {
            return Rgba8{uint8_t(x * 30), uint8_t(y * 30), 0, 255};
        });
    auto& cache = PictureCache::getInstance();
    Sprite* a = retained(Sprite::create("a.png"));
    Sprite* b = retained(Sprite::create("b.png"));
    Ref::drainDeferred();
    ASSERT_EQ(cache.getPageCount(), 1u);
    const size_t page = cache.getBytes();
    EXPECT_EQ(page, size_t(PictureCache::kPageSide) * PictureCache::kPageSide * 4);

    a->release();
    Ref::drainDeferred();
    cache.dropUnusedTextures();
    EXPECT_EQ(cache.getPageCount(), 1u) << "b still shows";
    EXPECT_EQ(cache.getBytes(), page);
    EXPECT_EQ(cache.getPicture("b.png")->texture, b->getTexture()) << "b stays where it was";

    b->release();
    Ref::drainDeferred();
    cache.dropUnusedTextures();
    EXPECT_EQ(cache.getPageCount(), 0u);
    EXPECT_EQ(cache.getBytes(), 0u);
    // Asked for again, the picture loads again.
    const PicturePlace* again = cache.getPicture("a.png");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->rect.size, Size(8, 8));
}

// The popups' dimmer is a screen-sized picture of one colour: one texel on the GPU, while the
// picture keeps its size, and drawn the plain way (sampled, not a flat colour) it still covers
// what is under it as the full picture would.
struct CoverCase {
    const char* name;
    Rgba8 picture, under;  // straight alpha
    Px want;
};
void PrintTo(const CoverCase& c, std::ostream* os) { *os << c.name; }

class RenderSavingCover : public RenderSaving, public ::testing::WithParamInterface<CoverCase> {};

TEST_P(RenderSavingCover, OneColourPictureCostsOneTexelAndDrawsWhole) {
    const CoverCase& c = GetParam();
    TempDir dir;
    Files::getInstance().setSearchPaths({dir.path.string()});
    writePicture(dir, "wide.png", 1536, 880, [&](int, int) { return c.picture; });
    auto& cache = PictureCache::getInstance();
    Sprite* cover = retained(Sprite::create("wide.png"));
    EXPECT_EQ(cover->getContentSize(), Size(1536, 880));
    EXPECT_EQ(cover->getTexture()->getPixelsWide(), 1536);
    EXPECT_EQ(cache.getBytes(), 4u) << "a whole screen of one colour";

    Texture* under = solidTexture(c.under);
    cover->setPosition(Vec2(kW / 2.0f, 20));
    cover->setScale(0.05f);  // 77 x 44 points: the whole view but a band at the top
    for (bool saving : {false, true}) {
        RenderStats stats;
        Image shot = drawWith(
            saving,
            [&] {
                addQuad(under, makeQuad(0, 0, kW, kH));
                cover->visit(renderer_, AffineTransform(), 255);
            },
            &stats);
        SCOPED_TRACE(saving ? "saving work" : "plain");
        if (!saving) {
            EXPECT_GE(stats.texturedArea, kW * kH + kW * 42 - 1) << "the picture is sampled";
        }
        for (Vec2 at : {Vec2(1, 1), Vec2(32, 24), Vec2(62, 40)})
            EXPECT_TRUE(near(shot.atGL(int(at.x), int(at.y)), c.want));
        const Rgba8 u = c.under;
        EXPECT_TRUE(near(shot.atGL(32, 46), {u.r, u.g, u.b, 255})) << "above the picture";
    }
    cover->release();
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, RenderSavingCover,
    ::testing::Values(CoverCase{"DimmerOverRed", {0, 0, 0, 153}, {255, 0, 0, 255}, {102, 0, 0, 255}},
                      CoverCase{"OrangeOverBlue", {255, 120, 0, 200}, {0, 0, 255, 255}, {200, 94, 55, 255}},
                      CoverCase{"Opaque", {20, 200, 90, 255}, {255, 255, 255, 255}, {20, 200, 90, 255}}),
    [](const auto& info) { return std::string(info.param.name); });

// Pictures a scene shares with the one before it go on the new scene's page: the old scene's
// page would otherwise stay for their sake, and the new scene's other pictures start another.
TEST_F(RenderSaving, PicturesOfAnEarlierSceneGoOnTheNewScenesPage) {
    TempDir dir;
    Files::getInstance().setSearchPaths({dir.path.string()});
    for (const char* name : {"shared.png", "own.png"})
        writePicture(dir, name, 8, 8, [](int x, int y) {
            return Rgba8{uint8_t(x * 30), uint8_t(y * 30), 90, 255};
        });
    auto& cache = PictureCache::getInstance();
    const Vec2 at(20, 20);
    Sprite* before = retained(Sprite::create("shared.png"));
    before->setPosition(at);
    Image first = drawWith(false, [&] { before->visit(renderer_, AffineTransform(), 255); });

    cache.closePages();  // the next scene is made
    Sprite* shared = retained(Sprite::create("shared.png"));
    Sprite* own = retained(Sprite::create("own.png"));
    EXPECT_EQ(shared->getTexture(), own->getTexture()) << "one page for the new scene";
    EXPECT_NE(shared->getTexture(), before->getTexture());
    EXPECT_EQ(cache.getPageCount(), 2u);

    before->release();  // the earlier scene goes
    Ref::drainDeferred();
    cache.dropUnusedTextures();
    EXPECT_EQ(cache.getPageCount(), 1u);
    EXPECT_EQ(cache.getBytes(), size_t(PictureCache::kPageSide) * PictureCache::kPageSide * 4);
    shared->setPosition(at);
    Image again = drawWith(false, [&] { shared->visit(renderer_, AffineTransform(), 255); });
    EXPECT_EQ(differing(first, again, 0), 0) << "the same picture from its new place";
    shared->release();
    own->release();
}

}  // namespace
