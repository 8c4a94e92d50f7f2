// Level 1: 24 pictures sorted by colour into a red, a yellow and a green basket. Everything but
// the class is in its content file, "level_1.json".
#pragma once
#include "levels/level_base.h"

namespace twig {
class Sprite;
}

class Level_One : public Level_Base {
public:
    // nullptr when the level's content file is missing or broken.
    static twig::Scene* createScene() { return sceneOf<Level_One>(); }
    static Level_One* create() { return twig::NodeFactory::create<Level_One>(); }

    // Basket k (0 to 2): its back is the bin and holds the target pictures; its front rim lies
    // over the placed pictures.
    twig::Sprite* Basket_Back[3] = {};
    twig::Sprite* Basket_Up[3] = {};

protected:
    friend class twig::NodeFactory;
    Level_One() : Level_Base(1) {}
    void createContent() override;
};
