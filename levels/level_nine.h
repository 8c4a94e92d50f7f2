// Level 9: farm or wild animals (the panel is level 8's). Everything but the class is in its
// content file, "level_9.json".
#pragma once
#include "levels/level_boards.h"

class Level_Nine : public Level_Boards {
public:
    // nullptr when the level's content file is missing or broken.
    static twig::Scene* createScene() { return sceneOf<Level_Nine>(); }
    static Level_Nine* create() { return twig::NodeFactory::create<Level_Nine>(); }

protected:
    friend class twig::NodeFactory;
    Level_Nine() : Level_Boards(9) {}
};
