// Scenes and layers: full-screen containers whose position is their lower-left corner.
#pragma once
#include "engine/scene/node.h"

namespace twig {

class Scene : public Node {
public:
    static Scene* create();

protected:
    Scene();
};

class Layer : public Node {
public:
    static Layer* create();

protected:
    Layer();
};

// A layer filled with one colour (dim backdrops, fades).
class SolidLayer : public Layer {
public:
    static SolidLayer* create(Rgba8 color);
    void draw(Renderer& renderer, const AffineTransform& transform, uint8_t opacity) override;

protected:
    SolidLayer() = default;
};

}  // namespace twig
