// Level 3: sky or water; the land between them is forbidden. Everything but the class is in its
// content file, "level_3.json".
#pragma once
#include "levels/level_strips.h"

class Level_Three : public Level_Strips {
public:
    // nullptr when the level's content file is missing or broken.
    static twig::Scene* createScene() { return sceneOf<Level_Three>(); }
    static Level_Three* create() { return twig::NodeFactory::create<Level_Three>(); }

protected:
    friend class twig::NodeFactory;
    Level_Three() : Level_Strips(3) {}
};
