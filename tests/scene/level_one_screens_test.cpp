// Level 1 on a phone, a wide phone and a tablet: with the hint open, half played and finished.
// Each state is written as a PNG to <build>/screenshots for looking at, and checked for what the
// eye would catch: everything on the screen, placed pictures inside their baskets, the popup whole.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/render/texture.h"
#include "tests/scene/level_support.h"
#include "tests/support/files.h"

using namespace twig;
using namespace pw_level_test;
namespace fs = std::filesystem;

namespace {

// Plays one level from the open hint through nine drops to the finished popup, and at each stop
// saves a screenshot and compares world-space boxes. The stages build on each other in one running
// game, so a drop that goes wrong early also spoils the later ones. At the end it presses the
// share button and keeps the picture that this writes.
struct ScreenCase {
    int w, h;
};

class Level1Screens : public ::testing::TestWithParam<ScreenCase> {};

// Takes the node's own content size through its full transform, so parents' offsets and scales
// count but its children's extents do not.
Rect worldBox(const Node* n) {
    Size s = n->getContentSize();
    return n->getNodeToWorldTransform().applyToRect(Rect(0, 0, s.width, s.height));
}

// Edges may coincide and there is no tolerance: a box counts as inside itself, but a fraction of a
// point outside fails.
bool inside(const Rect& inner, const Rect& outer) {
    return inner.getMinX() >= outer.getMinX() && inner.getMaxX() <= outer.getMaxX() &&
           inner.getMinY() >= outer.getMinY() && inner.getMaxY() <= outer.getMaxY();
}

void expectOnScreen(const Node* n, const char* what) {
    Size vis = Engine::getInstance().getVisibleSize();
    EXPECT_TRUE(inside(worldBox(n), Rect(0, 0, vis.width, vis.height))) << what << " is cut off";
}

// An ASSERT here ends only this helper, so the test goes on after a bad screenshot, though it is
// marked failed. A file is named like level1_1136x640_hint.png.
void shoot(GameDriver& g, const ScreenCase& c, const char* state) {
    fs::path dir = fs::path(PW_TEST_BINARY_DIR) / "screenshots";
    fs::create_directories(dir);
    std::string file =
        (dir / ("level1_" + std::to_string(c.w) + "x" + std::to_string(c.h) + "_" + state + ".png")).string();
    ASSERT_TRUE(g.screenshot(file));
    std::string rgba;
    int w = 0, h = 0;
    // Decoding the written file proves it is a readable PNG, and its size must equal the screen's
    // pixels rather than the design size.
    ASSERT_TRUE(decodePNG(pw_test::readFile(file), rgba, w, h));
    EXPECT_EQ(w, c.w);
    EXPECT_EQ(h, c.h);
}

TEST_P(Level1Screens, HintMidGameAndCompleteFitTheScreen) {
    const ScreenCase& c = GetParam();
    GameDriver g(c.w, c.h);
    Level_One* level = startLevelOne(g);
    g.advance(1.0);
    shoot(g, c, "hint");
    expectOnScreen(level->Setting_Btn, "settings button");
    // The first child is the backdrop, which must cover the screen and not fit within it, so it is
    // left out here and checked the other way round below.
    for (Node* n : level->Hint_Layer->getChildren())
        if (n != level->Hint_Layer->getChildren().front()) expectOnScreen(n, "hint popup");
    // The dim backdrop covers the whole screen.
    Size vis = Engine::getInstance().getVisibleSize();
    EXPECT_TRUE(
        inside(Rect(0, 0, vis.width, vis.height), worldBox(level->Hint_Layer->getChildren().front())));
    EXPECT_TRUE(inside(Rect(0, 0, vis.width, vis.height), worldBox(level->Bg)))
        << "the background covers the screen";

    closeHint(g, level);
    // Of the 24 pictures 5 start in the slots and 19 wait. Nine drops use nine of those, leaving
    // 10, so all five slots are filled again once the second below has let the last refill finish.
    for (int k = 0; k < 9; ++k) dropNext(g, level);
    g.advance(1.0);
    shoot(g, c, "playing");
    expectOnScreen(level->Panel, "panel");
    for (int k = 0; k < 3; ++k) expectOnScreen(level->Basket_Back[k], "basket");
    for (int s = 0; s < 5; ++s) {
        int i = pictureInSlot(g, level, s);
        // An empty slot gives -1, which would become a huge index in the casts below.
        ASSERT_GE(i, 0);
        expectOnScreen(level->Panel_Item[size_t(i)], "slot picture");
        EXPECT_TRUE(inside(worldBox(level->Panel_Item[size_t(i)]), worldBox(level->Panel))) << "slot " << s;
    }
    for (int n = 1; n <= 24; ++n) {
        Node* t = level->Target_Item[size_t(n)];
        // The order is shuffled, so which nine targets show differs between runs; the hidden ones
        // are not placed yet.
        if (!t->isVisible()) continue;
        EXPECT_TRUE(inside(worldBox(t), worldBox(t->getParent()))) << "item " << n << " sits in its basket";
    }

    while (level->Placed_Count < 24) dropNext(g, level);
    // The popup comes one second after the last drop, so this wait leaves it standing before the
    // screenshot.
    g.advance(3.0);
    shoot(g, c, "complete");
    for (Sprite* b : level->Complete_Btn) expectOnScreen(b, "popup button");
    // Child 0 is the dark backdrop and child 1 the popup's panel, which the buttons are measured
    // against below.
    expectOnScreen(level->Complete_Layer->getChildren()[1], "level-complete popup");
    for (int n = 1; n <= 24; ++n) EXPECT_TRUE(GameDriver::isShown(level->Target_Item[size_t(n)]));
    for (int k = 0; k < 4; ++k)
        EXPECT_TRUE(
            inside(worldBox(level->Complete_Btn[k]), worldBox(level->Complete_Layer->getChildren()[1])))
            << "button " << k + 1 << " sits on the popup";

    // The picture for sharing: the finished field.
    g.tapWorld(GameDriver::worldCenter(level->Complete_Btn[3]));
    fs::path shared = fs::path(PW_TEST_BINARY_DIR) / "screenshots" /
                      ("level1_" + std::to_string(c.w) + "x" + std::to_string(c.h) + "_shared.png");
    // The capture is written during the tap, so the file can be copied at once. Its name is the
    // same for each screen size, hence the copy under a name with the size; overwriting lets a
    // repeated run succeed where copy_file would otherwise throw.
    fs::copy_file(g.dataDir() + "/Saved_Image.png", shared, fs::copy_options::overwrite_existing);
}

INSTANTIATE_TEST_SUITE_P(Level, Level1Screens,
                         ::testing::Values(ScreenCase{1136, 640}, ScreenCase{2340, 1080},
                                           ScreenCase{2048, 1536}),
                         [](const auto& info) {
                             return std::to_string(info.param.w) + "x" + std::to_string(info.param.h);
                         });

}  // namespace
