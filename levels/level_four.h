// Level 4: up in the tree or on the ground; the fence between them is forbidden. Everything but
// the class is in its content file, "level_4.json".
#pragma once
#include "levels/level_strips.h"

class Level_Four : public Level_Strips {
public:
    // nullptr when the level's content file is missing or broken.
    static twig::Scene* createScene() { return sceneOf<Level_Four>(); }
    static Level_Four* create() { return twig::NodeFactory::create<Level_Four>(); }

protected:
    friend class twig::NodeFactory;
    Level_Four() : Level_Strips(4) {}
};
