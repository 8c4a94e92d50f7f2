// Level 6: above or below the ground: the garden or the soil, each with its height limit; the sky
// is forbidden. Everything but the class is in its content file, "level_6.json".
#pragma once
#include "levels/level_strips.h"

class Level_Six : public Level_Strips {
public:
    // nullptr when the level's content file is missing or broken.
    static twig::Scene* createScene() { return sceneOf<Level_Six>(); }
    static Level_Six* create() { return twig::NodeFactory::create<Level_Six>(); }

protected:
    friend class twig::NodeFactory;
    Level_Six() : Level_Strips(6) {}
};
