// Helpers for the level tests: start a level in the driver, get past the hint, find slots and
// baskets on the screen, and frame counting at 60 fps.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/base/game_random.h"
#include "app/base/layout.h"
#include "engine/base/clock.h"
#include "engine/particles/particle_system.h"
#include "engine/render/renderer.h"
#include "engine/scene/engine.h"
#include "engine/scene/sprite.h"
#include "levels/level_one.h"
#include "tests/support/frame_pixels.h"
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

// The first picture waiting in Level 1's panel (world points) and the finger point that lets it go
// into the basket of its colour; false when the panel is empty.
inline bool nextDrop(GameDriver& g, Level_One* level, twig::Vec2& from, twig::Vec2& to) {
    for (int s = 0; s < 5; ++s) {
        int i = pictureInSlot(g, level, s);
        if (i < 0) continue;
        from = slotWorld(g, s);
        to = fingerFor(basketWorld(g, (level->Item_Order[size_t(i)] - 1) / 8));
        return true;
    }
    return false;
}

// Drops the first picture waiting in the panel into the basket of its colour (Level 1) and
// lets its flight end.
inline void dropNext(GameDriver& g, Level_One* level) {
    twig::Vec2 from, to;
    if (!nextDrop(g, level, from, to)) return;
    drag(g, from, to);
    g.advance(0.52);
}

// Carries the first picture waiting in Level 1's panel to its basket in 12 moves, one frame's
// worth of them at a time: `afterMove(i)` runs after move i (1 to 12) and draws what it wants.
// The finger lifts at the end; the caller's next frame takes the release.
inline void carryFirstPictureHome(GameDriver& g, Level_One* level,
                                  const std::function<void(int)>& afterMove) {
    twig::Vec2 from, to;
    ASSERT_TRUE(nextDrop(g, level, from, to)) << "a picture waiting in the panel";
    g.touchDownWorld(from);
    for (int i = 1; i <= 12; ++i) {
        g.touchMoveWorld(from + (to - from) * (float(i) / 12));
        afterMove(i);
    }
    g.touchUpWorld(to);
}

// The same shuffles, sparkles and rand() in every run: for runs compared frame by frame.
inline void seedForComparedRuns() {
    std::srand(7);
    pw::resetShuffleEngineForTests();
    pw::sharedRandomEngine().seed(7);
    twig::ParticleSystem::restartSeeds();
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

// Frames drawn for real and kept packed, to compare two runs pixel for pixel.
struct KeptFrames {
    std::vector<std::string> frames;
    size_t frameBytes = 0;
};

// Runs n frames drawn for real and keeps each screen; `each` looks at the renderer after each.
inline void keepFrames(GameDriver& g, KeptFrames& kept, int n, const std::function<void()>& each = {}) {
    twig::Renderer& r = twig::Engine::getInstance().getRenderer();
    g.setRasterizing(true);
    for (int i = 0; i < n; ++i) {
        g.step();
        std::string rgba;
        int w = 0, h = 0;
        EXPECT_TRUE(r.readScreenPixels(rgba, w, h));
        kept.frames.push_back(pw_test::pack(rgba));
        kept.frameBytes = rgba.size();
        if (each) each();
    }
    g.setRasterizing(false);
}

}  // namespace pw_level_test
