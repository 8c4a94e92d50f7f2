// Pictures of every front-end screen on three screen shapes, written for people to look at, with
// the checks a look makes: nothing drawn off the screen that belongs on it, and characters that
// move.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/base/comman_bridge.h"
#include "engine/platform/platform_view.h"
#include "engine/scene/engine.h"
#include "engine/scene/progress_bar.h"
#include "engine/scene/sprite.h"
#include "engine/skeleton/skeleton_animation.h"
#include "screens/rate_popup.h"
#include "screens/splash_screen.h"
#include "tests/scene/front_support.h"

using namespace twig;
using namespace pw_front_test;
namespace fs = std::filesystem;

namespace {

// A frame size in pixels, handed to GameDriver and reused for the screenshot folder and the case
// name.
struct Shape {
    int w, h;
};
class FrontScreensLook : public ::testing::TestWithParam<Shape> {
protected:
    // Gives each shape its own folder, such as front/2340x1080, so the three runs don't overwrite
    // each other's pictures. The folder may exist already; create_directories accepts that.
    std::string dir() const {
        fs::path d = fs::path(PW_TEST_BINARY_DIR) / "screenshots" / "front" /
                     (std::to_string(GetParam().w) + "x" + std::to_string(GetParam().h));
        fs::create_directories(d);
        return d.string();
    }
};

struct Pixels {
    std::string rgba;
    int w = 0, h = 0;
    // Four bytes per pixel, row after row: with w = 1136, pixel (10, 2) starts at byte (2 * 1136 +
    // 10) * 4 = 9128. There is no range check, so callers pass coordinates already clipped by
    // toPixels.
    const unsigned char* at(int x, int y) const {
        return reinterpret_cast<const unsigned char*>(&rgba[size_t(y * w + x) * 4]);
    }
};

// Takes the screenshot and keeps the frame's pixels for the checks.
Pixels shoot(GameDriver& g, const std::string& file) {
    // The screenshot comes first because it draws the frame that readScreenPixels then reads back.
    // These are EXPECT checks because gtest's ASSERT macros can't be used in a function that
    // returns a value.
    EXPECT_TRUE(g.screenshot(file)) << file;
    EXPECT_TRUE(fs::exists(file)) << file;
    Pixels p;
    EXPECT_TRUE(Engine::getInstance().getRenderer().readScreenPixels(p.rgba, p.w, p.h));
    return p;
}

// A world box in view pixels, clipped to the frame.
struct PxBox {
    // Both ends are inclusive, so x0 == x1 still means one column.
    int x0, y0, x1, y1;
};
PxBox toPixels(GameDriver& g, Rect world, const Pixels& p) {
    // Two opposite corners are converted and then sorted by min and max, so the box comes out
    // right even if the y axis runs the other way in pixels.
    Vec2 a = g.worldToPixels(world.origin);
    Vec2 b = g.worldToPixels(Vec2(world.getMaxX(), world.getMaxY()));
    PxBox box{int(std::min(a.x, b.x)), int(std::min(a.y, b.y)), int(std::max(a.x, b.x)),
              int(std::max(a.y, b.y))};
    // Clamping keeps Pixels::at inside its buffer. A box wholly off the frame shrinks to an edge
    // row or column instead of becoming empty.
    box.x0 = std::clamp(box.x0, 0, p.w - 1), box.x1 = std::clamp(box.x1, 0, p.w - 1);
    box.y0 = std::clamp(box.y0, 0, p.h - 1), box.y1 = std::clamp(box.y1, 0, p.h - 1);
    return box;
}

// Share of pixels in the box that changed clearly between two frames.
double changed(const Pixels& a, const Pixels& b, PxBox box) {
    // The two pictures must have the same size, because the box was clipped against only one of
    // them.
    long n = 0, c = 0;
    for (int y = box.y0; y <= box.y1; ++y)
        for (int x = box.x0; x <= box.x1; ++x, ++n) {
            const unsigned char *p = a.at(x, y), *q = b.at(x, y);
            // The red, green and blue differences are added and alpha is ignored: 10 + 10 + 4 = 24
            // does not count as a change, 10 + 10 + 5 does.
            if (std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 24) ++c;
        }
    return n ? double(c) / double(n) : 0;
}

// The node's box in world points.
Rect worldBox(const Node* n) {
    // Only two corners are transformed, so the result fits nodes that are moved, scaled or
    // mirrored, but not rotated ones.
    Size s = n->getContentSize();
    Vec2 a = n->localToWorld(Vec2(0, 0)), b = n->localToWorld(Vec2(s.width, s.height));
    return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

// Everything listed lies wholly on the screen.
void expectOnScreen(const std::vector<std::pair<const char*, const Node*>>& nodes) {
    Size vis = Engine::getInstance().getVisibleSize();
    for (auto& [name, n] : nodes) {
        // A null node ends this helper only; the calling test carries on, and the nodes after it
        // in the list go unchecked.
        ASSERT_NE(n, nullptr) << name;
        Rect b = worldBox(n);
        // Catches a node whose picture has no size or whose scale is 0, which would otherwise pass
        // the edge checks. Those allow half a point for rounding.
        EXPECT_GT(b.size.width, 0) << name;
        EXPECT_GE(b.getMinX(), -0.5f) << name;
        EXPECT_GE(b.getMinY(), -0.5f) << name;
        EXPECT_LE(b.getMaxX(), vis.width + 0.5f) << name;
        EXPECT_LE(b.getMaxY(), vis.height + 0.5f) << name;
    }
}

// Full-screen pictures cover the whole visible area.
void expectCovers(const char* name, const Node* bg) {
    // A background may hang over the edges but may not fall short of them, hence no tolerance
    // here.
    Size vis = Engine::getInstance().getVisibleSize();
    Rect b = worldBox(bg);
    EXPECT_LE(b.getMinX(), 0) << name;
    EXPECT_LE(b.getMinY(), 0) << name;
    EXPECT_GE(b.getMaxX(), vis.width) << name;
    EXPECT_GE(b.getMaxY(), vis.height) << name;
}

TEST_P(FrontScreensLook, EveryScreenFitsAndTheMenuMoves) {
    // One driver walks through all the screens in order, so each stage starts from the state the
    // previous one left.
    GameDriver g(GetParam().w, GetParam().h);
    const std::string d = dir();

    // Splash, half filled.
    g.advance(1.5);
    auto* splash = g.findLayer<SplashScreen>();
    ASSERT_NE(splash, nullptr);
    shoot(g, d + "/1_splash.png");
    expectCovers("splash background", g.spriteWithFile("Loading_BG.png"));
    expectOnScreen({{"title", g.spriteWithFile("Loading_Title.png")},
                    {"bar", g.spriteWithFile("Loading_Progress_back.png")}});

    // Main menu, once everything has popped in, and again a second later.
    Main_Scrren* menu = waitForMenu(g);
    ASSERT_NE(menu, nullptr);
    // Also outlasts the menu's 3 s start lock, so its buttons answer later on.
    g.advance(3.2);
    Pixels m1 = shoot(g, d + "/2_menu.png");
    g.advance(1.0);
    Pixels m2 = shoot(g, d + "/2_menu_a_second_later.png");
    expectCovers("menu background", menu->Bg);
    expectOnScreen({{"title", menu->Title},
                    {"play", menu->Play_Btn},
                    {"music", menu->Music_Btn},
                    {"more apps", menu->More_App_Frame}});
    for (auto [name, who] :
         {std::pair<const char*, Node*>{"girl", menu->Girl}, {"cow", menu->Cow}, {"tiger", menu->Tiger}}) {
        auto* a = dynamic_cast<SkeletonAnimation*>(who);
        ASSERT_TRUE(a && !a->isEmpty()) << name;
        // Read after both shots, so the box fits the pose of the second one.
        Rect local = a->getSkeletonBounds();
        Vec2 lo = a->localToWorld(local.origin), hi = a->localToWorld(Vec2(local.getMaxX(), local.getMaxY()));
        Rect world(lo.x, lo.y, hi.x - lo.x, hi.y - lo.y);
        // More than 2% of the pixels in the character's box must differ, so a small idle movement
        // is enough.
        EXPECT_GT(changed(m1, m2, toPixels(g, world, m1)), 0.02) << name << " stands still";
        Size vis = Engine::getInstance().getVisibleSize();
        // Only the sides are checked; a character may reach past the top or bottom edge.
        EXPECT_GE(world.getMinX(), 0) << name;
        EXPECT_LE(world.getMaxX(), vis.width) << name;
    }

    // The rate popup over the menu, three stars chosen.
    CommanBridge::getInstance()->showReviewPopUp();
    g.step();
    auto* popup = dynamic_cast<RatePopup*>(g.findByName("RatePopup"));
    ASSERT_NE(popup, nullptr);
    // Index 2 is the third star. The contact button has scale 0 until one to three stars are
    // chosen, so the check of its box below depends on this tap.
    tapNode(g, popup->Star_Off[2]);
    shoot(g, d + "/3_rate_popup.png");
    expectOnScreen({{"panel", popup->Panel},
                    {"close", popup->Close_Btn},
                    {"star 1", popup->Star_Off[0]},
                    {"star 5", popup->Star_Off[4]},
                    {"contact", popup->Contact_Btn}});
    expectCovers("backdrop", popup->Backdrop);
    tapNode(g, popup->Close_Btn);
    // The menu ignores touches for 0.3 s after the popup closes; without this wait the tap on play
    // would be lost.
    g.advance(0.4);

    // Loading screen, then the level select on both pages.
    tapNode(g, menu->Play_Btn);
    ASSERT_TRUE(g.advanceUntil(
        [&] { return g.findLayer<Loading_Screen>() && !Engine::getInstance().isInTransition(); }, 1));
    g.advance(1.0);
    shoot(g, d + "/4_loading.png");
    ASSERT_TRUE(g.advanceUntil([&] { return g.findLayer<Level_Screen>() != nullptr; }, 3));
    Level_Screen* s = g.findLayer<Level_Screen>();
    // Passes the level select's 2 s gate and the entrance of its cards, so the next button
    // answers.
    g.advance(2.1);
    shoot(g, d + "/5_level_select_page_1.png");
    expectCovers("level select background", s->Bg);
    std::vector<std::pair<const char*, const Node*>> parts = {
        {"next", s->Next_Btn}, {"previous", s->Previous_Btn}, {"home", s->Home_Btn}};
    for (int i = 0; i < 6; ++i) parts.push_back({"card", s->Card[i]});
    expectOnScreen(parts);
    tapNode(g, s->Next_Btn);
    // Gives the page change time to finish before the second page's cards, 6 to 11, are measured.
    g.advance(0.8);
    shoot(g, d + "/6_level_select_page_2.png");
    parts.clear();
    for (int i = 6; i < 12; ++i) parts.push_back({"card", s->Card[i]});
    expectOnScreen(parts);
}

// Width to height is about 1.78, 2.17 and 1.33: the design shape, a wider one and a squarer one.
INSTANTIATE_TEST_SUITE_P(Shapes, FrontScreensLook,
                         ::testing::Values(Shape{1136, 640}, Shape{2340, 1080}, Shape{2048, 1536}),
                         [](const auto& info) {
                             return std::to_string(info.param.w) + "x" + std::to_string(info.param.h);
                         });

}  // namespace
