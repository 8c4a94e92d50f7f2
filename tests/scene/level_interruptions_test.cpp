// Level 1 when something cuts across the usual flow: the back key while a button is still waiting
// to lead away.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "app/globals.h"
#include "engine/platform/gl_view.h"
#include "engine/scene/director.h"
#include "levels/level_one.h"
#include "tests/scene/level_support.h"

#include "screens/loading_screen.h"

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
    ASSERT_TRUE(Director::getInstance().isInTransition());

    std::vector<Scene*> scenes{levelScene};
    int fadeEnd = 0;  // frame of the fade (pressBack ran its first) on which it is over
    for (int f = 2; f <= 120; ++f) {
        g.step();
        if (!fadeEnd && !Director::getInstance().isInTransition()) fadeEnd = f;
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

}  // namespace
