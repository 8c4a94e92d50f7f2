// Level 10: fruit or vegetable. Everything but the class is in its content file, "level_10.json".
#pragma once
#include "levels/level_boards.h"

class Level_Ten : public Level_Boards {
public:
    // nullptr when the level's content file is missing or broken.
    static twig::Scene* createScene() { return sceneOf<Level_Ten>(); }
    static Level_Ten* create() { return twig::NodeFactory::create<Level_Ten>(); }

protected:
    friend class twig::NodeFactory;
    Level_Ten() : Level_Boards(10) {}
};
