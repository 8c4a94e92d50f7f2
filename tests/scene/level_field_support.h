// Helpers for the strip and board levels (3 to 6, 8 to 10): start a level, drop a chosen item with
// the finger at a design point, and find places on the field from the pictures' own alpha, read on
// the CPU from the decoded PNGs (the game judges on the GPU), so a test can aim at "one visible
// corner over the band" or "only the clear margin over it".
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>

#include "engine/render/texture.h"
#include "engine/scene/engine.h"
#include "engine/scene/sprite.h"
#include "levels/level_base.h"
#include "levels/levels.h"
#include "tests/scene/level_support.h"

namespace pw_field_test {

using pw_test::GameDriver;
using twig::Rect;
using twig::Sprite;
using twig::Vec2;

// Opens level n, closes its hint and returns with the gate open.
inline Level_Base* readyLevel(GameDriver& g, int n) {
    twig::Engine::getInstance().replaceScene(createLevelScene(n));
    g.step();
    auto* level = g.findLayer<Level_Base>();
    if (level) pw_level_test::closeHint(g, level);
    return level;
}

inline Vec2 slotDesign(const Level_Base* level, int slot) { return level->content().slots[size_t(slot)]; }

// Index in the order of the picture sitting in slot `slot` (0 to 4) now, or -1 for an empty slot.
inline int pictureAt(const Level_Base* level, int slot) {
    for (size_t i = 0; i < level->Panel_Item.size(); ++i)
        if (level->Panel_Item[i]->getPosition().distance(slotDesign(level, slot)) < 0.5f) return int(i);
    return -1;
}

// Drags item `item` from slot 0 and lets go with the finger at `finger` (design points). Returns
// whether the level took it. The level runs on for `settle` seconds afterwards.
inline bool drop(GameDriver& g, Level_Base* level, int item, Vec2 finger, double settle = 0.4) {
    level->swapIntoSlot(pictureAt(level, 0), item);
    int before = level->Placed_Count;
    Vec2 from = slotDesign(level, 0);
    g.dragDesign(from, finger);
    bool taken = level->Placed_Count == before + 1;
    g.advance(settle);
    return taken;
}

// A sprite's alpha as the CPU sees it, placed in the game layer (no scale or rotation).
struct Alpha {
    int w = 0, h = 0;
    std::string rgba;
    float left = 0, top = 0;  // game-layer points of the picture's top-left corner

    static Alpha of(const Sprite* s, Vec2 centre) {
        Alpha a;
        a.rgba = GameDriver::picturePixels(s, a.w, a.h);
        Vec2 anchor = s->getAnchorPoint();
        a.left = centre.x - anchor.x * a.w;
        a.top = centre.y + (1 - anchor.y) * a.h;
        return a;
    }
    static Alpha of(const Sprite* s) { return of(s, s->getPosition()); }
    int at(int col, int row) const {
        if (col < 0 || row < 0 || col >= w || row >= h) return 0;
        return (unsigned char)rgba[size_t(row * w + col) * 4 + 3];
    }
    Rect box() const { return Rect(left, top - float(h), float(w), float(h)); }
};

// Over the box of `b`: pixels where both pictures are visible (alpha above `min` in each), and
// pixels where `a` is visible.
struct Overlap {
    int both = 0;
    int aInBox = 0;
};

inline Overlap overlap(const Alpha& a, const Alpha& b, int min = 0) {
    Overlap o;
    int dx = int(std::lround(b.left - a.left)), dy = int(std::lround(a.top - b.top));
    for (int row = 0; row < b.h; ++row)
        for (int col = 0; col < b.w; ++col) {
            int va = a.at(col + dx, row + dy);
            if (va <= min) continue;
            ++o.aInBox;
            if (b.at(col, row) > min) ++o.both;
        }
    return o;
}

// The first finger point (design) of a row-by-row scan for which `wanted` holds of the dragged
// picture of `item` let go there.
inline std::optional<Vec2> findFinger(Level_Base* level, int item, Rect scan, float step,
                                      const std::function<bool(const Alpha&, Vec2)>& wanted) {
    const Sprite* drag = nullptr;
    for (size_t i = 0; i < level->Item_Order.size(); ++i)
        if (level->Item_Order[i] == item) drag = level->Main_Item[i];
    if (!drag) return std::nullopt;
    for (float y = scan.getMaxY(); y >= scan.getMinY(); y -= step)
        for (float x = scan.getMinX(); x <= scan.getMaxX(); x += step) {
            Vec2 finger(x, y);
            if (wanted(Alpha::of(drag, Vec2(x, y + 60)), finger)) return finger;
        }
    return std::nullopt;
}

}  // namespace pw_field_test
