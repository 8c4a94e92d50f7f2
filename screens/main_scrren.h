// The home scene: three animated characters, the title, a play button, the music switch and an
// icon that shows the publisher's other games one after another.
#pragma once
#include <vector>

#include "engine/scene/node_factory.h"
#include "engine/scene/scene.h"

namespace twig {
class TouchListener;
class Sprite;
class Touch;
}  // namespace twig

class helper_class;

class Main_Scrren : public twig::Layer {
public:
    static twig::Scene* createScene();
    static Main_Scrren* create();
    // The pictures the menu shows from its first frame and the more-apps icons it cycles through.
    static std::vector<std::string> pictures();

    // A fresh random order of the icon numbers 1 to N (N = number of more-apps links).
    void Rendom_generated();
    // The next game's picture; a new order once all have been shown.
    void Icon_Change_Method();
    void touch_true();
    // The title's voice and the idle motions of the title and the three buttons.
    void first_effect();
    // Opens the store link of the icon on show.
    void openLink();
    // rand() % n, the shuffle's random source; 0 gives the raw rand(), -1 gives 0.
    static int myrandom(int n);

    // Members as the scene keeps them
    helper_class* Helper_Layer = nullptr;
    twig::Sprite* Bg = nullptr;
    twig::Layer* Game_Layer = nullptr;
    twig::Node* Girl = nullptr;
    twig::Node* Cow = nullptr;
    twig::Node* Tiger = nullptr;
    twig::Sprite* Title = nullptr;
    twig::Sprite* Play_Btn = nullptr;
    twig::Sprite* Music_Btn = nullptr;
    twig::Sprite* More_App_Frame = nullptr;
    twig::Sprite* More_App_Icon = nullptr;
    bool Touch_Lock = false;
    std::vector<int> Icon_Order;
    int Icon_Position = 0;

private:
    friend class twig::NodeFactory;
    Main_Scrren() = default;
    void init();
    void onTouchBegan(twig::Touch* touch);
    void onKeyReleased(int keyCode);
    void pressPulse(twig::Node* node);
    void showMusicState(bool on);
};
