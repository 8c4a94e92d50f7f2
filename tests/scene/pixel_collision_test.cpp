// The pixel-precise collision test on the running game, drawn with real GL: pictures made here
// pixel by pixel, put in layers the way levels put them, dropped by touches where that applies.
#include "effects/pixel_collision.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "app/base/layout.h"
#include "engine/base/files.h"
#include "engine/base/ref_ptr.h"
#include "engine/event/event_dispatcher.h"
#include "engine/event/touch.h"
#include "engine/render/gl.h"
#include "engine/render/program.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "engine/scene/engine.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"
#include "tests/scene/level_field_support.h"
#include "tests/support/files.h"
#include "tests/support/game_driver.h"

using namespace twig;
using pw_test::GameDriver;
using pw_test::readFile;

namespace {

// x to the right, y down from the top row (the order createWithRGBA takes).
using Painter = std::function<Rgba8(int x, int y)>;

Texture* makeTexture(int w, int h, const Painter& paint) {
    std::vector<unsigned char> px(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Rgba8 c = paint(x, y);
            unsigned char* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
        }
    return Texture::createWithRGBA(px.data(), w, h);
}

constexpr Rgba8 kClear{0, 0, 0, 0};
constexpr Rgba8 kWhite{255, 255, 255, 255};
constexpr Rgba8 kBlack{0, 0, 0, 255};
constexpr Rgba8 kRed{255, 0, 0, 255};
constexpr Rgba8 kBlue{0, 0, 255, 255};
constexpr Rgba8 kGreen{0, 255, 0, 255};

Texture* square(int side, Rgba8 c = kWhite) {
    return makeTexture(side, side, [c](int, int) { return c; });
}

// A disc filling its square picture, with a hard edge; the corners are transparent.
Texture* disc(int side, Rgba8 c = kWhite) {
    return makeTexture(side, side, [side, c](int x, int y) {
        float r = side / 2.0f, dx = x + 0.5f - r, dy = y + 0.5f - r;
        return dx * dx + dy * dy <= (r - 1) * (r - 1) ? c : kClear;
    });
}

Texture* bar(int w, int h) {
    return makeTexture(w, h, [](int, int) { return kWhite; });
}

PixelCollision* pc() { return PixelCollision::getInstance(); }
Renderer& renderer() { return Engine::getInstance().getRenderer(); }

// A scene with one layer at `offset`, running in the driver.
Layer* runLayer(GameDriver& g, Vec2 offset = Vec2()) {
    Scene* scene = Scene::create();
    Layer* layer = Layer::create();
    layer->setPosition(offset);
    scene->addChild(layer);
    Engine::getInstance().replaceScene(scene);
    g.step();
    EXPECT_EQ(g.scene(), scene);
    return layer;
}

Sprite* put(Node* parent, Texture* texture, Vec2 position) {
    Sprite* s = Sprite::createWithTexture(texture);
    s->setPosition(position);
    parent->addChild(s);
    return s;
}

// ---- A plain verdict worked out on the CPU from the pictures' own pixels ----------------------

struct Picture {
    int width, height;
    Painter paint;
};

struct Pose {
    Vec2 world;  // where the sprite's centre lies on the screen
    float rotation = 0, scaleX = 1, scaleY = 1;
    bool flipX = false, flipY = false;
};

// The alpha (0 to 1) a sprite shows at a point of the screen: the picture sampled bilinearly,
// clamped at its edges, where the point falls in it; 0 outside it. Rotation is clockwise.
float alphaAt(const Picture& pic, const Pose& pose, Vec2 at) {
    const float turn = pose.rotation * float(M_PI) / 180, c = std::cos(turn), s = std::sin(turn);
    const float dx = at.x - pose.world.x, dy = at.y - pose.world.y;
    const float lx = (c * dx - s * dy) / pose.scaleX + pic.width / 2.0f;
    const float ly = (s * dx + c * dy) / pose.scaleY + pic.height / 2.0f;
    if (lx < 0 || ly < 0 || lx > float(pic.width) || ly > float(pic.height)) return 0;
    // Texel space: x to the right, y down from the top row, texel centres at half units.
    const float tx = (pose.flipX ? float(pic.width) - lx : lx) - 0.5f;
    const float ty = (pose.flipY ? ly : float(pic.height) - ly) - 0.5f;
    const int x0 = int(std::floor(tx)), y0 = int(std::floor(ty));
    const float fx = tx - float(x0), fy = ty - float(y0);
    const auto texel = [&](int x, int y) {
        return pic.paint(std::clamp(x, 0, pic.width - 1), std::clamp(y, 0, pic.height - 1)).a / 255.0f;
    };
    const auto row = [&](int y) { return texel(x0, y) * (1 - fx) + texel(x0 + 1, y) * fx; };
    return row(y0) * (1 - fy) + row(y0 + 1) * fy;
}

// Whether some pixel of a screen of w x h gets visible red and blue with an accumulated alpha
// over 50 (each picture adds its alpha squared). `margin` moves every threshold by that much,
// one way or the other, so a case whose answer hangs on rounding can be told.
bool referenceVerdict(const Picture& p1, const Pose& s1, const Picture& p2, const Pose& s2, int w, int h,
                      float margin) {
    const float visible = std::max(0.0f, 0.5f + margin);  // an alpha that leaves a colour byte
    // Only the pixels the first picture can reach: its turned and scaled extent, and a pixel more.
    const float turn = s1.rotation * float(M_PI) / 180, c = std::abs(std::cos(turn)),
                s = std::abs(std::sin(turn));
    const float halfW = p1.width * std::abs(s1.scaleX) / 2, halfH = p1.height * std::abs(s1.scaleY) / 2;
    const float reachX = c * halfW + s * halfH + 1, reachY = s * halfW + c * halfH + 1;
    const int x0 = std::max(0, int(std::floor(s1.world.x - reachX))),
              x1 = std::min(w, int(std::ceil(s1.world.x + reachX)));
    const int y0 = std::max(0, int(std::floor(s1.world.y - reachY))),
              y1 = std::min(h, int(std::ceil(s1.world.y + reachY)));
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const Vec2 centre(float(x) + 0.5f, float(y) + 0.5f);
            const float a1 = alphaAt(p1, s1, centre) * 255;
            if (a1 <= visible) continue;
            const float a2 = alphaAt(p2, s2, centre) * 255;
            if (a2 > visible && (a1 * a1 + a2 * a2) / 255 > 50.5f + margin) return true;
        }
    return false;
}

Picture solidPicture(int w, int h) {
    return {w, h, [](int, int) { return kWhite; }};
}

// Opaque inside a transparent margin of `margin` texels.
Picture framedPicture(int side, int margin) {
    return {side, side, [side, margin](int x, int y) {
                const bool inside = x >= margin && y >= margin && x < side - margin && y < side - margin;
                return inside ? kWhite : kClear;
            }};
}

// Opaque in its left half only (seen upright).
Picture leftHalfPicture(int side) {
    return {side, side, [side](int x, int) { return x < side / 2 ? kWhite : kClear; }};
}

// Opaque in its bottom `rows` rows only.
Picture bottomRowsPicture(int side, int rows) {
    return {side, side, [side, rows](int, int y) { return y >= side - rows ? kWhite : kClear; }};
}

Sprite* putPosed(Node* parent, const Picture& pic, const Pose& pose) {
    Sprite* s = Sprite::createWithTexture(makeTexture(pic.width, pic.height, pic.paint));
    s->setPosition(parent->worldToLocal(pose.world));
    s->setRotation(pose.rotation);
    s->setScale(pose.scaleX, pose.scaleY);
    s->setFlippedX(pose.flipX);
    s->setFlippedY(pose.flipY);
    parent->addChild(s);
    return s;
}

// Fills the whole target with the red and blue of an overlap, so that a later test that left
// part of its read rectangle uncleared or undrawn would see what this one left.
class TargetFiller {
public:
    TargetFiller() {
        const Size win = Engine::getInstance().getVisibleSize();
        for (RefPtr<Sprite>& s : sprites_) {
            // In no scene, so never part of a frame.
            s = RefPtr<Sprite>(Sprite::createWithTexture(square(1)));
            s->setPosition(win.width / 2, win.height / 2);
            s->setScale(win.width, win.height);
        }
    }
    void fill() { EXPECT_TRUE(pc()->collidesWithSprite(sprites_[0].get(), sprites_[1].get())); }

private:
    RefPtr<Sprite> sprites_[2];
};

}  // namespace

TEST(PixelCollision, BoxesApartAnswerFalseAndDrawNothing) {
    GameDriver g;
    Layer* layer = runLayer(g);
    Sprite* a = put(layer, square(40), Vec2(200, 200));
    Sprite* b = put(layer, square(40), Vec2(260, 200));  // 20 points of air between them
    for (bool pixelPerfect : {true, false}) {
        SCOPED_TRACE(pixelPerfect);
        renderer().resetStats();
        EXPECT_FALSE(pc()->collidesWithSprite(a, b, pixelPerfect));
        EXPECT_EQ(renderer().getDrawCalls(), 0);
        EXPECT_EQ(renderer().getQuadCount(), 0);
    }
    // The box test alone draws nothing even when the boxes meet; the pixel test draws both.
    b->setPosition(220, 200);
    renderer().resetStats();
    EXPECT_TRUE(pc()->collidesWithSprite(a, b, false));
    EXPECT_EQ(renderer().getQuadCount(), 0);
    EXPECT_TRUE(pc()->collidesWithSprite(a, b));
    EXPECT_EQ(renderer().getQuadCount(), 2);
    EXPECT_EQ(renderer().getDrawCalls(), 2);

    // Boxes that meet where not one whole pixel can be read: false, and nothing is drawn, but
    // the pictures still come out with the standard drawing settings.
    struct Case {
        const char* name;
        Vec2 second;  // the first stays at 200, 200
    };
    const Case cases[] = {
        {"along an edge", {240, 200}},
        {"at a corner", {240, 240}},
        {"half a pixel wide", {239.5f, 210}},
        {"off the screen", {200, -39.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.second.y < 0) a->setPosition(200, -10);
        b->setPosition(c.second);
        a->setBlendFunc(BlendFunc::ADDITIVE);
        renderer().resetStats();
        EXPECT_TRUE(pc()->collidesWithSprite(a, b, false));
        EXPECT_FALSE(pc()->collidesWithSprite(a, b));
        EXPECT_EQ(renderer().getDrawCalls(), 0);
        EXPECT_EQ(a->getBlendFunc(), BlendFunc::ALPHA_PREMULTIPLIED);
        EXPECT_EQ(a->getPosition(), c.second.y < 0 ? Vec2(200, -10) : Vec2(200, 200));
    }
}

TEST(PixelCollision, ShapesAndBoxesTable) {
    GameDriver g;
    Layer* layer = runLayer(g);
    struct Case {
        const char* name;
        std::function<Texture*()> first, second;
        Vec2 p1, p2;
        float rotation1, scale1;
        bool boxes, pixels;
    };
    const auto clearSquare = [] { return square(60, kClear); };
    const Case cases[] = {
        {"opaque squares overlapping",
         [] { return square(60); },
         [] { return square(60); },
         {300, 300},
         {330, 330},
         0,
         1,
         true,
         true},
        {"transparent pictures: boxes meet, nothing visible",
         clearSquare,
         clearSquare,
         {300, 300},
         {330, 330},
         0,
         1,
         true,
         false},
        {"opaque over transparent",
         [] { return square(60); },
         clearSquare,
         {300, 300},
         {320, 300},
         0,
         1,
         true,
         false},
        {"touching along an edge",
         [] { return square(60); },
         [] { return square(60); },
         {300, 300},
         {360, 300},
         0,
         1,
         true,
         false},
        {"touching at a corner",
         [] { return square(60); },
         [] { return square(60); },
         {300, 300},
         {360, 360},
         0,
         1,
         true,
         false},
        {"discs: box corners overlap, shapes apart",
         [] { return disc(100); },
         [] { return disc(100); },
         {300, 300},
         {380, 380},
         0,
         1,
         true,
         false},
        {"discs near enough to meet",
         [] { return disc(100); },
         [] { return disc(100); },
         {300, 300},
         {360, 360},
         0,
         1,
         true,
         true},
        {"bar turned 45 degrees misses a square in its box corner",
         [] { return bar(200, 10); },
         [] { return square(20); },
         {400, 300},
         {460, 360},
         45,
         1,
         true,
         false},
        {"bar turned 45 degrees crosses a square on its diagonal",
         [] { return bar(200, 10); },
         [] { return square(20); },
         {400, 300},
         {440, 260},
         45,
         1,
         true,
         true},
        {"scaled-up picture reaches its neighbour",
         [] { return square(20); },
         [] { return square(20); },
         {300, 300},
         {330, 300},
         0,
         2.5f,
         true,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sprite* a = put(layer, c.first(), c.p1);
        a->setRotation(c.rotation1);
        a->setScale(c.scale1);
        Sprite* b = put(layer, c.second(), c.p2);
        EXPECT_EQ(pc()->collidesWithSprite(a, b, false), c.boxes);
        EXPECT_EQ(pc()->collidesWithSprite(a, b, true), c.pixels);
        EXPECT_EQ(pc()->collidesWithSprite(a, b), c.pixels);
        // Either order gives the same answer.
        EXPECT_EQ(pc()->collidesWithSprite(b, a), c.pixels);
        a->removeFromParent();
        b->removeFromParent();
    }
}

// Overlaps at the edges of what the pixel test reads, each checked against the verdict worked out
// on the CPU. Before every case the target is filled with an overlap, so a read rectangle that
// is cleared or drawn short of its edges, or placed a pixel off, gives itself away.
TEST(PixelCollision, EdgeCasesAgreeWithTheVerdictFromThePicturesPixels) {
    GameDriver g;
    Layer* layer = runLayer(g, Vec2(40, 24));  // a game layer offset from the origin
    const int w = pc()->getRenderTarget()->getWidth(), h = pc()->getRenderTarget()->getHeight();
    const float W = float(w), H = float(h);
    TargetFiller filler;
    const Picture square40 = solidPicture(40, 40), square20 = solidPicture(20, 20),
                  bar60 = solidPicture(60, 10);
    const Picture framed = framedPicture(40, 6), leftHalf = leftHalfPicture(40),
                  bottomRows = bottomRowsPicture(40, 10);
    const Picture longBar = {
        200, 10, [](int x, int y) { return x >= 2 && y >= 2 && x < 198 && y < 8 ? kWhite : kClear; }};
    struct Case {
        const char* name;
        const Picture& first;
        Pose pose1;
        const Picture& second;
        Pose pose2;
        bool expected;  // what the pictures' pixels say, checked below too
    };
    const Case cases[] = {
        // Squares covering x 180..220 and, for the second, from its left edge on.
        {"opaque squares overlapping by one column", square40, {{200, 200}}, square40, {{239, 200}}, true},
        {"opaque squares meeting in one pixel at their corners",
         square40,
         {{200, 200}},
         square40,
         {{239, 239}},
         true},
        {"opaque squares touching along an edge", square40, {{200, 200}}, square40, {{240, 200}}, false},
        {"opaque squares one pixel apart", square40, {{200, 200}}, square40, {{241, 200}}, false},
        {"transparent margins overlapping only", framed, {{200, 200}}, framed, {{232, 200}}, false},
        {"margins overlapping and one visible column meeting",
         framed,
         {{200, 200}},
         framed,
         {{227, 200}},
         true},
        {"left half upright stays clear", leftHalf, {{200, 200}}, square40, {{235, 200}}, false},
        {"left half flipped left-right meets",
         leftHalf,
         {{200, 200}, 0, 1, 1, true},
         square40,
         {{235, 200}},
         true},
        {"bottom rows upright stay clear", bottomRows, {{200, 200}}, square40, {{200, 235}}, false},
        {"bottom rows flipped upside down meet",
         bottomRows,
         {{200, 200}, 0, 1, 1, false, true},
         square40,
         {{200, 235}},
         true},
        {"left half turned 90 degrees is on top and meets",
         leftHalf,
         {{200, 200}, 90},
         square40,
         {{200, 235}},
         true},
        {"left half turned 270 degrees is below and clear",
         leftHalf,
         {{200, 200}, 270},
         square40,
         {{200, 235}},
         false},
        {"bar turned 90 degrees reaches one row into a square",
         bar60,
         {{200, 200}, 90},
         square40,
         {{200, 249}},
         true},
        {"bar turned 30 degrees crosses a square on its axis",
         longBar,
         {{400, 300}, 30},
         square20,
         {{469, 260}},
         true},
        {"bar turned 30 degrees passes a square in its box",
         longBar,
         {{400, 300}, 30},
         square20,
         {{482, 282}},
         false},
        {"picture scaled up twice reaches one column",
         square20,
         {{200, 200}, 0, 2, 2},
         square40,
         {{239, 200}},
         true},
        {"framed picture scaled to half meets by one column",
         framed,
         {{200, 200}, 0, 0.5f, 0.5f},
         square40,
         {{226, 200}},
         true},
        {"framed picture scaled to half, one column short",
         framed,
         {{200, 200}, 0, 0.5f, 0.5f},
         square40,
         {{227, 200}},
         false},
        {"across the left edge, meeting on the screen", square40, {{10, 300}}, square40, {{-5, 310}}, true},
        {"across the left edge, meeting only off the screen",
         square40,
         {{-10, 300}},
         leftHalf,
         {{0, 300}},
         false},
        {"across the top right corner, meeting on the screen",
         square40,
         {{W + 10, H + 10}},
         square40,
         {{W - 5, H - 5}},
         true},
        {"across the bottom edge, one row on the screen",
         square40,
         {{300, -19}},
         square40,
         {{310, 20}},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The expectation is what the pixels say, and not a matter of rounding.
        ASSERT_EQ(referenceVerdict(c.first, c.pose1, c.second, c.pose2, w, h, 0), c.expected);
        ASSERT_EQ(referenceVerdict(c.first, c.pose1, c.second, c.pose2, w, h, 4), c.expected);
        ASSERT_EQ(referenceVerdict(c.first, c.pose1, c.second, c.pose2, w, h, -4), c.expected);
        Sprite* a = putPosed(layer, c.first, c.pose1);
        Sprite* b = putPosed(layer, c.second, c.pose2);
        for (bool swapped : {false, true}) {
            filler.fill();
            EXPECT_EQ(swapped ? pc()->collidesWithSprite(b, a) : pc()->collidesWithSprite(a, b), c.expected)
                << (swapped ? "second picture first" : "as listed");
        }
        a->removeFromParent();
        b->removeFromParent();
    }
}

// The levels' own pictures, the dragged one laid on a grid across each piece's box and its edges:
// every verdict is the one the plain pass gives, clearing and drawing the whole target.
TEST(PixelCollision, FieldLevelsJudgeEveryPlaceAsTheWholeTargetPassDoes) {
    struct Field {
        int level;
        int width, height;  // the screen
        std::vector<const char*> pieces;
    };
    const Field fields[] = {
        {3, 1136, 640, {"forbidden", "strip_1", "strip_2"}},
        {6, 1136, 640, {"forbidden", "strip_1", "strip_2"}},
        {8, 2340, 1080, {"line", "band", "board_left", "board_right"}},
        {10, 1136, 640, {"line", "band"}},
    };
    for (const Field& f : fields) {
        SCOPED_TRACE("level " + std::to_string(f.level));
        GameDriver g(f.width, f.height);
        Level_Base* level = pw_field_test::readyLevel(g, f.level);
        ASSERT_NE(level, nullptr);
        Sprite* picture = level->Main_Item[0];
        const Vec2 home = picture->getPosition();
        const Size size = picture->getContentSize();
        int hits = 0, misses = 0;
        for (const char* name : f.pieces) {
            SCOPED_TRACE(name);
            Sprite* piece = level->piece(name);
            ASSERT_NE(piece, nullptr);
            const Rect box = piece->getBoundingBox();
            // Seven by five places from half a picture outside the box to half a picture past it,
            // off the whole points.
            for (int i = 0; i < 7; ++i)
                for (int j = 0; j < 5; ++j) {
                    const float x =
                        box.getMinX() - size.width / 2 + (box.size.width + size.width) * float(i) / 6 + 0.37f;
                    const float y = box.getMinY() - size.height / 2 +
                                    (box.size.height + size.height) * float(j) / 4 + 0.61f;
                    picture->setPosition(x, y);
                    pc()->setSavingWork(false);
                    const bool plain = pc()->collidesWithSprite(piece, picture);
                    pc()->setSavingWork(true);
                    EXPECT_EQ(pc()->collidesWithSprite(piece, picture), plain)
                        << "picture at " << x << ", " << y;
                    (plain ? hits : misses) += picture->getBoundingBox().intersectsRect(box);
                }
        }
        picture->setPosition(home);
        // Places both ways: visible pixels met, and boxes met where the pixels do not.
        EXPECT_GT(hits, 0);
        EXPECT_GT(misses, 0);
    }
}

TEST(PixelCollision, OpaquePartsMeetWhateverTheirColours) {
    GameDriver g;
    Layer* layer = runLayer(g);
    struct Pair {
        const char* name;
        Rgba8 c1, c2;
    };
    const Pair pairs[] = {
        {"black on black", kBlack, kBlack}, {"black on white", kBlack, kWhite},
        {"blue on red", kBlue, kRed},       {"red on red", kRed, kRed},
        {"green on blue", kGreen, kBlue},   {"white on white", kWhite, kWhite},
    };
    for (const Pair& p : pairs) {
        SCOPED_TRACE(p.name);
        Sprite* a = put(layer, disc(80, p.c1), Vec2(400, 300));
        Sprite* b = put(layer, disc(80, p.c2), Vec2(440, 300));
        EXPECT_TRUE(pc()->collidesWithSprite(a, b));
        b->setPosition(480, 300);  // the discs now only touch their boxes' edges
        EXPECT_FALSE(pc()->collidesWithSprite(a, b));
        a->removeFromParent();
        b->removeFromParent();
    }
}

TEST(PixelCollision, FaintOverlapsCountFromAccumulatedAlpha51) {
    GameDriver g;
    Layer* layer = runLayer(g);
    // Additive blending with the source alpha as factor: each picture adds alpha * alpha / 255.
    const auto accumulated = [](int a1, int a2) { return int(std::lround((a1 * a1 + a2 * a2) / 255.0)); };
    struct Case {
        const char* name;
        int alpha1, alpha2;
        int peak2;  // alpha of one texel of the second picture inside the overlap; 0: none
        int strongest;
        bool expected;
    };
    const Case cases[] = {
        {"a faint blue over a barely red", 1, 113, 0, 50, false},
        {"one pixel reaches 51", 1, 113, 114, 51, true},
        {"two half-faint pictures add up to 50", 80, 80, 0, 50, false},
        {"two faint pictures add up to 51", 90, 70, 0, 51, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(accumulated(c.alpha1, std::max(c.alpha2, c.peak2)), c.strongest);
        Texture* t1 = makeTexture(20, 20, [&](int, int) { return Rgba8{255, 255, 255, uint8_t(c.alpha1)}; });
        // Texel (4, 15) from the top-left lands on pixel (204, 204), inside the overlap.
        Texture* t2 = makeTexture(20, 20, [&](int x, int y) {
            int a = (c.peak2 && x == 4 && y == 15) ? c.peak2 : c.alpha2;
            return Rgba8{255, 255, 255, uint8_t(a)};
        });
        Sprite* a = put(layer, t1, Vec2(200, 200));  // covers 190..210
        Sprite* b = put(layer, t2, Vec2(210, 210));  // covers 200..220
        EXPECT_EQ(pc()->collidesWithSprite(a, b), c.expected);
        a->removeFromParent();
        b->removeFromParent();
    }
}

TEST(PixelCollision, ParentOffsetFromTheOriginGivesTheSameAnswers) {
    // A long phone: the game layer sits to the right of the world origin.
    GameDriver g(2340, 1080);
    const Vec2 offset = layout::gameLayerOffset();
    ASSERT_GT(offset.x, 100);
    const Size win = Engine::getInstance().getVisibleSize();
    ASSERT_NE(pc()->getRenderTarget(), nullptr);
    EXPECT_EQ(pc()->getRenderTarget()->getWidth(), int(win.width));
    EXPECT_EQ(pc()->getRenderTarget()->getHeight(), int(win.height));

    Scene* scene = Scene::create();
    Layer* atOrigin = Layer::create();
    Layer* gameLayer = Layer::create();
    gameLayer->setPosition(offset);
    Node* nested = Node::create();  // a panel inside the game layer, offset again
    nested->setPosition(37.5f, 20.25f);
    gameLayer->addChild(nested);
    scene->addChild(atOrigin);
    scene->addChild(gameLayer);
    Engine::getInstance().replaceScene(scene);
    g.step();

    struct Case {
        const char* name;
        std::function<Texture*()> first, second;
        Vec2 p1, p2;
        bool expected;
    };
    const Case cases[] = {
        {"squares overlapping",
         [] { return square(60); },
         [] { return square(60); },
         {300, 300},
         {340, 320},
         true},
        {"discs with overlapping box corners",
         [] { return disc(100); },
         [] { return disc(100); },
         {500, 300},
         {580, 380},
         false},
        {"discs meeting", [] { return disc(100); }, [] { return disc(100); }, {500, 300}, {560, 360}, true},
        {"near the right edge of the frame",
         [] { return square(40); },
         [] { return square(40); },
         {1100, 100},
         {1120, 110},
         true},
        {"apart", [] { return square(40); }, [] { return square(40); }, {100, 100}, {200, 100}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (Node* parent : {static_cast<Node*>(atOrigin), static_cast<Node*>(gameLayer), nested}) {
            Sprite* a = put(parent, c.first(), c.p1);
            Sprite* b = put(parent, c.second(), c.p2);
            EXPECT_EQ(pc()->collidesWithSprite(a, b), c.expected);
            // Each goes back to its place in its parent.
            EXPECT_EQ(a->getPosition(), c.p1);
            EXPECT_EQ(b->getPosition(), c.p2);
            a->removeFromParent();
            b->removeFromParent();
        }
    }
}

TEST(PixelCollision, ReadRectangleIsClippedToTheTarget) {
    GameDriver g;
    Layer* layer = runLayer(g);
    const int w = pc()->getRenderTarget()->getWidth(), h = pc()->getRenderTarget()->getHeight();
    struct Case {
        const char* name;
        Vec2 p1, p2;
        bool expected;
    };
    const Case cases[] = {
        {"overlap wholly left of the screen", {-10, 300}, {-20, 310}, false},
        {"overlap wholly below the screen", {300, -10}, {310, -20}, false},
        {"overlap across the left edge", {-10, 300}, {0, 310}, true},
        {"overlap across the top right corner", {float(w) - 5, float(h) - 5}, {float(w), float(h)}, true},
        {"overlap wholly right of the screen", {float(w) + 10, 300}, {float(w) + 20, 300}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sprite* a = put(layer, square(40), c.p1);
        Sprite* b = put(layer, square(40), c.p2);
        EXPECT_TRUE(pc()->collidesWithSprite(a, b, false));
        EXPECT_EQ(pc()->collidesWithSprite(a, b), c.expected);
        const auto* reader = pc()->getPixelReader();
        const Vec2 at = reader->getReadPoint();
        const Size size = reader->getReadSize();
        EXPECT_GE(at.x, 0);
        EXPECT_GE(at.y, 0);
        EXPECT_LE(at.x + size.width, float(w));
        EXPECT_LE(at.y + size.height, float(h));
        a->removeFromParent();
        b->removeFromParent();
    }
}

TEST(PixelCollision, TestedSpritesComeOutWithTheStandardProgramAndPremultipliedBlending) {
    GameDriver g;
    Layer* layer = runLayer(g);
    Program* standard = ProgramCache::getInstance().positionTextureColor();
    Program* solid = ProgramCache::getInstance().positionColor();
    const BlendFunc custom[] = {BlendFunc::ADDITIVE, BlendFunc::ALPHA_NON_PREMULTIPLIED,
                                BlendFunc{BlendFactor::Zero, BlendFactor::One}};
    for (const BlendFunc& blend : custom) {
        SCOPED_TRACE(int(blend.src) * 256 + int(blend.dst));
        Sprite* a = put(layer, square(40), Vec2(200, 200));
        Sprite* b = put(layer, square(40), Vec2(230, 200));
        a->setBlendFunc(blend);
        b->setBlendFunc(blend);
        a->setProgram(solid);
        EXPECT_TRUE(pc()->collidesWithSprite(a, b));
        for (Sprite* s : {a, b}) {
            EXPECT_EQ(s->getBlendFunc(), BlendFunc::ALPHA_PREMULTIPLIED);
            EXPECT_EQ(s->getProgram(), standard);
        }
        a->removeFromParent();
        b->removeFromParent();
    }
}

TEST(PixelCollision, SmallOverlapAfterALargeOneReusesTheBuffer) {
    GameDriver g;
    Layer* layer = runLayer(g);
    auto* reader = pc()->getPixelReader();
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->getBufferSize(), 4u);  // one pixel to start with

    // 150 x 150 of solid overlap fills the buffer with red-and-blue pixels.
    Sprite* a = put(layer, square(200), Vec2(300, 300));
    Sprite* b = put(layer, square(200), Vec2(350, 350));
    EXPECT_TRUE(pc()->collidesWithSprite(a, b));
    const unsigned char* buffer = reader->getPixels();
    const size_t large = reader->getBufferSize();
    EXPECT_EQ(large, 150u * 150u * 4u);

    // Then two discs whose box corners overlap by 2.5 x 2.5: 2 x 2 pixels are read and 6
    // scanned; the two past the read hold zeros, not what the large overlap left there.
    Sprite* c = put(layer, disc(100), Vec2(700, 300));
    Sprite* d = put(layer, disc(100), Vec2(797.5f, 397.5f));
    EXPECT_FALSE(pc()->collidesWithSprite(c, d));
    EXPECT_EQ(reader->getReadSize(), Size(2.5f, 2.5f));

    // And by 4 x 4 of transparent pixels.
    d->setPosition(796, 396);
    EXPECT_FALSE(pc()->collidesWithSprite(c, d));
    EXPECT_EQ(reader->getPixels(), buffer);
    EXPECT_EQ(reader->getBufferSize(), large);
    EXPECT_EQ(reader->getReadSize(), Size(4, 4));
    // What lies past the small region is still the large overlap, and did not count.
    const unsigned char* past = buffer + 4 * 4 * 4;
    EXPECT_NE(past[0], 0);
    EXPECT_NE(past[2], 0);
    EXPECT_GT(past[3], 50);

    // A larger overlap again grows the buffer.
    b->setPosition(320, 320);
    EXPECT_TRUE(pc()->collidesWithSprite(a, b));
    EXPECT_EQ(reader->getBufferSize(), 180u * 180u * 4u);
}

TEST(PixelCollision, PointTestAsksForRedAtThePoint) {
    GameDriver g;
    Layer* layer = runLayer(g, Vec2(40, 30));
    // Six patches of 20 x 20: top row red, blue, white; bottom row black, clear, half-clear red.
    Texture* patches = makeTexture(60, 40, [](int x, int y) {
        const Rgba8 patch[2][3] = {{kRed, kBlue, kWhite}, {kBlack, kClear, Rgba8{255, 0, 0, 128}}};
        return patch[y < 20 ? 0 : 1][x / 20];
    });
    Sprite* s = put(layer, patches, Vec2(300, 200));  // covers x 270..330, y 180..220 in the layer
    s->setBlendFunc(BlendFunc::ALPHA_NON_PREMULTIPLIED);
    struct Case {
        const char* name;
        Vec2 point;  // in the layer
        bool expected;
    };
    const Case cases[] = {
        {"opaque red", {280, 210}, true},
        {"opaque blue: no red", {300, 210}, false},
        {"opaque white", {320, 210}, true},
        {"opaque black: no red", {280, 190}, false},
        {"transparent", {300, 190}, false},
        {"half-transparent red", {320, 190}, true},
        {"beside the sprite", {350, 210}, false},
        {"where the red patch is on the screen, not in the layer", {320, 240}, false},
        {"off the screen", {-100, 210}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pc()->collidesWithPoint(s, c.point), c.expected);
        EXPECT_EQ(s->getPosition(), Vec2(300, 200));
        // The point test keeps the sprite's own drawing settings.
        EXPECT_EQ(s->getBlendFunc(), BlendFunc::ALPHA_NON_PREMULTIPLIED);
        GLboolean mask[4] = {};
        glGetBooleanv(GL_COLOR_WRITEMASK, mask);
        EXPECT_TRUE(mask[0] && mask[1] && mask[2] && mask[3]);
    }
    // Blue is written again afterwards: the sprite test still sees overlaps.
    Sprite* a = put(layer, square(40), Vec2(500, 300));
    Sprite* b = put(layer, square(40), Vec2(520, 300));
    EXPECT_TRUE(pc()->collidesWithSprite(a, b));
}

TEST(PixelCollision, ATestLeavesTheSpritesAndTheNextFrameAsTheyWere) {
    GameDriver g(2340, 1080);
    const Vec2 offset = layout::gameLayerOffset();
    Layer* layer = runLayer(g, offset);
    Sprite* back = put(layer, square(300, Rgba8{60, 160, 90, 255}), Vec2(568, 320));
    Sprite* a = put(layer, disc(120, Rgba8{250, 200, 40, 255}), Vec2(500, 320));
    Sprite* b = put(layer, disc(90, Rgba8{0, 120, 250, 230}), Vec2(580, 330));
    b->setRotation(30);
    b->setScale(1.25f);
    const std::string dir = g.dataDir();
    ASSERT_TRUE(g.screenshot(dir + "/before.png"));

    EXPECT_TRUE(pc()->collidesWithSprite(a, b));
    EXPECT_TRUE(pc()->collidesWithSprite(back, a));
    EXPECT_TRUE(pc()->collidesWithPoint(a, Vec2(500, 320)));
    EXPECT_FALSE(pc()->collidesWithPoint(b, Vec2(580, 330)));  // blue: no red there
    EXPECT_EQ(a->getPosition(), Vec2(500, 320));
    EXPECT_EQ(b->getPosition(), Vec2(580, 330));
    EXPECT_EQ(b->getRotation(), 30);
    EXPECT_EQ(b->getScale(), 1.25f);
    EXPECT_EQ(back->getPosition(), Vec2(568, 320));
    EXPECT_TRUE(layer->isRunning());

    ASSERT_TRUE(g.screenshot(dir + "/after.png"));
    std::string before, after;
    int w1 = 0, h1 = 0, w2 = 0, h2 = 0;
    ASSERT_TRUE(decodePNG(readFile(dir + "/before.png"), before, w1, h1));
    ASSERT_TRUE(decodePNG(readFile(dir + "/after.png"), after, w2, h2));
    EXPECT_EQ(w1, 2340);
    EXPECT_EQ(h1, 1080);
    EXPECT_EQ(w2, w1);
    EXPECT_EQ(h2, h1);
    EXPECT_TRUE(before == after) << "the frame after the tests differs from the one before";
    // The frame shows the pictures (not an empty screen that would match anything).
    const size_t centre = (size_t(h1 / 2) * size_t(w1) + size_t(w1 / 2)) * 4;
    EXPECT_GT(static_cast<unsigned char>(before[centre + 3]), 0);
    EXPECT_NE(before.substr(centre, 3), std::string(3, '\0'));
}

// As the levels use it: a child drags a picture and lets go; the drop is judged when the
// touch ends, between frames.
TEST(PixelCollision, JudgesADropWhenTheTouchEnds) {
    GameDriver g(2340, 1080);
    Layer* layer = runLayer(g, layout::gameLayerOffset());
    // A strip like the land between sky and water: opaque only in a band across its middle.
    Texture* stripTexture =
        makeTexture(400, 300, [](int, int y) { return y >= 130 && y < 170 ? kGreen : kClear; });
    Sprite* strip = put(layer, stripTexture, Vec2(568, 320));  // band from y 300 to 340
    Sprite* picture = put(layer, disc(60, kRed), Vec2(150, 100));

    std::vector<bool> verdicts;
    bool holding = false;
    auto* listener = TouchListener::create();
    listener->onTouchesBegan = [&](const std::vector<Touch*>& t, Event*) {
        holding = picture->getBoundingBox().containsPoint(layer->convertTouchToNodeSpace(t[0]));
    };
    listener->onTouchesMoved = [&](const std::vector<Touch*>& t, Event*) {
        if (holding) picture->setPosition(layer->convertTouchToNodeSpace(t[0]));
    };
    listener->onTouchesEnded = [&](const std::vector<Touch*>& t, Event*) {
        if (!holding) return;
        holding = false;
        const Vec2 before = picture->getPosition();
        verdicts.push_back(PixelCollision::getInstance()->collidesWithSprite(strip, picture));
        EXPECT_EQ(picture->getPosition(), before);
    };
    Engine::getInstance().getEventDispatcher().addEventListenerWithSceneGraphPriority(listener, layer);

    const auto world = [&](Vec2 p) { return layer->localToWorld(p); };
    // Into the strip's box but above the band: allowed.
    g.dragWorld(world(Vec2(150, 100)), world(Vec2(568, 420)));
    // Onto the band: refused.
    g.dragWorld(world(Vec2(568, 420)), world(Vec2(568, 330)));
    // Below the band, just clear of it.
    g.dragWorld(world(Vec2(568, 330)), world(Vec2(500, 268)));
    ASSERT_EQ(verdicts.size(), 3u);
    EXPECT_FALSE(verdicts[0]);
    EXPECT_TRUE(verdicts[1]);
    EXPECT_FALSE(verdicts[2]);
    EXPECT_NEAR(picture->getPositionX(), 500, 0.01);
    EXPECT_NEAR(picture->getPositionY(), 268, 0.01);
    EXPECT_EQ(picture->getBlendFunc(), BlendFunc::ALPHA_PREMULTIPLIED);
}

TEST(PixelCollision, OneInstanceUntilDestroyed) {
    GameDriver g;
    PixelCollision* first = PixelCollision::getInstance();
    EXPECT_EQ(PixelCollision::getInstance(), first);
    ASSERT_NE(first->getSolidColorProgram(), nullptr);
    ASSERT_NE(first->getRenderTarget(), nullptr);
    ASSERT_NE(first->getPixelReader(), nullptr);
    EXPECT_EQ(first->getPixelReader()->getParent(), nullptr);
    PixelCollision::destroyInstance();
    PixelCollision* second = PixelCollision::getInstance();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second->getRenderTarget(), nullptr);
    // getIntersection: the overlap in pixels, content scale 1.
    Rect r = second->getIntersection(Rect(10, 20, 100, 50), Rect(60, 0, 100, 40));
    EXPECT_EQ(r.origin, Vec2(60, 20));
    EXPECT_EQ(r.size, Size(50, 20));
}

// The shader pair: visible texels become pure red (first sprite) or pure blue (second) with the
// texture's alpha, whatever the picture's own colour; green never arrives. And only the
// rectangle where the boxes meet is cleared and drawn: the target around it keeps what the test
// before left there.
TEST(PixelCollision, TargetHoldsPureRedAndBlueWithTheTexturesAlphaOnlyWhereTheBoxesMeet) {
    GameDriver g;
    Layer* layer = runLayer(g);
    TargetFiller().fill();
    // The boxes meet in x 105..110, y 90..110. Bands of five rows there, from the bottom: the
    // first picture only, both, the second only, neither.
    const Rgba8 halfWhite{255, 255, 255, 128};
    Sprite* a = put(layer, makeTexture(20, 20, [](int, int y) { return y >= 10 ? kGreen : kClear; }),
                    Vec2(100, 100));  // covers 90..110, opaque below y 100
    Sprite* b =
        put(layer, makeTexture(20, 20, [&](int, int y) { return y >= 5 && y < 15 ? halfWhite : kClear; }),
            Vec2(115, 100));  // covers 105..125, half-transparent in y 95..105
    EXPECT_TRUE(pc()->collidesWithSprite(a, b));

    RenderTarget* target = pc()->getRenderTarget();
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    glBindFramebuffer(GL_FRAMEBUFFER, target->getFramebuffer());
    const auto pixelAt = [](int x, int y) {
        unsigned char p[4] = {};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return std::vector<int>{p[0], p[1], p[2], p[3]};
    };
    // Source-alpha additive blending: colour adds alpha, alpha adds alpha * alpha / 255.
    const int a2 = 128, alpha2 = int(std::lround(a2 * a2 / 255.0));
    const std::vector<int> filled{255, 0, 255, 255};
    EXPECT_EQ(pixelAt(107, 92), (std::vector<int>{255, 0, 0, 255}));     // first only
    EXPECT_EQ(pixelAt(107, 97), (std::vector<int>{255, 0, a2, 255}));    // both
    EXPECT_EQ(pixelAt(107, 102), (std::vector<int>{0, 0, a2, alpha2}));  // second only
    EXPECT_EQ(pixelAt(107, 107), (std::vector<int>{0, 0, 0, 0}));        // neither: cleared
    // One pixel past each edge of the rectangle, and where only one picture lies.
    for (const auto& [x, y] :
         {std::pair{104, 97}, std::pair{110, 97}, std::pair{107, 89}, std::pair{107, 110}, std::pair{95, 95},
          std::pair{120, 100}, std::pair{500, 300}}) {
        SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
        EXPECT_EQ(pixelAt(x, y), filled);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(bound));
}

// Without its shader files the test cannot draw: it answers false and leaves the sprites alone,
// while the box test still works.
TEST(PixelCollision, WithoutItsShadersEveryPixelTestIsFalse) {
    GameDriver g;
    Layer* layer = runLayer(g);
    const auto paths = Files::getInstance().getSearchPaths();
    Files::getInstance().setSearchPaths({g.dataDir()});
    PixelCollision::destroyInstance();
    PixelCollision* broken = PixelCollision::getInstance();
    Files::getInstance().setSearchPaths(paths);
    EXPECT_EQ(broken->getSolidColorProgram(), nullptr);
    EXPECT_TRUE(g.logContains("SolidColorShader.vsh"));

    Sprite* a = put(layer, square(40), Vec2(200, 200));
    Sprite* b = put(layer, square(40), Vec2(220, 200));
    b->setBlendFunc(BlendFunc::ADDITIVE);
    EXPECT_TRUE(broken->collidesWithSprite(a, b, false));
    EXPECT_FALSE(broken->collidesWithSprite(a, b));
    EXPECT_EQ(b->getBlendFunc(), BlendFunc::ADDITIVE);
    EXPECT_EQ(b->getPosition(), Vec2(220, 200));

    // A fresh instance with the files found works again.
    PixelCollision::destroyInstance();
    EXPECT_TRUE(PixelCollision::getInstance()->collidesWithSprite(a, b));
}
