// The work the renderer saves must never show: quads off the target are left out and their
// neighbours join one draw call; opaque pictures draw unblended and one-colour pictures as flat
// colour; pictures on shared pages draw as they would from textures of their own; a page goes
// when the last of its pictures does. Each case is drawn both ways and the pixels compared.
#include "engine/scene/director.h"
#include "engine/scene/sprite.h"
#include "tests/unit/render_fixture.h"

using namespace twig;
using namespace render_test;

namespace {

class RenderSaving : public RenderFixture {
protected:
    void TearDown() override {
        renderer_.setSavingWork(true);
        TextureCache::getInstance().setSharedPages(true);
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
    static int differing(const Image& a, const Image& b, int tol = 2) {
        int n = 0;
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x) n += !near(a.at(x, y), b.at(x, y), tol);
        return n;
    }
    std::string writePicture(const TempDir& dir, const std::string& name, int w, int h,
                             const std::function<Color4B(int, int)>& px) {
        std::string rgba;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                Color4B c = px(x, y);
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
    Texture2D* red = solidTexture({255, 0, 0, 255});
    Texture2D* green = solidTexture({0, 255, 0, 255});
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

TEST_F(RenderSaving, QuadPartlyOnTheTargetIsDrawn) {
    Texture2D* green = solidTexture({0, 255, 0, 255});
    RenderStats saving;
    Image shot = drawWith(true, [&] { addQuad(green, makeQuad(-5, -5, 10, 10)); }, &saving);
    EXPECT_EQ(saving.culled, 0);
    EXPECT_DOUBLE_EQ(saving.area, 25) << "only the part on the target counts";
    EXPECT_TRUE(near(shot.atGL(2, 2), {0, 255, 0, 255}));
    EXPECT_TRUE(near(shot.atGL(7, 7), {0, 0, 0, 255}));
}

struct ScanCase {
    const char* name;
    std::vector<Color4B> texels;  // 2 x 2, straight alpha
    bool opaque, uniform;
    Color4B colour;  // premultiplied, when uniform
};
void PrintTo(const ScanCase& c, std::ostream* os) { *os << c.name; }

class RenderSavingScan : public RenderSaving, public ::testing::WithParamInterface<ScanCase> {};

TEST_P(RenderSavingScan, UploadFindsOpaqueAndOneColourPictures) {
    const ScanCase& c = GetParam();
    std::string px;
    for (Color4B t : c.texels) px += {char(t.r), char(t.g), char(t.b), char(t.a)};
    Texture2D* t = Texture2D::createWithRGBA(reinterpret_cast<const unsigned char*>(px.data()), 2, 2);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->isOpaque(), c.opaque);
    EXPECT_EQ(t->isUniform(), c.uniform);
    if (c.uniform) {
        Color4B u = t->getUniformColor();
        EXPECT_EQ(std::vector<int>({u.r, u.g, u.b, u.a}), std::vector<int>({c.colour.r, c.colour.g, c.colour.b, c.colour.a}));
    }
    // A one-colour picture keeps one texel on the GPU and still reads back whole.
    EXPECT_EQ(t->getBytes(), c.uniform ? 4u : 16u);
    std::string back;
    ASSERT_TRUE(t->readPixels(back));
    ASSERT_EQ(back.size(), 16u);
    for (size_t i = 0; i < 4; ++i) {
        const Color4B& in = c.texels[i];
        const auto* got = reinterpret_cast<const unsigned char*>(&back[i * 4]);
        EXPECT_TRUE(near(Px{got[0], got[1], got[2], got[3]}, Px{in.r * in.a / 255, in.g * in.a / 255, in.b * in.a / 255, in.a}, 1))
            << "texel " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, RenderSavingScan,
    ::testing::Values(
        ScanCase{"OpaqueOneColour", std::vector<Color4B>(4, {10, 20, 30, 255}), true, true, {10, 20, 30, 255}},
        ScanCase{"OpaqueVaried", {{10, 20, 30, 255}, {10, 20, 30, 255}, {10, 20, 31, 255}, {10, 20, 30, 255}}, true, false, {}},
        // The popup dimmer: black at alpha 153.
        ScanCase{"DimmerBlack", std::vector<Color4B>(4, {0, 0, 0, 153}), false, true, {0, 0, 0, 153}},
        ScanCase{"TranslucentColour", std::vector<Color4B>(4, {255, 100, 0, 128}), false, true, {128, 50, 0, 128}},
        // Colour under alpha 0 differs but premultiplies to the same nothing.
        ScanCase{"ClearWithStrayColours", {{0, 0, 0, 0}, {255, 0, 0, 0}, {0, 9, 0, 0}, {0, 0, 0, 0}}, false, true, {0, 0, 0, 0}},
        ScanCase{"OneTexelSeeThrough", {{10, 20, 30, 255}, {10, 20, 30, 255}, {10, 20, 30, 254}, {10, 20, 30, 255}}, false, false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Tinted, faded and turned sprites of an opaque picture and a one-colour picture.
TEST_F(RenderSaving, OpaqueAndOneColourSpritesDrawTheSameForLess) {
    std::string px;
    for (int i = 0; i < 16; ++i) px += {char(40 + i * 12), char(200 - i * 10), char(90), char(255)};
    Texture2D* varied = Texture2D::createWithRGBA(reinterpret_cast<const unsigned char*>(px.data()), 4, 4);
    Texture2D* dimmer = solidTexture({0, 0, 0, 153}, 8, 8);
    Texture2D* orange = solidTexture({255, 120, 0, 200}, 8, 8);
    ASSERT_TRUE(varied && dimmer && orange);
    struct Look {
        Texture2D* texture;
        Vec2 at;
        float scale, rotation;
        uint8_t opacity;
        Color3B tint;
    };
    const Look looks[] = {
        {varied, {12, 12}, 4, 0, 255, {255, 255, 255}},    // opaque: no blending
        {varied, {40, 12}, 3, 30, 128, {255, 255, 255}},   // faded: blended again
        {dimmer, {32, 24}, 8, 0, 255, {255, 255, 255}},    // flat black over everything
        {orange, {48, 36}, 2, 45, 200, {100, 255, 50}},    // flat, tinted, faded, turned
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

// Four opaque pictures of clashing colours side by side on one page, drawn enlarged, shrunk and
// at half-pixel places: no colour of a neighbour creeps in at the edges.
TEST_F(RenderSaving, PicturesOnAPageDrawLikePicturesOfTheirOwn) {
    TempDir dir;
    FileUtils::getInstance().setSearchPaths({dir.path.string()});
    const Color4B colours[] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 128}};
    std::vector<std::string> files;
    for (int k = 0; k < 4; ++k)
        files.push_back(writePicture(dir, "p" + std::to_string(k) + ".png", 6 + k, 5, [&](int x, int y) {
            Color4B c = colours[k];
            if ((x + y) % 3 == 0) c.g = uint8_t(c.g / 2);
            return c;
        }));
    files.push_back(writePicture(dir, "big.png", 600, 4, [](int x, int) { return Color4B{uint8_t(x), 9, 9, 255}; }));

    auto draw = [&](bool pages) {
        auto& cache = TextureCache::getInstance();
        cache.removeAllTextures();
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

TEST_F(RenderSaving, APageGoesWhenTheLastOfItsPicturesDoes) {
    TempDir dir;
    FileUtils::getInstance().setSearchPaths({dir.path.string()});
    for (const char* name : {"a.png", "b.png"})
        writePicture(dir, name, 8, 8, [](int x, int y) { return Color4B{uint8_t(x * 30), uint8_t(y * 30), 0, 255}; });
    auto& cache = TextureCache::getInstance();
    Sprite* a = retained(Sprite::create("a.png"));
    Sprite* b = retained(Sprite::create("b.png"));
    Ref::drainDeferred();
    ASSERT_EQ(cache.getPageCount(), 1u);
    const size_t page = cache.getBytes();
    EXPECT_EQ(page, size_t(TextureCache::kPageSide) * TextureCache::kPageSide * 4);

    a->release();
    Ref::drainDeferred();
    cache.removeUnusedTextures();
    EXPECT_EQ(cache.getPageCount(), 1u) << "b still shows";
    EXPECT_EQ(cache.getBytes(), page);
    EXPECT_EQ(cache.addSpriteFrame("b.png")->texture, b->getTexture()) << "b stays where it was";

    b->release();
    Ref::drainDeferred();
    cache.removeUnusedTextures();
    EXPECT_EQ(cache.getPageCount(), 0u);
    EXPECT_EQ(cache.getBytes(), 0u);
    // Asked for again, the picture loads again.
    const SpriteFrame* again = cache.addSpriteFrame("a.png");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->rect.size, Size(8, 8));
}

// The popups' dimmer is a screen-sized picture of one colour: one texel on the GPU, while the
// picture keeps its size, and drawn the plain way (sampled, not a flat colour) it still covers
// what is under it as the full picture would.
struct CoverCase {
    const char* name;
    Color4B picture, under;  // straight alpha
    Px want;
};
void PrintTo(const CoverCase& c, std::ostream* os) { *os << c.name; }

class RenderSavingCover : public RenderSaving, public ::testing::WithParamInterface<CoverCase> {};

TEST_P(RenderSavingCover, OneColourPictureCostsOneTexelAndDrawsWhole) {
    const CoverCase& c = GetParam();
    TempDir dir;
    FileUtils::getInstance().setSearchPaths({dir.path.string()});
    writePicture(dir, "wide.png", 1536, 880, [&](int, int) { return c.picture; });
    auto& cache = TextureCache::getInstance();
    Sprite* cover = retained(Sprite::create("wide.png"));
    EXPECT_EQ(cover->getContentSize(), Size(1536, 880));
    EXPECT_EQ(cover->getTexture()->getPixelsWide(), 1536);
    EXPECT_EQ(cache.getBytes(), 4u) << "a whole screen of one colour";

    Texture2D* under = solidTexture(c.under);
    cover->setPosition(Vec2(kW / 2.0f, 20));
    cover->setScale(0.05f);  // 77 x 44 points: the whole view but a band at the top
    for (bool saving : {false, true}) {
        RenderStats stats;
        Image shot = drawWith(saving, [&] {
            addQuad(under, makeQuad(0, 0, kW, kH));
            cover->visit(renderer_, AffineTransform(), 255);
        }, &stats);
        SCOPED_TRACE(saving ? "saving work" : "plain");
        if (!saving) {
            EXPECT_GE(stats.texturedArea, kW * kH + kW * 42 - 1) << "the picture is sampled";
        }
        for (Vec2 at : {Vec2(1, 1), Vec2(32, 24), Vec2(62, 40)}) EXPECT_TRUE(near(shot.atGL(int(at.x), int(at.y)), c.want));
        const Color4B u = c.under;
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
    FileUtils::getInstance().setSearchPaths({dir.path.string()});
    for (const char* name : {"shared.png", "own.png"})
        writePicture(dir, name, 8, 8, [](int x, int y) { return Color4B{uint8_t(x * 30), uint8_t(y * 30), 90, 255}; });
    auto& cache = TextureCache::getInstance();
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
    cache.removeUnusedTextures();
    EXPECT_EQ(cache.getPageCount(), 1u);
    EXPECT_EQ(cache.getBytes(), size_t(TextureCache::kPageSide) * TextureCache::kPageSide * 4);
    shared->setPosition(at);
    Image again = drawWith(false, [&] { shared->visit(renderer_, AffineTransform(), 255); });
    EXPECT_EQ(differing(first, again, 0), 0) << "the same picture from its new place";
    shared->release();
    own->release();
}

}  // namespace
