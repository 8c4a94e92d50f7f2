// Ownership under the game's feet: nodes and buttons taken away while a finger or a callback still
// refers to them, and touch input the platform gets wrong.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/event/event_dispatcher.h"
#include "engine/event/touch.h"
#include "engine/platform/gl_view.h"
#include "engine/scene/director.h"
#include "engine/scene/menu.h"
#include "engine/scene/sprite.h"
#include "tests/support/game_driver.h"

using namespace twig;
using pw_test::GameDriver;

namespace {

// A fresh empty scene, running from the next frame.
struct Stage {
    GameDriver g;
    Scene* scene = Scene::create();
    Layer* layer = Layer::create();
    Stage() {
        scene->addChild(layer);
        Director::getInstance().replaceScene(scene);
        g.step();
    }
};

MenuItemSprite* button(Vec2 at, int& pressed) {
    auto* item = MenuItemSprite::create(Sprite::createEmpty(), Sprite::createEmpty(),
                                        [&pressed](MenuItemSprite*) { ++pressed; });
    item->setContentSize(Size(120, 80));
    item->setPosition(at);
    return item;
}

// A child holds a button down; while the finger is on it the game takes the button (or its whole
// menu) away, frames pass so it is gone for good, then the finger lifts on the same spot.
TEST(RuntimeOwnership, AButtonTakenAwayWhileHeldDoesNothingWhenTheFingerLifts) {
    struct Case {
        const char* what;
        bool wholeMenu, withCleanup;
    };
    for (Case c : {Case{"the button", false, true}, Case{"the button, kept for later", false, false},
                   Case{"the whole menu", true, true}}) {
        SCOPED_TRACE(c.what);
        Stage s;
        int pressed = 0, other = 0;
        MenuItemSprite* held = button(Vec2(300, 300), pressed);
        Menu* menu = Menu::create({held, button(Vec2(700, 300), other)});
        menu->setPosition(Vec2(0, 0));
        s.layer->addChild(menu);
        s.g.step();
        s.g.touchDownWorld(Vec2(300, 300));
        s.g.step();
        ASSERT_TRUE(held->isSelected());
        if (c.wholeMenu)
            menu->removeFromParentAndCleanup(c.withCleanup);
        else
            held->removeFromParentAndCleanup(c.withCleanup);
        s.g.step(3);
        s.g.touchUpWorld(Vec2(300, 300));
        s.g.step();
        EXPECT_EQ(pressed, 0);
        EXPECT_EQ(other, 0);
    }
}

TEST(RuntimeOwnership, AButtonStillThereIsPressedAsBefore) {
    Stage s;
    int pressed = 0;
    Menu* menu = Menu::create({button(Vec2(300, 300), pressed)});
    menu->setPosition(Vec2(0, 0));
    s.layer->addChild(menu);
    s.g.step();
    s.g.tapWorld(Vec2(300, 300));
    EXPECT_EQ(pressed, 1);
    s.g.tapWorld(Vec2(600, 300));
    EXPECT_EQ(pressed, 1) << "a tap beside it";
}

}  // namespace
