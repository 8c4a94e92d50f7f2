// A new player's first visit, end to end and by touch alone: splash, menu, loading screen, level
// select, Level 1 played to its end, and back through the level select, which then has level 2
// open, to the menu.
#include <gtest/gtest.h>

#include "app/base/globals.h"
#include "engine/scene/sprite.h"
#include "levels/level_one.h"
#include "tests/scene/front_support.h"

using namespace twig;
using namespace pw_front_test;

namespace {

bool settled(GameDriver& g) { return !Engine::getInstance().isInTransition() && g.scene() != nullptr; }

template <class T>
T* waitFor(GameDriver& g, double seconds) {
    g.advanceUntil([&] { return g.findLayer<T>() != nullptr && settled(g); }, seconds);
    return g.findLayer<T>();
}

// Drops every picture of the panel into the basket of its colour, slot by slot.
void playLevelOne(GameDriver& g, Level_One* level) {
    int guard = 0;
    while (level->Placed_Count < level->Item_Count && ++guard < 100) {
        for (size_t slot = 0; slot < level->Slot_Pos.size(); ++slot) {
            for (size_t i = 0; i < level->Panel_Item.size(); ++i) {
                Sprite* item = level->Panel_Item[i];
                if (!item->isVisible() || item->getPosition().distance(level->Slot_Pos[slot]) > 0.5f)
                    continue;
                for (auto& bin : level->Bins) {
                    if (bin.tag != item->getTag()) continue;
                    Vec2 from = GameDriver::worldCenter(item), to = GameDriver::worldCenter(bin.area);
                    g.dragWorld(from, Vec2(to.x, to.y - 60), 6);  // the picture rides 60 above the finger
                    g.advance(0.6);
                    break;
                }
                break;
            }
        }
    }
}

TEST(FrontFlow, ANewPlayerGoesFromTheSplashThroughLevelOneAndBackHome) {
    GameDriver g(kSmallW, kSmallH);
    Main_Scrren* menu = waitFor<Main_Scrren>(g, 3.2);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(More_App_Link.size(), 9u);

    // A child taps play straight away: nothing until the lock lifts at 3 s.
    tapNode(g, menu->Play_Btn);
    EXPECT_FALSE(Engine::getInstance().isInTransition());
    g.advance(3.0);
    tapNode(g, menu->Play_Btn);
    ASSERT_NE(waitFor<Loading_Screen>(g, 0.6), nullptr);
    Level_Screen* select = waitFor<Level_Screen>(g, 3.0);
    ASSERT_NE(select, nullptr);

    // Fresh install: card 2 is locked; card 1 starts Level 1.
    g.advance(2.1);
    tapNode(g, select->Card[1]);
    EXPECT_EQ(Which_Phase, 1);
    tapNode(g, select->Card[0]);
    auto* level = waitFor<Level_One>(g, 1.2);
    ASSERT_NE(level, nullptr);

    // Close the hint, sort all 24 pictures, wait for the popup.
    g.advance(1.0);
    tapNode(g, level->Hint_Close);
    g.advance(0.4);
    playLevelOne(g, level);
    ASSERT_EQ(level->Placed_Count, level->Item_Count);
    EXPECT_EQ(g.storeInt("Is_Level_Open_2"), 1);
    g.advance(1.2);
    ASSERT_NE(level->Complete_Btn[1], nullptr);

    // The popup's level-select button: loading screen, then the level select on page 1 with
    // level 2 open.
    tapNode(g, level->Complete_Btn[1]);
    ASSERT_NE(waitFor<Loading_Screen>(g, 1.0), nullptr);
    select = waitFor<Level_Screen>(g, 3.1);
    ASSERT_NE(select, nullptr);
    g.advance(2.1);
    EXPECT_EQ(select->Next_Btn->getOpacity(), 255);
    EXPECT_FALSE(select->Lock[1]->isVisible());
    EXPECT_TRUE(select->Lock[2]->isVisible());

    // Into Level 1 again and out by the back key: loading screen, level select.
    tapNode(g, select->Card[0]);
    level = waitFor<Level_One>(g, 1.2);
    ASSERT_NE(level, nullptr);
    g.advance(1.1);
    g.pressBack();
    ASSERT_NE(waitFor<Loading_Screen>(g, 0.6), nullptr);
    select = waitFor<Level_Screen>(g, 3.1);
    ASSERT_NE(select, nullptr);

    // Home.
    g.advance(2.1);
    tapNode(g, select->Home_Btn);
    menu = waitFor<Main_Scrren>(g, 1.0);
    ASSERT_NE(menu, nullptr);
    g.advance(3.1);
    g.pressBack();
    EXPECT_EQ(g.host().count("showExitPop"), 1);
}

}  // namespace
