// Level 2: 18 pictures sorted by shape onto a circle, a square and a triangle board. A picture
// counts only when it is let go over the hidden drop area above its board; it then shows pinned on
// the board, the higher item number on top. Everything but the class is in "level_2.json".
#pragma once
#include "levels/level_base.h"

class Level_Two : public Level_Base {
public:
    // nullptr when the level's content file is missing or broken.
    static twig::Scene* createScene() { return sceneOf<Level_Two>(); }
    static Level_Two* create() { return twig::NodeFactory::create<Level_Two>(); }

protected:
    friend class twig::NodeFactory;
    Level_Two() : Level_Base(2) {}
};
