// The notes and the exit question drawn over the game: the game runs on under them, a note takes
// no touch, the question takes every touch and key until it is answered. Played on the menu as a
// child (or a parent) would, with the desktop host answering the game.
#include "host/desktop/desktop_overlay.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/base/comman_bridge.h"
#include "app/base/globals.h"
#include "app/base/host_bridge.h"
#include "engine/platform/sdl_view.h"
#include "engine/scene/engine.h"
#include "host/desktop/desktop_host.h"
#include "screens/main_scrren.h"
#include "tests/scene/front_support.h"

using pw_test::GameDriver;
using twig::Rect;
using twig::Vec2;
using twig::WindowInput;

namespace {

// A window of the menu's own size: the picture fills it.
const Rect kPicture(0, 0, 1136, 640);

struct Desk {
    GameDriver g;
    DesktopOverlay overlay;
    int quits = 0;
    std::unique_ptr<DesktopHost> host;
    explicit Desk(bool offline = false) {
        DesktopHostOptions o;
        o.offline = offline;
        o.picturesDir = g.dataDir() + "/pictures";
        DesktopHostHooks h = overlayHooks(overlay);
        h.quit = [this] { ++quits; };
        host = std::make_unique<DesktopHost>(o, h);
        setHostBridge(host.get());
    }
    ~Desk() { setHostBridge(&g.host()); }
    void draw() { overlay.draw(twig::Engine::getInstance().getRenderer(), kPicture.size, kPicture); }
    // Frames drawn for real with the overlay over them, as the window does.
    void drawFrames(int n) {
        g.setRasterizing(true);
        for (int i = 0; i < n; ++i) {
            draw();
            g.step();
        }
        g.setRasterizing(false);
    }
    bool key(int code) {
        bool down = overlay.handle({WindowInput::KeyDown, Vec2(), code});
        bool up = overlay.handle({WindowInput::KeyUp, Vec2(), code});
        EXPECT_EQ(down, up) << "a key's press and release go to the same side";
        return up;
    }
    bool click(Vec2 px) {
        bool down = overlay.handle({WindowInput::MouseDown, px});
        return overlay.handle({WindowInput::MouseUp, px}) && down;
    }
    Vec2 centre(Rect r) { return Vec2(r.getMidX(), r.getMidY()); }
};

TEST(DesktopOverlay, TheNoNetworkNoteFadesByItselfWhileTheMenuPlaysOnAndTakesNoTouch) {
    Desk d(true);
    Main_Scrren* menu = pw_front_test::readyMenu(d.g);
    ASSERT_NE(menu, nullptr);
    d.g.tapView(82, 550);  // the more-apps icon, which asks for its link a moment later
    ASSERT_TRUE(d.g.advanceUntil([&] { return d.overlay.toastShown(); }, 2));
    EXPECT_NE(d.overlay.toastText().find("No network"), std::string::npos);
    const double shownAt = d.g.now();
    // The note is drawn over the running menu, and a touch on it is the game's.
    d.drawFrames(10);
    EXPECT_FALSE(d.overlay.handle({WindowInput::MouseDown, Vec2(568, 490)}));
    EXPECT_FALSE(d.overlay.handle({WindowInput::MouseUp, Vec2(568, 490)}));
    EXPECT_FALSE(d.key(twig::kKeyBack));
    EXPECT_TRUE(d.g.advanceUntil([&] { return !d.overlay.toastShown(); }, 10));
    EXPECT_NEAR(d.g.now() - shownAt, DesktopOverlay::kToastSeconds, 0.05);
    EXPECT_EQ(d.g.findLayer<Main_Scrren>(), menu) << "the menu ran on under the note";
}

TEST(DesktopOverlay, ASavedPictureIsSaidInANoteAndTheShareEndsAtOnce) {
    Desk d;
    pw_front_test::readyMenu(d.g);
    std::string picture = d.g.dataDir() + "/Saved_Image.png";
    ASSERT_TRUE(d.g.screenshot(picture));
    isShareRunning = true;
    CommanBridge::getInstance()->openShareSheet(picture.c_str());
    d.g.step();  // the host's report reaches the game at the next frame
    EXPECT_FALSE(isShareRunning);
    ASSERT_TRUE(d.overlay.toastShown());
    EXPECT_EQ(d.overlay.toastText().rfind("Picture saved to " + d.g.dataDir() + "/pictures/Pebblewick-", 0),
              0u)
        << d.overlay.toastText();
    d.draw();
}

// The data folder taken away under the running game, with a file where it was: the music
// button's write cannot be saved, and the window says so once, over the menu that plays on.
TEST(DesktopOverlay, ProgressThatCannotBeSavedIsSaidOnceInANote) {
    Desk d;
    Main_Scrren* menu = pw_front_test::readyMenu(d.g);
    ASSERT_NE(menu, nullptr);
    std::filesystem::remove_all(d.g.dataDir());
    std::ofstream(d.g.dataDir()) << "a file where the data folder was";
    d.g.advance(0.5);
    pw_front_test::tapNode(d.g, menu->Music_Btn);
    EXPECT_FALSE(isMusicOn) << "the switch works for this run";
    ASSERT_TRUE(d.overlay.toastShown());
    EXPECT_EQ(d.overlay.toastText(), "Progress cannot be saved.");
    d.drawFrames(10);
    EXPECT_TRUE(d.g.advanceUntil([&] { return !d.overlay.toastShown(); }, 10));
    d.g.advance(0.5);
    pw_front_test::tapNode(d.g, menu->Music_Btn);
    EXPECT_TRUE(isMusicOn);
    d.g.step(30);
    EXPECT_FALSE(d.overlay.toastShown()) << "said once a run";
    EXPECT_EQ(d.g.findLayer<Main_Scrren>(), menu);
}

// Leaving from the menu: the back key asks, the game keeps running, and only yes leaves.
struct Answer {
    const char* how;
    std::function<void(Desk&)> answer;
    bool leaves;
};

class DesktopExitQuestion : public ::testing::TestWithParam<Answer> {};

TEST_P(DesktopExitQuestion, IsAnsweredOnceAndNothingReachesTheMenuMeanwhile) {
    Desk d;
    Main_Scrren* menu = pw_front_test::readyMenu(d.g);
    ASSERT_NE(menu, nullptr);
    d.g.pressBack();
    ASSERT_TRUE(d.overlay.questionShown());
    d.drawFrames(10);
    // A click beside the buttons and a press on one let go beside it answer nothing.
    EXPECT_TRUE(d.click(Vec2(100, 600)));
    EXPECT_TRUE(d.overlay.handle({WindowInput::MouseDown, d.centre(d.overlay.yesButton(kPicture))}));
    EXPECT_TRUE(d.overlay.handle({WindowInput::MouseUp, d.centre(d.overlay.noButton(kPicture))}));
    EXPECT_TRUE(d.overlay.questionShown());
    GetParam().answer(d);
    EXPECT_FALSE(d.overlay.questionShown());
    EXPECT_EQ(d.host->quitRequested(), GetParam().leaves);
    EXPECT_EQ(d.quits, GetParam().leaves ? 1 : 0);
    d.g.advance(1.0);
    EXPECT_EQ(d.g.findLayer<Main_Scrren>(), menu);
    EXPECT_TRUE(d.g.logContains(GetParam().leaves ? "game?\" answered yes" : "game?\" answered no"));
    if (!GetParam().leaves) {
        // Asked again, it is a new question.
        d.g.pressBack();
        EXPECT_TRUE(d.overlay.questionShown());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, DesktopExitQuestion,
    ::testing::Values(Answer{"Escape", [](Desk& d) { EXPECT_TRUE(d.key(twig::kKeyBack)); }, false},
                      Answer{"Enter", [](Desk& d) { EXPECT_TRUE(d.key(twig::kKeyEnter)); }, true},
                      Answer{"ClickNo",
                             [](Desk& d) { EXPECT_TRUE(d.click(d.centre(d.overlay.noButton(kPicture)))); },
                             false},
                      Answer{"ClickYes",
                             [](Desk& d) { EXPECT_TRUE(d.click(d.centre(d.overlay.yesButton(kPicture)))); },
                             true}),
    [](const auto& info) { return std::string(info.param.how); });

TEST(DesktopOverlay, AKeyHeldWhenTheQuestionIsAnsweredByMouseStillDoesNotReachTheGame) {
    Desk d;
    pw_front_test::readyMenu(d.g);
    d.g.pressBack();
    ASSERT_TRUE(d.overlay.questionShown());
    d.draw();  // the buttons are where they were last drawn
    EXPECT_TRUE(d.overlay.handle({WindowInput::KeyDown, Vec2(), twig::kKeyBack}));
    EXPECT_TRUE(d.click(d.centre(d.overlay.noButton(kPicture))));
    ASSERT_FALSE(d.overlay.questionShown());
    // Its release would be the menu's back key and ask again.
    EXPECT_TRUE(d.overlay.handle({WindowInput::KeyUp, Vec2(), twig::kKeyBack}));
    // A key that was down before the question came is let through when it is let go.
    EXPECT_FALSE(d.overlay.handle({WindowInput::KeyUp, Vec2(), 'a'}));
}

TEST(DesktopOverlay, TheButtonsScaleWithThePictureWhereverItIsShown) {
    DesktopOverlay overlay;
    // Half the size, in a window with bars left and right.
    const Rect small(100, 0, 568, 320);
    Rect yes = overlay.yesButton(small), big = overlay.yesButton(kPicture);
    EXPECT_NEAR(yes.size.width * 2, big.size.width, 0.01);
    EXPECT_NEAR(yes.getMidX(), 100 + big.getMidX() / 2, 0.01);
    EXPECT_NEAR(yes.getMidY(), big.getMidY() / 2, 0.01);
    EXPECT_FALSE(yes.intersectsRect(overlay.noButton(small)));
}

}  // namespace
