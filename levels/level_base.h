// The scene skeleton every sorting level stands on: background, game layer with the panel and the
// bins, the drag of one picture at a time, the touch gate, the settings button, the back key, the
// hint and level-complete popups, praise, unlocking and picture sharing.
//
// A level is this class plus its own table (LevelInfo) and a few hooks: the field pieces and bins
// it builds, where a good drop lands, how it scales, and how a drop is judged.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/types.h"
#include "engine/scene/scene.h"

namespace twig {
class EventListenerTouchAllAtOnce;
class Sprite;
class Touch;
}  // namespace twig

class helper_class;

// What a level fills in of the shared skeleton. Positions are design points of the game layer.
struct LevelInfo {
    int number = 1;          // Which_Phase, and the %d of "Level_%d_Bg.png"
    int itemCount = 0;       // Item_Count
    int slotCount = 5;       // Slot_Count
    // First item number of each category, in category order; category k has tag 10 * k.
    std::vector<int> categoryFirstItem;
    std::string panelFile;         // empty: no panel strip
    twig::Vec2 panelPos;
    int panelZ = 0;
    std::string panelItemFormat;   // printf format with the item number
    std::string mainItemFormat;    // the drag picture
    int panelItemZ = 0;
    std::vector<twig::Vec2> slotPos;  // Slot_Pos
    bool resetScaleOnPickUp = false;  // the drops of the level shrink the drag picture
};

class Level_Base : public twig::Layer {
public:
    static constexpr int kHintTag = 6470;
    static constexpr int kCompleteTag = 6471;
    static constexpr int kHintZ = 1020;
    static constexpr int kCompleteZ = 999;
    static constexpr int kHelperZ = 1001;
    static constexpr int kDragZ = 20;
    static constexpr float kDragOffset = 60;

    // A place where pictures belong: the node whose box is tested and the category tag it takes.
    struct Bin {
        twig::Node* area = nullptr;
        int tag = 0;
    };

    // Shared state (the names every level uses)
    helper_class* Helper_Layer = nullptr;
    twig::Layer* Game_Layer = nullptr;
    twig::EventListenerTouchAllAtOnce* Touch_Listener = nullptr;
    twig::Sprite* Bg = nullptr;
    twig::Sprite* Setting_Btn = nullptr;
    twig::Sprite* Panel = nullptr;
    std::vector<int32_t> Item_Order;
    std::vector<twig::Sprite*> Panel_Item;
    std::vector<twig::Sprite*> Main_Item;
    std::vector<twig::Vec2> Slot_Pos;
    int Item_Count = 0;
    int Slot_Count = 0;
    int Next_Panel = 0;
    int Picked_Slot = 0;
    int Picked_Item = 0;
    twig::Vec2 Home_Pos;
    int Placed_Count = 0;
    unsigned Start_Vocal_Id = 0;
    unsigned Appri_Sound_Id = 0;

    // Popups
    twig::Layer* Hint_Layer = nullptr;
    twig::Sprite* Hint_Close = nullptr;
    twig::Layer* Complete_Layer = nullptr;
    twig::Sprite* Complete_Btn[4] = {};

    // Level content, filled by createContent(): bins in test order, the hidden target picture of
    // each item (index = item number, [0] unused), and the nodes of the praise cooldown and the
    // completion delay.
    std::vector<Bin> Bins;
    std::vector<twig::Node*> Target_Item;
    twig::Node* Cooldown_Node = nullptr;
    twig::Node* Completion_Node = nullptr;

    // Item order: srand(time), the unseeded shuffle, then the rand() pass.
    void Rendom_generated();
    int myrandom(int n);
    // Brings the next waiting picture into the slot (1-based) of a good drop and parks the used one.
    void Panel_Images(int slot);
    // Touch gate: closed for t seconds; setTouche is its scheduled opener.
    void setToucheOff(float t);
    void setTouche(float dt);
    void Create_Hint();
    void Create_Level_Complated();
    void Appri_Sound();
    void afterCaptured(bool succeeded, const std::string& file);

    // A point outside every screen where out-of-use pictures wait.
    static twig::Vec2 parkPosition();
    const LevelInfo& info() const { return info_; }
    // Category tag of an item: 10, 20, 30 ... in category order.
    virtual int categoryTag(int item) const;
    // The key this level writes with 1 when it is finished.
    std::string unlockKey() const;

protected:
    explicit Level_Base(LevelInfo info);
    // Set-up steps 1 to 14, in order, with the hooks below.
    void setUp();

    // Hooks ----------------------------------------------------------------------------------
    // Pieces of the field that lie under the panel (right after the game layer is made).
    virtual void createField() {}
    // Steps 7 and 8: the panel strip, its slots and the pictures.
    virtual void createPanel();
    // Step 9: bins with their tags, targets, Cooldown_Node and Completion_Node.
    virtual void createContent() = 0;
    // Where the drag picture flies on a good drop, and the scale it reaches on the way (negative:
    // unchanged).
    virtual twig::Vec2 landingPoint(const Bin& bin, int item) const;
    virtual float landingScale(int item) const { return -1; }
    // The scale a refused picture reaches on its way back (negative: unchanged).
    virtual float returnScale() const { return -1; }
    // Where the sparkle of a good drop bursts.
    virtual twig::Vec2 sparklePoint(const Bin& bin) const;
    // Touch began on the field: picks up a panel picture under P (game-layer point).
    virtual void pickUp(twig::Vec2 P);
    // The drag picture in hand.
    virtual twig::Sprite* pickedDragPicture() const;
    // Touch ended with a picture in hand: judges the drop.
    virtual void decideDrop(twig::Vec2 P);
    virtual void goodDrop(int binIndex);
    virtual void badDrop();
    // The completion step: celebration, unlock, popup one second later.
    virtual void completeLevel();
    // A new scene of the same level (the replay button).
    virtual twig::Scene* replayScene();

    // First bin in order that takes the picture in hand, or -1.
    int acceptingBin() const;
    std::string itemFile(const std::string& format, int item) const;

private:
    void onTouchBegan(twig::Touch* touch);
    void onTouchMoved(twig::Touch* touch);
    void onTouchEnded(twig::Touch* touch);
    void onTouchCancelled();
    void onKeyReleased(int keyCode);
    void completeButtonPressed(int k);
    void closeHint();
    void sharePicture();
    void pressButton(twig::Node* button);
    // Runs on the level layer: wait for the button's 0.5 s, then fade to the scene made then.
    void leaveAfterButton(std::function<twig::Scene*()> make);

    LevelInfo info_;
};

// The scenes the level buttons lead to (nullptr while that screen is not in the build).
twig::Scene* levelLoadingScene();
twig::Scene* levelMainMenuScene();
