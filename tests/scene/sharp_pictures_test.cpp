// The sharp set: on a screen where a point covers more than 1.5 device pixels the game shows the
// pictures drawn at twice the size, at the size in points of the everyday ones, and every drop
// rule that looks at pixels answers as it does with the everyday pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "effects/pixel_collision.h"
#include "engine/base/files.h"
#include "engine/base/ref_ptr.h"
#include "engine/platform/platform_view.h"
#include "engine/render/picture.h"
#include "engine/render/texture.h"
#include "engine/scene/engine.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"
#include "levels/level_base.h"
#include "screens/main_scrren.h"
#include "tests/e2e/child_bot.h"
#include "tests/scene/front_support.h"
#include "tests/support/game_driver.h"

using namespace twig;
using pw_test::GameDriver;

namespace {

const std::string kResources = PW_TEST_RESOURCES;

// The everyday picture's straight RGBA, read from its file.
struct Everyday {
    std::string rgba;
    int w = 0, h = 0;
    int alpha(int x, int y) const {
        if (x < 0 || y < 0 || x >= w || y >= h) return 0;
        return static_cast<unsigned char>(rgba[(size_t(y) * size_t(w) + size_t(x)) * 4 + 3]);
    }
};

Everyday readEveryday(const std::string& name) {
    Everyday e;
    auto bytes = Files::getInstance().readFile(kResources + "/" + name);
    if (!bytes || !decodePNG(*bytes, e.rgba, e.w, e.h)) return Everyday{};
    return e;
}

// The everyday twin of a picture whatever set is chosen: by its full path, which the cache
// never swaps for a twin.
Sprite* everydaySprite(const std::string& name) {
    return Sprite::createWithTexture(PictureCache::getInstance().getTexture(kResources + "/" + name));
}

TEST(SharpPictures, TheSetFollowsThePointsDevicePixelsChosenOnceAtLaunch) {
    struct Case {
        int w, h;
        float pixelsPerPoint;  // as the layout fits the 1136 x 640 frame
        int set;
    } cases[] = {
        {1136, 640, 1.0f, 1},     {1334, 750, 1.172f, 1},   {1600, 900, 1.406f, 1},
        {1704, 960, 1.5f, 1},     {1776, 1000, 1.5625f, 2}, {1920, 1080, 1.6875f, 2},
        {2340, 1080, 1.6875f, 2}, {2048, 1536, 1.8028f, 2}, {2732, 2048, 2.4049f, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        EXPECT_EQ(PictureCache::pictureSetFor(c.pixelsPerPoint), c.set);
        GameDriver g(c.w, c.h);
        PlatformView* view = Engine::getInstance().getView();
        ASSERT_NE(view, nullptr);
        EXPECT_NEAR(std::max(view->getScaleX(), view->getScaleY()), c.pixelsPerPoint, 0.001f);
        EXPECT_EQ(PictureCache::getInstance().getPictureSet(), c.set);
        // The menu's play button is a twin's size in points, its texels the set's.
        ASSERT_NE(pw_front_test::waitForMenu(g), nullptr);
        Sprite* play = g.spriteWithFile("mainscreen_Play_1.png");
        ASSERT_NE(play, nullptr);
        const Everyday e = readEveryday("mainscreen_Play_1.png");
        ASSERT_GT(e.w, 0);
        EXPECT_EQ(play->getContentSize().width, float(e.w));
        EXPECT_EQ(play->getContentSize().height, float(e.h));
        EXPECT_EQ(play->getTextureRect().size.width, float(e.w * c.set));
        EXPECT_EQ(play->getTextureRect().size.height, float(e.h * c.set));
    }
    // Just above the line and just below it.
    EXPECT_EQ(PictureCache::pictureSetFor(1.49f), 1);
    EXPECT_EQ(PictureCache::pictureSetFor(1.501f), 2);
}

// Pictures of each kind: an emoji sticker, a drawn object, a field piece, a button, the hand.
const char* const kTwins[] = {"Level_1_Panel_Item_5.png", "Level_7_Main_Item_3.png", "Level_8_Bg_Left.png",
                              "Level_12_Box_1_Front.png", "Setting_2.png",           "hand_indigation.png"};

TEST(SharpPictures, ATwinIsItsEverydayPicturesSizeInPointsAndThePixelTestAnswersAlike) {
    GameDriver g(2732, 2048);
    ASSERT_EQ(PictureCache::getInstance().getPictureSet(), 2);
    Layer* layer = g.runEmptyScene();
    PixelCollision* pc = PixelCollision::getInstance();
    for (const char* name : kTwins) {
        SCOPED_TRACE(name);
        const Everyday e = readEveryday(name);
        ASSERT_GT(e.w, 0) << "the everyday picture reads";
        ASSERT_TRUE(Files::getInstance().exists(std::string(PictureCache::kSharpFolder) + name))
            << "it has a twin";
        Sprite* sharp = Sprite::create(name);
        Sprite* everyday = everydaySprite(name);
        ASSERT_TRUE(sharp && everyday);
        EXPECT_EQ(sharp->getTextureRect().size.width, float(2 * e.w)) << "twice the texels";
        EXPECT_EQ(sharp->getContentSize().width, float(e.w)) << "the same points";
        EXPECT_EQ(sharp->getContentSize().height, float(e.h));
        EXPECT_EQ(everyday->getContentSize().width, float(e.w));
        const Vec2 at(400, 300);
        for (Sprite* s : {sharp, everyday}) {
            s->setAnchorPoint(Vec2(0, 0));
            s->setPosition(at);
            layer->addChild(s);
        }
        g.step();

        // A point: the same answer wherever the everyday picture is plainly in or out there
        // (its edge texels are blended by either filter and may go either way).
        int inside = 0, outside = 0;
        for (int y = 1; y < e.h; y += 3)
            for (int x = 1; x < e.w; x += 3) {
                int lo = 255, hi = 0;
                for (int dy = -2; dy <= 2; ++dy)
                    for (int dx = -2; dx <= 2; ++dx) {
                        lo = std::min(lo, e.alpha(x + dx, y + dy));
                        hi = std::max(hi, e.alpha(x + dx, y + dy));
                    }
                if (hi != 0 && lo < 128) continue;
                // Texture rows go down, points go up.
                const Vec2 p(at.x + float(x) + 0.5f, at.y + float(e.h - y) - 0.5f);
                const bool a = pc->collidesWithPoint(sharp, p), b = pc->collidesWithPoint(everyday, p);
                ASSERT_EQ(a, b) << "at texel " << x << "," << y;
                (hi == 0 ? outside : inside) += 1;
                EXPECT_EQ(a, hi != 0) << "at texel " << x << "," << y;
            }
        EXPECT_GT(inside, 10);
        EXPECT_GT(outside + inside, 40);

        // A square dragged over it: the same answer where the everyday picture plainly meets
        // it (a solid texel two points inside the square) or plainly misses it (nothing within
        // two points around it).
        const std::vector<unsigned char> white(14 * 14 * 4, 255);
        RefPtr<Texture> solid(Texture::createWithRGBA(white.data(), 14, 14));
        for (int y = -10; y < e.h; y += 9)
            for (int x = -10; x < e.w; x += 9) {
                const int side = 14;
                bool meets = false, near = false;
                for (int ty = y - 2; ty < y + side + 2; ++ty)
                    for (int tx = x - 2; tx < x + side + 2; ++tx) {
                        const int a = e.alpha(tx, ty);
                        near = near || a != 0;
                        const bool deep =
                            tx >= x + 2 && ty >= y + 2 && tx < x + side - 2 && ty < y + side - 2;
                        meets = meets || (deep && a > 200);
                    }
                if (near && !meets) continue;
                Sprite* probe = Sprite::createWithTexture(solid.get(), Rect(0, 0, float(side), float(side)));
                probe->setAnchorPoint(Vec2(0, 0));
                probe->setPosition(Vec2(at.x + float(x), at.y + float(e.h - y - side)));
                layer->addChild(probe);
                const bool a = pc->collidesWithSprite(sharp, probe),
                           b = pc->collidesWithSprite(everyday, probe);
                layer->removeChild(probe);
                ASSERT_EQ(a, b) << "square at texel " << x << "," << y;
                EXPECT_EQ(a, meets) << "square at texel " << x << "," << y;
            }
        layer->removeChild(sharp);
        layer->removeChild(everyday);
    }
}

// A lost GL context makes the sharp pictures again from their own files, not their twins'.
TEST(SharpPictures, AContextMadeAgainBringsTheSharpPicturesBack) {
    GameDriver g(2732, 2048);
    Layer* layer = g.runEmptyScene();
    Sprite* onPage = Sprite::create("Level_1_Panel_Item_5.png");
    Sprite* alone = Sprite::create("Level_11_Bg_Up.png");  // too big for a twin: the everyday one
    ASSERT_TRUE(onPage && alone);
    layer->addChild(onPage);
    layer->addChild(alone);
    g.step();
    std::string pageBefore, aloneBefore, pageAfter, aloneAfter;
    ASSERT_TRUE(onPage->getTexture()->readPixels(pageBefore));
    ASSERT_TRUE(alone->getTexture()->readPixels(aloneBefore));
    Engine::getInstance().loseContext();
    Engine::getInstance().restoreContext();
    g.step();
    ASSERT_TRUE(onPage->getTexture()->readPixels(pageAfter));
    ASSERT_TRUE(alone->getTexture()->readPixels(aloneAfter));
    EXPECT_TRUE(pageBefore == pageAfter) << "the page holds the same texels";
    EXPECT_TRUE(aloneBefore == aloneAfter);
    EXPECT_EQ(onPage->getTextureRect().size.width, 2 * onPage->getContentSize().width);
    EXPECT_EQ(alone->getTextureRect().size.width, alone->getContentSize().width);
}

// The bots' screens past 1.5 device pixels a point play the sharp set: every picture of a level
// that has a twin shows it, and those without (the screen-wide scenery) show the everyday one.
TEST(SharpPictures, TheBotsBigScreensShowEachLevelInTheSharpSet) {
    for (int level : {1, 3, 7, 8, 11, 12}) {
        for (pw_bot::Screen s : {pw_bot::kScreens[1], pw_bot::kScreens[2]}) {
            SCOPED_TRACE("level " + std::to_string(level) + " at " + std::to_string(s.w));
            GameDriver g(s.w, s.h);
            ASSERT_NO_FATAL_FAILURE(pw_bot::openLevel(g, {level, s}));
            int sharp = 0, everyday = 0;
            std::vector<Node*> todo{g.scene()};
            while (!todo.empty()) {
                Node* n = todo.back();
                todo.pop_back();
                for (Node* c : n->getChildren()) todo.push_back(c);
                auto* sp = dynamic_cast<Sprite*>(n);
                if (!sp || sp->getFileName().empty() || !sp->getTexture()) continue;
                const bool twin = Files::getInstance().exists(PictureCache::kSharpFolder + sp->getFileName());
                const float k = sp->getTextureRect().size.width / sp->getContentSize().width;
                EXPECT_FLOAT_EQ(k, twin ? 2.0f : 1.0f) << sp->getFileName();
                (twin ? sharp : everyday) += 1;
            }
            EXPECT_GT(sharp, 5);
            EXPECT_GE(everyday, 1) << "the background";
        }
    }
}

}  // namespace
