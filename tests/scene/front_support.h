// Helpers for the front-end screen tests: reach a screen the way a child does, tap nodes, fix the
// wall clock, and record what the game asks of the ad layer.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/ad_hook.h"
#include "app/base/comman_bridge.h"
#include "engine/base/clock.h"
#include "engine/scene/engine.h"
#include "screens/level_screen.h"
#include "screens/loading_screen.h"
#include "screens/main_scrren.h"
#include "screens/rate_popup.h"
#include "tests/support/game_driver.h"

namespace pw_front_test {

using pw_test::GameDriver;

constexpr int kFramesPerSecond = 60;
// Behaviour tests play on a small screen of the design shape: the same layout, a quarter of the
// pixels to draw every frame.
constexpr int kSmallW = 568, kSmallH = 320;

inline int frames(double seconds) { return int(std::lround(seconds * kFramesPerSecond)); }

// The links of the nine more-apps icons, as the build sets them.
inline const std::vector<std::string> kMoreAppLinks = {
    PW_MORE_APP_LINK_1, PW_MORE_APP_LINK_2, PW_MORE_APP_LINK_3, PW_MORE_APP_LINK_4, PW_MORE_APP_LINK_5,
    PW_MORE_APP_LINK_6, PW_MORE_APP_LINK_7, PW_MORE_APP_LINK_8, PW_MORE_APP_LINK_9};

// Fixes the wall clock (the seed of the menu's shuffle) for the life of the object.
struct FixedClock {
    explicit FixedClock(int64_t seconds) { set(seconds); }
    ~FixedClock() { twig::setWallClock(nullptr); }
    void set(int64_t seconds) {
        twig::setWallClock([seconds] { return seconds * 1000 + 250; });
    }
};

// The ad layer's side of the bridge, recording each start-up call with its virtual time.
struct RecordingAdHook : AdHook {
    RecordingAdHook() { setAdHook(this); }
    ~RecordingAdHook() override { setAdHook(nullptr); }
    void initAdKit() override { calls.push_back({"initAdKit", twig::Engine::getInstance().getTotalTime()}); }
    void loadAdKit() override { calls.push_back({"loadAdKit", twig::Engine::getInstance().getTotalTime()}); }
    struct Call {
        std::string name;
        double time;
    };
    std::vector<Call> calls;
};

// Plays the splash through: returns the main menu on its first frame.
inline Main_Scrren* waitForMenu(GameDriver& g) {
    g.advanceUntil([&] { return g.findLayer<Main_Scrren>() != nullptr; }, 4.0);
    return g.findLayer<Main_Scrren>();
}

// The main menu as the splash leaves it, with its 3 s start lock over.
inline Main_Scrren* readyMenu(GameDriver& g) {
    Main_Scrren* menu = waitForMenu(g);
    g.advance(3.1);
    return menu;
}

// A fresh level select on its first frame (as the loading screen opens it).
inline Level_Screen* startLevelSelect(GameDriver& g) {
    twig::Engine::getInstance().replaceScene(Level_Screen::createScene());
    g.step();
    return g.findLayer<Level_Screen>();
}

// A level select past its 2 s gate and its card entrance.
inline Level_Screen* readyLevelSelect(GameDriver& g) {
    Level_Screen* screen = startLevelSelect(g);
    g.advance(2.1);
    return screen;
}

inline void tapNode(GameDriver& g, const twig::Node* n) { g.tapWorld(GameDriver::worldCenter(n)); }

// A main menu past its start lock with the rate popup just opened on it; the sounds and the
// host's calls so far are cleared.
struct RateStage {
    GameDriver g{kSmallW, kSmallH};
    Main_Scrren* menu = nullptr;
    RatePopup* popup = nullptr;
    RateStage() {
        menu = readyMenu(g);
        CommanBridge::getInstance()->showReviewPopUp();
        g.step();
        popup = dynamic_cast<RatePopup*>(g.findByName("RatePopup"));
        g.clearSounds();
        g.host().clear();
    }
    void tap(const twig::Node* n) { tapNode(g, n); }
    void tapStar(int k) { tap(popup->Star_Off[k - 1]); }
    bool popupUp() const { return g.findByName("RatePopup") != nullptr; }
    std::vector<int> filledStars() const {
        std::vector<int> out;
        for (int k = 1; k <= 5; ++k)
            if (popup->Star_On[k - 1]->isVisible()) out.push_back(k);
        return out;
    }
    std::vector<std::string> triedURLs() { return g.host().triedURLs(); }
};

}  // namespace pw_front_test
