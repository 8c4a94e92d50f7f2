#include "levels/level_one.h"

#include "app/layout.h"
#include "engine/scene/sprite.h"

using namespace twig;

namespace {

LevelInfo levelOneInfo() {
    LevelInfo info;
    info.number = 1;
    info.itemCount = Level_One::kItems;
    info.slotCount = 5;
    info.categoryFirstItem = {1, 9, 17};
    info.panelFile = "Level_1_Panel.png";
    info.panelPos = {1039, 310};
    info.panelZ = 0;
    info.panelItemFormat = "Level_1_Panel_Item_%d.png";
    info.mainItemFormat = "Level_1_Main_Item_%d.png";
    info.panelItemZ = 0;
    info.slotPos = {{1040, 521}, {1040, 422}, {1040, 311}, {1040, 204}, {1040, 95}};
    info.resetScaleOnPickUp = true;
    return info;
}

constexpr Vec2 kBasket[3] = {{341, 327}, {717, 327}, {499, 120}};

constexpr Vec2 kTarget[Level_One::kItems + 1] = {
    {},
    {78, 165}, {147, 171}, {195, 177}, {246, 173}, {69, 127}, {138, 130}, {194, 128}, {247, 135},
    {78, 169}, {68, 142}, {133, 180}, {133, 136}, {199, 173}, {187, 137}, {239, 179}, {237, 135},
    {100, 177}, {92, 112}, {243, 166}, {185, 161}, {84, 125}, {145, 148}, {206, 145}, {225, 128},
};

}  // namespace

Level_One::Level_One() : Level_Base(levelOneInfo()) {}

Level_One* Level_One::create() {
    auto* layer = new Level_One();
    layer->autorelease();
    layer->setUp();
    return layer;
}

Scene* Level_One::createScene() {
    Scene* scene = Scene::create();
    scene->addChild(create());
    return scene;
}

Vec2 Level_One::targetPosition(int item) { return kTarget[item]; }
Vec2 Level_One::basketPosition(int k) { return kBasket[k]; }

void Level_One::createContent() {
    for (int k = 0; k < 3; ++k) {
        Vec2 pos = layout::designPoint(kBasket[k].x, kBasket[k].y);
        Basket_Back[k] = Sprite::create(itemFile("Level_1_Basket_%d_Back.png", k + 1));
        Basket_Back[k]->setPosition(pos);
        Basket_Back[k]->setTag(10 * (k + 1));
        Game_Layer->addChild(Basket_Back[k], 0);
        Basket_Up[k] = Sprite::create(itemFile("Level_1_Basket_%d_Up.png", k + 1));
        Basket_Up[k]->setPosition(pos);
        Game_Layer->addChild(Basket_Up[k], 2);
        Bins.push_back({Basket_Back[k], Basket_Back[k]->getTag()});
    }
    // Each target is a hidden child of its basket's back, so it is drawn inside the basket and
    // behind the front rim.
    for (int n = 1; n <= Item_Count; ++n) {
        Sprite* basket = Basket_Back[categoryTag(n) / 10 - 1];
        Sprite* target = Sprite::create(itemFile(info().mainItemFormat, n));
        target->setPosition(layout::designPoint(kTarget[n].x, kTarget[n].y));
        target->setVisible(false);
        basket->addChild(target);
        Target_Item[size_t(n)] = target;
    }
    Completion_Node = Basket_Back[0];
}

Vec2 Level_One::landingPoint(const Bin& bin, int) const {
    Vec2 b = bin.area->getPosition();
    return {b.x, b.y + 50 * layout::fy()};
}
