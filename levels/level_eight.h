// Level 8: day or night. Everything but the class is in its content file, "level_8.json".
#pragma once
#include "levels/level_boards.h"

class Level_Eight : public Level_Boards {
public:
    // nullptr when the level's content file is missing or broken.
    static twig::Scene* createScene() { return sceneOf<Level_Eight>(); }
    static Level_Eight* create() { return twig::NodeFactory::create<Level_Eight>(); }

protected:
    friend class twig::NodeFactory;
    Level_Eight() : Level_Boards(8) {}
};
