/*
 * Builds full-screen containers: scenes, layers and layers filled with one colour. Each takes its
 * size from the engine when constructed, and a new scene also closes the open texture pages, so it
 * has to exist before its pictures are loaded.
 */
#include "engine/scene/scene.h"

#include "engine/render/program.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "engine/scene/engine.h"

namespace twig {

// The size is read once, so a later change of the visible area does not reach existing nodes. The
// centred anchor makes scaling and rotation turn about the middle.
static void makeFullScreen(Node* n) {
    n->setIgnoreAnchorPointForPosition(true);
    n->setAnchorPoint(Vec2(0.5f, 0.5f));
    n->setContentSize(Engine::getInstance().getVisibleSize());
}

Scene::Scene() {
    makeFullScreen(this);
    // The pictures this scene loads go on pages of their own, which can go when it does.
    PictureCache::getInstance().closePages();
}

Scene* Scene::create() {
    auto* s = new Scene();
    return s;
}

Layer::Layer() { makeFullScreen(this); }

Layer* Layer::create() {
    auto* l = new Layer();
    return l;
}

SolidLayer* SolidLayer::create(Rgba8 color) {
    auto* l = new SolidLayer();
    l->setColor(Rgb8{color.r, color.g, color.b});
    // Alpha becomes the node's opacity, so setOpacity can fade the layer later.
    l->setOpacity(color.a);
    return l;
}

void SolidLayer::draw(Renderer& renderer, const AffineTransform& t, uint8_t opacity) {
    if (opacity == 0) return;
    auto vert = [&](float x, float y) {
        Vec2 p = t.apply(Vec2(x, y));
        // Colour is premultiplied to suit the blend mode below: 200 at opacity 128 becomes 100.
        return Vertex{p.x,
                      p.y,
                      uint8_t(color_.r * opacity / 255),
                      uint8_t(color_.g * opacity / 255),
                      uint8_t(color_.b * opacity / 255),
                      opacity,
                      0,
                      0};
    };
    Quad q{vert(0, 0), vert(size_.width, 0), vert(0, size_.height), vert(size_.width, size_.height)};
    renderer.addQuads(nullptr, ProgramCache::getInstance().positionColor(), BlendFunc::ALPHA_PREMULTIPLIED,
                      &q, 1);
}

}  // namespace twig
