// Level 12: 40 pictures tidied into the toy, clothes, food and school boxes. Seven slots along the
// top and no panel strip; a good picture lands exactly on its target in the box, food at three
// quarters of its size. Everything but the class is in "level_12.json".
#pragma once
#include "levels/level_base.h"

class Level_Twelve : public Level_Base {
public:
    // nullptr when the level's content file is missing or broken.
    static twig::Scene* createScene() { return sceneOf<Level_Twelve>(); }
    static Level_Twelve* create() { return twig::NodeFactory::create<Level_Twelve>(); }

protected:
    friend class twig::NodeFactory;
    Level_Twelve() : Level_Base(12) {}
};
