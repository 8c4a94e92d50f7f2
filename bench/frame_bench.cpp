// One frame of a busy scene: 300 sprites, each running its own action. Times the frame's update
// and the building of its draw queue (rasterising excluded) and reports draw calls per frame.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "engine/action/action.h"
#include "engine/base/files.h"
#include "engine/platform/platform_view.h"
#include "engine/render/texture.h"
#include "engine/scene/engine.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"

using namespace twig;

namespace {

Texture* solid(uint8_t r, uint8_t g, uint8_t b) {
    std::string px(64 * 64 * 4, '\xff');
    for (int i = 0; i < 64 * 64; ++i)
        px[size_t(i) * 4] = char(r), px[size_t(i) * 4 + 1] = char(g), px[size_t(i) * 4 + 2] = char(b);
    return Texture::createWithRGBA(reinterpret_cast<const unsigned char*>(px.data()), 64, 64);
}

// textures: how many different pictures the sprites use, in runs of equal pictures.
void BM_Frame300Sprites(benchmark::State& state) {
    const int textures = int(state.range(0));
    setenv("EGL_PLATFORM", "surfaceless", 0);
    auto& d = Engine::getInstance();
    PlatformView* view = createHeadlessView("bench", Size(1136, 640));
    if (!view) {
        state.SkipWithError("no headless GL");
        return;
    }
    view->setDesignResolutionSize(1136, 640, ResolutionPolicy::FIXED_WIDTH);
    d.setView(view);
    std::vector<Texture*> tex;
    for (int t = 0; t < textures; ++t) tex.push_back(retained(solid(uint8_t(40 * t), 128, 200)));

    Scene* scene = Scene::create();
    Layer* layer = Layer::create();
    scene->addChild(layer);
    for (int i = 0; i < 300; ++i) {
        Sprite* s = Sprite::createWithTexture(tex[size_t(i * textures / 300)]);
        s->setPosition(Vec2(float(20 + (i % 30) * 36), float(20 + (i / 30) * 60)));
        layer->addChild(s);
        s->runAction(
            Forever::create(Sequence::create(ScaleTo::create(0.4f, 0.9f), ScaleTo::create(0.4f, 1.0f))));
    }
    d.replaceScene(scene);
    d.runFrame(1.0f / 60);

    Renderer& r = d.getRenderer();
    // Draw calls of one real frame, rasterised.
    r.setProjectionSize(d.getVisibleSize());
    r.beginFrame();
    scene->visit(r, AffineTransform(), 255);
    r.resetStats();
    r.render();
    double drawCalls = r.getDrawCalls();
    for (auto _ : state) {
        d.getScheduler().update(1.0f / 60);
        scene->visit(r, AffineTransform(), 255);
        r.clear();  // the queue is built, not rasterised
    }
    state.counters["draw_calls_per_frame"] = drawCalls;
    state.counters["sprites"] = 300;
    d.reset();
    for (auto* t : tex) t->release();
    d.setView(nullptr);
    Ref::drainDeferred();
}

}  // namespace

BENCHMARK(BM_Frame300Sprites)->Arg(1)->Arg(3)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
