// The pixel test of the strip and board levels, on their real scenes and pictures: the cost of one
// collidesWithSprite call for the piece and picture sizes these levels use, and of a whole drop,
// from the finger's release to the verdict (the level's judge with all its pixel tests). The budget
// is one frame (16.7 ms); the goal is under 1 ms on Mesa's software renderer.
//
// "CPU" is the game thread's own time; "Time" is wall time, which adds the wait for the
// rasteriser's threads (LP_NUM_THREADS=0 rasterises on the game thread instead). Counters:
// gpu = passes drawn on the GPU per test or drop (each draws two quads), region_px = the area
// where the two boxes meet, hit / refused = the verdicts. saving:0 is the plain pass that clears
// and draws the whole window-sized target every time, saving:1 the game's (only the pixels read).
#include <benchmark/benchmark.h>

#include <algorithm>

#include "effects/pixel_collision.h"
#include "engine/render/renderer.h"
#include "engine/scene/engine.h"
#include "engine/scene/sprite.h"
#include "levels/level_base.h"
#include "levels/levels.h"
#include "tests/support/game_driver.h"

using namespace twig;
using pw_test::GameDriver;

namespace {

Renderer& renderer() { return Engine::getInstance().getRenderer(); }

Level_Base* openLevel(GameDriver& g, int n) {
    Engine::getInstance().replaceScene(createLevelScene(n));
    g.step();
    auto* level = g.findLayer<Level_Base>();
    g.advance(1.0);
    g.tapWorld(GameDriver::worldCenter(level->Hint_Close));
    g.advance(0.4);
    return level;
}

double overlapArea(const Rect& a, const Rect& b) {
    const double w = std::min(a.getMaxX(), b.getMaxX()) - std::max(a.getMinX(), b.getMinX());
    const double h = std::min(a.getMaxY(), b.getMaxY()) - std::max(a.getMinY(), b.getMinY());
    return w >= 0 && h >= 0 ? w * h : 0;
}

struct PixelCase {
    int level;
    const char* piece;
    Vec2 picture;              // where the dragged picture lies, design points
    bool besidePiece = false;  // instead: its box's left edge on the piece box's right edge
};

// 0: L3 land, a picture half over it; 1: L3 land, a picture clear of it but within its box;
// 2: L8 board, a picture wholly inside; 3: L10 line, a picture beside it (boxes apart);
// 4: L10 line, a picture whose box touches the line's along an edge.
const PixelCase kPixelCases[] = {{3, "forbidden", {400, 300}},
                                 {3, "forbidden", {400, 372}},
                                 {8, "board_right", {850, 360}},
                                 {10, "line", {300, 360}},
                                 {10, "line", {0, 360}, true}};

void BM_PixelTest(benchmark::State& state) {
    const PixelCase& c = kPixelCases[state.range(0)];
    GameDriver g;
    PixelCollision::getInstance()->setSavingWork(state.range(1) != 0);
    Level_Base* level = openLevel(g, c.level);
    Sprite* piece = level->piece(c.piece);
    Sprite* picture = level->Main_Item[0];
    picture->setPosition(c.picture);
    if (c.besidePiece) {
        const Rect p = piece->getBoundingBox(), box = picture->getBoundingBox();
        picture->setPositionX(picture->getPositionX() + p.getMaxX() - box.getMinX());
    }
    bool hit = false;
    renderer().resetStats();
    for (auto _ : state)
        benchmark::DoNotOptimize(hit =
                                     PixelCollision::getInstance()->collidesWithSprite(piece, picture, true));
    state.counters["hit"] = hit;
    state.counters["gpu"] = renderer().getDrawCalls() / 2.0 / double(state.iterations());
    state.counters["region_px"] = overlapArea(piece->getBoundingBox(), picture->getBoundingBox());
}
BENCHMARK(BM_PixelTest)
    ->ArgsProduct({{0, 1, 2, 3, 4}, {0, 1}})
    ->ArgNames({"case", "saving"})
    ->Unit(benchmark::kMicrosecond);

struct DropCase {
    int level;
    Vec2 finger;  // design points; every case is refused, so the level stays the same
};

// 0: L3 a picture whose corner meets the land; 1: L6 in the garden below its height limit (no
// pixel test: no box meets the sky); 2: L8 on the board that is not its own, by the line;
// 3: L10 on the line.
const DropCase kDropCases[] = {{3, {400, 245}}, {6, {400, 300}}, {8, {0, 0}}, {10, {575, 300}}};

void BM_WholeDrop(benchmark::State& state) {
    const DropCase& c = kDropCases[state.range(0)];
    GameDriver g;
    PixelCollision::getInstance()->setSavingWork(state.range(1) != 0);
    Level_Base* level = openLevel(g, c.level);
    Vec2 slot = level->content().slots[0];
    Vec2 finger = c.finger;
    if (c.level == 8) {
        // the picture in slot 0, on the board that is not its own, its box over the line's
        bool left = level->Panel_Item[0]->getTag() != level->piece("board_left")->getTag();
        finger = left ? Vec2(540, 300) : Vec2(620, 300);
    }
    int refused = 0, gpuPasses = 0;
    for (auto _ : state) {
        state.PauseTiming();
        g.touchDownWorld(g.designToWorld(slot.x, slot.y));
        g.step();
        g.touchMoveWorld(g.designToWorld(finger.x, finger.y));
        g.step();
        int before = level->Placed_Count;
        // In the window the swap has waited for the frame before the touch ends; headless only
        // flushes, and the drop's read-back would wait for the rest of that frame.
        Renderer::finish();
        renderer().resetStats();
        state.ResumeTiming();
        g.touchUpWorld(g.designToWorld(finger.x, finger.y));
        state.PauseTiming();
        gpuPasses += renderer().getDrawCalls() / 2;
        refused += level->Placed_Count == before;
        g.advance(0.4);  // the picture flies home and the gate opens again
        state.ResumeTiming();
    }
    state.counters["refused"] = double(refused) / double(state.iterations());
    state.counters["gpu"] = double(gpuPasses) / double(state.iterations());
}
BENCHMARK(BM_WholeDrop)
    ->ArgsProduct({{0, 1, 2, 3}, {0, 1}})
    ->ArgNames({"case", "saving"})
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(200);

}  // namespace
