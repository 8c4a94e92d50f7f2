// Level 1 when something cuts across the usual flow: the back key while a button is still waiting
// to lead away, and a touch that the system takes away while a picture is in hand.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "app/base/globals.h"
#include "engine/platform/platform_view.h"
#include "engine/scene/engine.h"
#include "levels/level_one.h"
#include "screens/loading_screen.h"
#include "tests/scene/level_support.h"

using namespace twig;
using namespace pw_level_test;

namespace {

// --- Back key while a button waits --------------------------------------------------------------

struct WaitingButtonCase {
    const char* name;
    // Presses a button that leads away after 0.5 s.
    std::function<void(GameDriver&, Level_One*)> press;
};

class BackKeyAfterButton : public ::testing::TestWithParam<WaitingButtonCase> {};

// The back key fades to the loading scene; the button pressed just before must not start a
// second change half-way through that fade.
TEST_P(BackKeyAfterButton, OneChangeToTheLoadingSceneWithItsFullFade) {
    GameDriver g;
    Level_One* level = readyLevelOne(g);
    Scene* levelScene = g.scene();
    GetParam().press(g, level);
    g.step(5);
    g.pressBack();
    ASSERT_TRUE(Engine::getInstance().isInTransition());

    std::vector<Scene*> scenes{levelScene};
    int fadeEnd = 0;  // frame of the fade (pressBack ran its first) on which it is over
    for (int f = 2; f <= 120; ++f) {
        g.step();
        if (!fadeEnd && !Engine::getInstance().isInTransition()) fadeEnd = f;
        if (g.scene() != scenes.back()) scenes.push_back(g.scene());
    }
    EXPECT_EQ(scenes.size(), 2u) << "the level, then one scene after it";
    EXPECT_EQ(fadeEnd, 30) << "the back key's 0.5 s fade runs to its end";
    EXPECT_NE(g.findLayer<Loading_Screen>(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Level, BackKeyAfterButton,
    ::testing::Values(WaitingButtonCase{"settings_button",
                                        [](GameDriver& g, Level_One* l) {
                                            g.tapWorld(GameDriver::worldCenter(l->Setting_Btn));
                                        }},
                      WaitingButtonCase{"home_button",
                                        [](GameDriver& g, Level_One* l) {
                                            l->Create_Level_Complated();
                                            g.step();
                                            g.tapWorld(GameDriver::worldCenter(l->Complete_Btn[0]));
                                        }},
                      WaitingButtonCase{"replay_button",
                                        [](GameDriver& g, Level_One* l) {
                                            l->Create_Level_Complated();
                                            g.step();
                                            g.tapWorld(GameDriver::worldCenter(l->Complete_Btn[2]));
                                        }}),
    [](const auto& info) { return std::string(info.param.name); });

// --- A touch taken away ---------------------------------------------------------------------------

struct CancelCase {
    const char* name;
    int item;
    Vec2 pictureDesign;  // where the picture is when the touch is taken away
};

class CancelledTouch : public ::testing::TestWithParam<CancelCase> {};

// The finger did not let go, so nothing is dropped: the picture goes home as a refused one and
// the level is ready for the next pick.
TEST_P(CancelledTouch, SendsThePictureInHandBackToItsSlot) {
    const CancelCase& c = GetParam();
    GameDriver g;
    Level_One* level = readyLevelOne(g);
    arrange(level, 1, c.item);
    Sprite* slot = level->Panel_Item[1];
    Sprite* picture = level->Main_Item[1];
    Vec2 home = slot->getPosition();

    intptr_t id = 0;
    Vec2 down = g.worldToPixels(slotWorld(g, 1));
    g.view()->handleTouchesBegin(1, &id, &down.x, &down.y);
    g.step();
    ASSERT_EQ(level->Picked_Slot, 2);
    Vec2 at = g.worldToPixels(fingerFor(g.designToWorld(c.pictureDesign.x, c.pictureDesign.y)));
    g.view()->handleTouchesMove(1, &id, &at.x, &at.y);
    g.step();
    g.view()->handleTouchesCancel(1, &id, &at.x, &at.y);
    g.step();
    EXPECT_EQ(level->Picked_Slot, 0);
    EXPECT_FALSE(level->Touch_Listener->isEnabled()) << "gated as a refused drop";

    g.step(20);  // 0.35 s
    EXPECT_TRUE(isParked(picture));
    EXPECT_TRUE(slot->isVisible());
    EXPECT_EQ(slot->getPosition(), home);
    EXPECT_EQ(level->Placed_Count, 0) << "a cancel is no drop";
    EXPECT_FALSE(level->Target_Item[size_t(c.item)]->isVisible());

    // The next touch picks a picture up again.
    g.touchDownWorld(slotWorld(g, 0));
    g.step();
    EXPECT_EQ(level->Picked_Slot, 1);
    g.touchUpWorld(slotWorld(g, 0));
    g.step();
}

INSTANTIATE_TEST_SUITE_P(Level, CancelledTouch,
                         ::testing::Values(CancelCase{"over_the_field", 3, {760, 560}},
                                           CancelCase{"over_its_own_basket", 3, {341, 327}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
