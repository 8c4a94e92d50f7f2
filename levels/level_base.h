// The scene skeleton every sorting level stands on: background, game layer with the panel and the
// bins, the drag of one picture at a time, the touch gate, the settings button, the back key, the
// hint and level-complete popups, praise, unlocking and picture sharing.
//
// A level is its content file ("level_N.json", read into LevelContent) plus a few hooks: how a drop
// is judged and where a good picture goes. Two drop styles share one advance step:
//  - FlyToTarget: the picture flies into the accepting bin and its hidden target shows there;
//  - StayWhereDropped: Create_Objects places a new picture where the child let go.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/ref_ptr.h"
#include "engine/base/types.h"
#include "engine/scene/node_factory.h"
#include "engine/scene/scene.h"
#include "levels/level_content.h"

namespace twig {
class TouchListener;
class Sprite;
class Touch;
}  // namespace twig

class helper_class;

class Level_Base : public twig::Layer {
public:
    static constexpr int kHintTag = 6470;
    static constexpr int kCompleteTag = 6471;
    static constexpr int kHintZ = 1020;
    static constexpr int kCompleteZ = 999;
    static constexpr int kHelperZ = 1001;
    static constexpr int kDragZ = 20;
    static constexpr int kPlacedZ = 2;
    static constexpr float kDragOffset = 60;

    // The pictures level n shows from its first frame: its content's, the settings button's and
    // the hint popup's (what to load ahead of it).
    static std::vector<std::string> picturesAtStart(const LevelContent& content, int n);
    // The level-complete popup's pictures.
    static std::vector<std::string> completePictures();

    // A place where pictures belong: the node whose box is tested and the category tag it takes.
    struct Bin {
        twig::Node* area = nullptr;
        int tag = 0;
    };

    // Shared state (the names every level uses)
    helper_class* Helper_Layer = nullptr;
    twig::Layer* Game_Layer = nullptr;
    twig::TouchListener* Touch_Listener = nullptr;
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
    // The finger that picked the picture in hand; only it moves, drops or cancels it.
    intptr_t Picked_Finger = 0;
    twig::Vec2 Home_Pos;
    int Placed_Count = 0;
    unsigned Start_Vocal_Id = 0;
    unsigned Appri_Sound_Id = 0;
    // Until when (the engine's virtual seconds) a prompt or a praise is still speaking, so that
    // nothing else the level says talks over it.
    double Voice_Busy_Until = 0;
    std::vector<unsigned> Spoken_Ids;
    // The idle hint is armed once play begins (the hint popup closed, or none).
    bool Idle_Hint_On = false;

    // Popups. The hint removes itself when closed; its handles then read nullptr.
    twig::WeakNode<twig::Layer> Hint_Layer;
    twig::WeakNode<twig::Sprite> Hint_Close;
    twig::Layer* Complete_Layer = nullptr;
    twig::Sprite* Complete_Btn[4] = {};

    // Level content: bins in test order, the hidden target picture of each item (index = item
    // number, [0] unused, empty in levels that place pictures where they are dropped), the newest
    // placed picture, and the nodes of the praise cooldown and the completion delay.
    std::vector<Bin> Bins;
    std::vector<twig::Node*> Target_Item;
    twig::Sprite* Placed_Item = nullptr;
    twig::Node* Cooldown_Node = nullptr;
    twig::Node* Completion_Node = nullptr;

    // Item order: srand(time), the unseeded shuffle, then the rand() pass.
    void Rendom_generated();
    // rand() mod n; 0 for n < 1, which has no valid draw.
    int myrandom(int n);
    // Brings the next waiting picture into the slot (1-based) of a good drop and parks the used one.
    void Panel_Images(int slot);
    // Touch gate: closed for t seconds; setTouche is its scheduled opener.
    void setToucheOff(float t);
    void setTouche(float dt);
    // Places a good picture where it was let go and advances the level (StayWhereDropped).
    virtual void Create_Objects(int item);
    void Create_Hint();
    void Create_Level_Complated();
    void Appri_Sound();
    void afterCaptured(bool succeeded, const std::string& file);
    // The hint hand: shown after a long pause without a touch; any touch hides it and starts
    // the pause again.
    void restartIdleHint();
    void showIdleHint();
    // Plays a spoken file and keeps the voice busy for its length; returns the effect id.
    unsigned say(const std::string& file);
    bool voiceFree() const;

    // A point outside every screen where out-of-use pictures wait.
    static twig::Vec2 parkPosition();
    const LevelContent& content() const { return *content_; }
    // A piece of the field by its name in the content file, or nullptr.
    twig::Sprite* piece(const std::string& name) const;
    // Category tag of an item: 10, 20, 30 ... in category order.
    int categoryTag(int item) const { return content_->categoryTag(item); }
    // The key this level writes with 1 when it is finished.
    const std::string& unlockKey() const { return content_->unlockKey; }

    // Puts item `item` into panel position `slot` (0-based) by swapping it with the picture there,
    // so that a test or a demo can drop a chosen picture.
    void swapIntoSlot(int slot, int item);

protected:
    friend class twig::NodeFactory;
    explicit Level_Base(int number);
    // A new scene holding a new level L (each level's createScene), or nullptr when L cannot open.
    // The level keeps this maker for its replay, so nothing below the level list needs the list.
    template <class L>
    static twig::Scene* sceneOf() {
        twig::Scene* scene = twig::Scene::create();  // first, as in NodeFactory::sceneWith
        L* level = L::create();
        if (!level) return nullptr;
        static_cast<Level_Base*>(level)->makeAgain_ = &sceneOf<L>;
        scene->addChild(level);
        return scene;
    }
    // Reads the content file and builds the level; false, with a log line, when the file is
    // missing or broken: the level then does not open.
    virtual bool init();
    // A level that goes takes its voice with it: a prompt still speaking stops.
    void onExit() override;

    // How the level moves on after a good drop.
    struct Advance {
        float refillDelay = 0;         // seconds until the slot is refilled; 0: at once; < 0: never
        bool praiseEveryDrop = false;  // else one chance in three
        float praiseDelay = 0;         // 0: at once
        float completionGate = 0;      // touch gate closed at the last drop (0: left open)
    };
    // The step every good drop shares: refill, praise, count, and completion at the last one.
    void advance(int slot, const Advance& how);
    // The refill of that step: the next waiting picture into the slot (1-based) of the good drop.
    virtual void refillSlot(int slot) { Panel_Images(slot); }

    // Hooks ----------------------------------------------------------------------------------
    // Pieces of the field made right after the game layer (after the "early" pieces).
    // What this level needs of its content beyond what the reader checks (pieces it names, a fixed
    // number of items or slots); empty when the content has it. A fault keeps the level closed.
    virtual std::string contentFault(const LevelContent& content) const { return {}; }
    virtual void createField() {}
    // The panel strip, its slots and the pictures.
    virtual void createPanel();
    // Bins with their tags, targets, Cooldown_Node and Completion_Node; levels that add
    // nodes of their own call this first.
    virtual void createContent();
    // True where the level opens without its hint popup.
    virtual bool skipsHint() const { return false; }
    // Where the drag picture flies on a good drop, and the scale it reaches on the way.
    virtual twig::Vec2 landingPoint(const Bin& bin, int item) const;
    virtual std::optional<float> landingScale(int item) const;
    // Where the sparkle of a good drop bursts.
    virtual twig::Vec2 sparklePoint(const Bin& bin) const;
    // Touch began on the field: picks up a panel picture under P (game-layer point).
    virtual void pickUp(twig::Vec2 P);
    // The drag picture in hand, and the picture it was taken from.
    virtual twig::Sprite* pickedDragPicture() const;
    virtual twig::Sprite* pickedSourcePicture() const;
    // Touch ended with a picture in hand: judges the drop by the level's style.
    virtual void decideDrop(twig::Vec2 P);
    // StayWhereDropped: the accepting bin for a release with the finger at P, or -1.
    virtual int judgeDrop(twig::Vec2 P) { return acceptingBin(); }
    // StayWhereDropped: where and at what scale a placed picture goes.
    virtual twig::Vec2 placedPoint(int item) const { return Drop_Point; }
    virtual std::optional<float> placedScale(int item) const { return std::nullopt; }
    virtual void goodDrop(int binIndex);
    virtual void badDrop();
    // The completion step: celebration, unlock, popup one second later.
    virtual void completeLevel();
    static constexpr const char* kPopupAheadKey = "popup_ahead";
    void askForBursts();
    // The drag the hint hand shows: from a waiting picture to the middle of a place that takes
    // it, in game-layer points; nothing when no picture waits.
    virtual std::optional<std::pair<twig::Vec2, twig::Vec2>> hintDrag() const;
    // The place (as a bin) of a category tag, and its middle on the screen in game-layer points.
    std::optional<twig::Vec2> placeFor(int tag) const;
    // The replay button was pressed; runs before the scene is replaced.
    virtual void onReplay() {}
    // A new scene of the same level (the replay button), made the way this one was.
    virtual twig::Scene* replayScene();

    // First bin in order whose tag matches the picture in hand and whose box meets the drag
    // picture's box, or -1.
    int acceptingBin() const;
    std::string itemFile(const std::string& format, int item) const;

    // The picture in hand sits here, 60 points above the finger at P.
    twig::Vec2 dragPoint(twig::Vec2 P) const;
    // The nearest point to `at` where the picture in hand is wholly on the screen.
    twig::Vec2 whollyOnScreen(twig::Vec2 at) const;
    // Where the last picture was let go (the drag picture's place), for Create_Objects.
    twig::Vec2 Drop_Point;

private:
    void buildPieces(bool early);
    void onTouchesBegan(const std::vector<twig::Touch*>& touches);
    // A refused drop: the soft sound, then the picture goes home.
    void refuse();
    // True when the touch was taken (a popup, a button, a pick-up, or the gate's start-up).
    bool onTouchBegan(twig::Touch* touch);
    // The finger holding the picture in hand among `touches`, or nullptr.
    twig::Touch* pickingFinger(const std::vector<twig::Touch*>& touches) const;
    void onTouchMoved(twig::Touch* touch);
    void onTouchEnded(twig::Touch* touch);
    void onTouchCancelled();
    void onKeyReleased(int keyCode);
    // Popups and sharing (level_popups.cpp)
    bool touchPopups(twig::Vec2 G);
    void completeButtonPressed(int k);
    void closeHint();
    void sharePicture();
    void pressButton(twig::Node* button);
    // Runs on the level layer: wait for the button's 0.5 s, then fade to the scene made then.
    void leaveAfterButton(std::function<twig::Scene*()> make);

    int number_;
    twig::Scene* (*makeAgain_)() = nullptr;
    std::shared_ptr<const LevelContent> content_;
    std::vector<std::pair<std::string, twig::Sprite*>> pieces_;
};
