// Level 5: cold or hot: the snowy hill or the sunny beach; the road between them is forbidden.
// Everything but the class is in its content file, "level_5.json".
#pragma once
#include "levels/level_strips.h"

class Level_Five : public Level_Strips {
public:
    // nullptr when the level's content file is missing or broken.
    static twig::Scene* createScene() { return sceneOf<Level_Five>(); }
    static Level_Five* create() { return twig::NodeFactory::create<Level_Five>(); }

protected:
    friend class twig::NodeFactory;
    Level_Five() : Level_Strips(5) {}
};
