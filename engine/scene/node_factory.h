// The one way layers and other nodes with a set-up step are made: allocate, set up, and hand the
// creator's reference to the end of the frame, so the caller adds the node to a parent or lets it
// go. A class makes its constructor and set-up private and names NodeFactory a friend.
#pragma once
#include <type_traits>

#include "engine/scene/scene.h"

namespace twig {

class NodeFactory {
public:
    // A new T after its init(); a bool init() that returns false gives nullptr instead.
    template <class T>
    static T* create() {
        T* node = new T();
        if constexpr (std::is_same_v<decltype(node->init()), bool>) {
            if (!node->init()) {
                node->release();
                return nullptr;
            }
        } else {
            node->init();
        }
        return node;
    }

    // A new scene holding T::create(), or nullptr when that gave nothing. The scene comes first:
    // making one closes the texture pages, so the layer's pictures, and those it loads later (a
    // popup, the menu's changing icon), share its own pages instead of opening a new one each.
    template <class T>
    static Scene* sceneWith() {
        Scene* scene = Scene::create();
        T* layer = T::create();
        if (!layer) return nullptr;
        scene->addChild(layer);
        return scene;
    }
};

}  // namespace twig
