// The first scene of every launch: title and a filling bar for 3 s while it prepares what later
// scenes rely on, then the main menu.
#pragma once
#include "engine/scene/node_factory.h"
#include "engine/scene/scene.h"

namespace twig {
class ProgressBar;
}

class SplashScreen : public twig::Layer {
public:
    static twig::Scene* createScene();
    static SplashScreen* create();

    void Load_Spine_Data();
    void gotoHome();

private:
    friend class twig::NodeFactory;
    SplashScreen() = default;
    void init();
    twig::ProgressBar* bar_ = nullptr;
};
