// The level select: twelve cards on two pages of six, a lock on every card not yet open, page
// buttons and a home button. An open card starts its level.
#pragma once
#include "engine/base/types.h"
#include "engine/scene/node_factory.h"
#include "engine/scene/scene.h"

namespace twig {
class TouchListener;
class Sprite;
class Touch;
}  // namespace twig

class helper_class;

class Level_Screen : public twig::Layer {
public:
    static constexpr int kCards = 12;
    static constexpr int kPerPage = 6;
    static constexpr uint8_t kActive = 255;
    static constexpr uint8_t kInactive = 150;

    static twig::Scene* createScene();
    // The pictures the level select shows from its first frame.
    static std::vector<std::string> pictures();
    static Level_Screen* create();

    // Touch gate: off now, back on after `seconds`.
    void setToucheOff(float seconds);
    void setTouche(float seconds);
    // Starts level Which_Phase; a number with no level leaves everything as it is.
    void Navigate_Main();

    // Members as the scene keeps them; [0] of the card and lock arrays is card 1.
    twig::TouchListener* Touch_Listener = nullptr;
    helper_class* Helper_Layer = nullptr;
    twig::Sprite* Bg = nullptr;
    twig::Layer* Game_Layer = nullptr;
    twig::Sprite* Card[kCards] = {};
    twig::Sprite* Lock[kCards] = {};
    twig::Sprite* Next_Btn = nullptr;
    twig::Sprite* Previous_Btn = nullptr;
    twig::Sprite* Home_Btn = nullptr;
    int Remembered_Level = 1;

    // Design points of the six places of a page, in place order.
    static twig::Vec2 placePosition(int place);

private:
    friend class twig::NodeFactory;
    Level_Screen() = default;
    void init();
    void onTouchBegan(twig::Touch* touch);
    void onKeyReleased(int keyCode);
    void press(twig::Node* button);
    // Shrinks the cards of one page and grows those of the other.
    void turnPage(int toPage);
};
