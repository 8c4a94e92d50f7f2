// Helpers for the level tests: start a level in the driver, get past the hint, find slots and
// baskets on the screen, and frame counting at 60 fps.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>

#include "app/base/game_random.h"
#include "app/base/layout.h"
#include "engine/base/clock.h"
#include "engine/scene/engine.h"
#include "engine/scene/sprite.h"
#include "levels/level_one.h"
#include "tests/support/game_driver.h"

namespace pw_level_test {

using pw_test::GameDriver;

// Fixes the wall clock at a whole second for the life of the object.
struct FixedClock {
    explicit FixedClock(int64_t seconds) { set(seconds); }
    ~FixedClock() { twig::setWallClock(nullptr); }
    void set(int64_t seconds) {
        twig::setWallClock([seconds] { return seconds * 1000 + 250; });
    }
};

// Replaces the running scene with a fresh Level 1 and runs its first frame.
inline Level_One* startLevelOne(GameDriver& g) {
    twig::Engine::getInstance().replaceScene(Level_One::createScene());
    g.step();
    return g.findLayer<Level_One>();
}

inline twig::Vec2 designWorld(GameDriver& g, twig::Vec2 p) { return g.designToWorld(p.x, p.y); }
inline twig::Vec2 slotWorld(GameDriver& g, int slot) {
    static const twig::Vec2 slots[5] = {{1040, 521}, {1040, 422}, {1040, 311}, {1040, 204}, {1040, 95}};
    return designWorld(g, slots[slot]);
}
// Where Level 1's baskets stand (design points), as the level's table gives them.
constexpr twig::Vec2 kLevelOneBaskets[3] = {{341, 327}, {717, 327}, {499, 120}};
inline twig::Vec2 basketWorld(GameDriver& g, int k) { return designWorld(g, kLevelOneBaskets[k]); }

// Taps the hint's close button after the start-up gate and waits for the popup to go.
inline void closeHint(GameDriver& g, Level_Base* level) {
    g.advance(1.0);
    g.tapWorld(GameDriver::worldCenter(level->Hint_Close));
    g.advance(0.4);
}

// A level ready to play: hint closed, gate open.
inline Level_One* readyLevelOne(GameDriver& g) {
    Level_One* level = startLevelOne(g);
    closeHint(g, level);
    return level;
}

// Drags the picture under `from` so that the finger is released at `to` (world points). The drag
// picture rides 60 points above the finger, so callers aim the finger 60 points below where the
// picture should be let go. Returns with the release delivered and one frame run.
inline void drag(GameDriver& g, twig::Vec2 from, twig::Vec2 to) { g.dragWorld(from, to, 6); }

// Finger point that lets a picture go centred on `picture` (world).
inline twig::Vec2 fingerFor(twig::Vec2 picture) { return {picture.x, picture.y - 60}; }

// Puts item `item` into the slot `slot` (0 to 4) by swapping its place in the order with the
// picture there, so a test can drop a chosen item.
inline void arrange(Level_Base* level, int slot, int item) { level->swapIntoSlot(slot, item); }

// Index in the order of the picture that sits in slot `slot` now, or -1.
inline int pictureInSlot(GameDriver& g, Level_Base* level, int slot) {
    twig::Vec2 at = level->Game_Layer->worldToLocal(slotWorld(g, slot));
    for (size_t i = 0; i < level->Panel_Item.size(); ++i)
        if (level->Panel_Item[i]->getPosition().distance(at) < 0.5f) return int(i);
    return -1;
}

// Drops the first picture waiting in the panel into the basket of its colour (Level 1) and
// lets its flight end.
inline void dropNext(GameDriver& g, Level_One* level) {
    for (int s = 0; s < 5; ++s) {
        int i = pictureInSlot(g, level, s);
        if (i < 0) continue;
        drag(g, slotWorld(g, s), fingerFor(basketWorld(g, (level->Item_Order[size_t(i)] - 1) / 8)));
        g.advance(0.52);
        return;
    }
}

inline bool isParked(const twig::Node* n) { return n->getPositionX() >= 9000 && n->getPositionY() >= 9000; }

// Frames (from 1) until pred holds, stepping one frame at a time; -1 past the limit.
inline int framesUntil(GameDriver& g, const std::function<bool()>& pred, int limit = 600) {
    for (int f = 1; f <= limit; ++f) {
        g.step();
        if (pred()) return f;
    }
    return -1;
}

}  // namespace pw_level_test
