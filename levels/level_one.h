// Level 1: 24 pictures sorted by colour into a red, a yellow and a green basket.
#pragma once
#include "levels/level_base.h"

namespace twig {
class Sprite;
}

class Level_One : public Level_Base {
public:
    static constexpr int kItems = 24;

    static twig::Scene* createScene();
    static Level_One* create();

    // Basket k (0 to 2): its back is the bin and holds the target pictures; its front rim lies
    // over the placed pictures.
    twig::Sprite* Basket_Back[3] = {};
    twig::Sprite* Basket_Up[3] = {};

    // Where item n (1 to 24) sits in its basket, in the basket back's own coordinates.
    static twig::Vec2 targetPosition(int item);
    static twig::Vec2 basketPosition(int k);

protected:
    Level_One();
    void createContent() override;
    twig::Vec2 landingPoint(const Bin& bin, int item) const override;
    float landingScale(int item) const override { return 0.75f; }
    float returnScale() const override { return 0.75f; }
};
