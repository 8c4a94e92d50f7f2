#include "levels/level_base.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>

#include "app/comman_bridge.h"
#include "app/globals.h"
#include "app/layout.h"
#include "effects/helper_class.h"
#include "engine/action/action.h"
#include "engine/audio/audio_engine.h"
#include "engine/base/clock.h"
#include "engine/base/log.h"
#include "engine/event/event_dispatcher.h"
#include "engine/event/touch.h"
#include "engine/particles/particle_system.h"
#include "engine/platform/gl_view.h"
#include "engine/scene/director.h"
#include "engine/scene/sprite.h"
#include "levels/level_random.h"
#include "levels/levels.h"

#include "screens/loading_screen.h"
#include "screens/main_scrren.h"
#include "screens/screen_parts.h"

using namespace twig;

namespace {

constexpr float kStartGate = 1.0f;
constexpr float kButtonDelay = 0.5f;
constexpr float kButtonFade = 0.25f;
constexpr float kBackKeyFade = 0.5f;
constexpr float kFlyIn = 0.5f;
constexpr float kTargetShown = 0.49f;
constexpr float kRefillDelay = 0.5f;
constexpr float kPraiseDelay = 0.5f;
constexpr float kGoodDropGate = 0.51f;
constexpr float kFlyBack = 0.35f;
constexpr float kSlotShownAgain = 0.34f;
constexpr float kHintCloseDelay = 0.35f;
constexpr float kPromptDelay = 0.5f;
constexpr float kPraiseCooldown = 2.1f;
constexpr float kCompletionDelay = 1.0f;

std::string formatted(const char* format, int n) {
    char buf[128];
    std::snprintf(buf, sizeof buf, format, n);
    return buf;
}

Sprite* addSprite(Node* parent, const std::string& file, Vec2 pos, int z = 0) {
    Sprite* s = Sprite::create(file);
    s->setPosition(pos);
    parent->addChild(s, z);
    return s;
}

// Keeps the level layer alive until the capture has called back (or was dropped).
struct KeepAlive {
    explicit KeepAlive(Ref* r) : ref(r) { ref->retain(); }
    ~KeepAlive() { ref->release(); }
    Ref* ref;
};

}  // namespace

Scene* levelLoadingScene() {
    return Loading_Screen::createScene();
}

Scene* levelMainMenuScene() {
    return Main_Scrren::createScene();
}

Level_Base::Level_Base(LevelInfo info) : info_(std::move(info)) {
    Item_Count = info_.itemCount;
    Slot_Count = info_.slotCount;
}

std::string Level_Base::itemFile(const std::string& format, int item) const {
    return formatted(format.c_str(), item);
}

int Level_Base::categoryTag(int item) const {
    int tag = 0;
    for (size_t k = 0; k < info_.categoryFirstItem.size(); ++k)
        if (item >= info_.categoryFirstItem[k]) tag = int(k + 1) * 10;
    return tag;
}

std::string Level_Base::unlockKey() const {
    int next = info_.number < 12 ? info_.number + 1 : 12;
    return formatted("Is_Level_Open_%d", next);
}

Vec2 Level_Base::parkPosition() {
    float x = float(9000 + pw::arc4random() % 1000);
    float y = float(9000 + pw::arc4random() % 1000);
    return {x, y};
}

// --- Set-up -------------------------------------------------------------------------------------

void Level_Base::setUp() {
    // 1
    Which_Phase = info_.number;

    // 2
    Touch_Listener = EventListenerTouchAllAtOnce::create();
    Touch_Listener->onTouchesBegan = [this](const std::vector<Touch*>& t, Event*) { onTouchBegan(t.front()); };
    Touch_Listener->onTouchesMoved = [this](const std::vector<Touch*>& t, Event*) { onTouchMoved(t.front()); };
    Touch_Listener->onTouchesEnded = [this](const std::vector<Touch*>& t, Event*) { onTouchEnded(t.front()); };
    Touch_Listener->onTouchesCancelled = [this](const std::vector<Touch*>&, Event*) { onTouchCancelled(); };
    Director::getInstance().getEventDispatcher().addEventListenerWithSceneGraphPriority(Touch_Listener, this);
    Touch_Listener->setEnabled(true);

    // 3
    Helper_Layer = helper_class::create();
    addChild(Helper_Layer, kHelperZ);
    Helper_Layer->setPosition(GameLayerPositionX, GameLayerPositionY);
    Helper_Layer->Hint_main();

    // 4
    Bg = Sprite::create(formatted("Level_%d_Bg.png", info_.number));
    Bg->setPosition(layout::viewPoint(568, 320));
    Bg->setScale(layout::uniformScale());
    addChild(Bg, 0);

    // 5
    Game_Layer = Layer::create();
    addChild(Game_Layer, 0);
    Game_Layer->setPosition(layout::gameLayerOffset());
    createField();

    // 6
    Rendom_generated();
    Next_Panel = Slot_Count;

    // 7, 8
    createPanel();

    // 9
    Target_Item.assign(size_t(Item_Count) + 1, nullptr);
    createContent();
    if (!Cooldown_Node) Cooldown_Node = Panel;

    // 10
    Setting_Btn = Sprite::create("Setting_2.png");
    Setting_Btn->setScale(layout::uniformScale());
    Setting_Btn->setPosition(layout::viewPoint(56, 592));
    addChild(Setting_Btn, 10);

    // 11
    auto* keys = EventListenerKeyboard::create();
    keys->onKeyReleased = [this](int code, Event*) { onKeyReleased(code); };
    Director::getInstance().getEventDispatcher().addEventListenerWithSceneGraphPriority(keys, this);

    // 12
    Create_Hint();

    // 13: while Bg runs this, touches and the back key are ignored.
    Bg->runAction(DelayTime::create(kStartGate));

    // 14
    addAdSpace(this);
}

void Level_Base::createPanel() {
    if (!info_.panelFile.empty()) {
        Panel = addSprite(Game_Layer, info_.panelFile, layout::designPoint(info_.panelPos.x, info_.panelPos.y),
                          info_.panelZ);
    }
    Slot_Pos.clear();
    for (Vec2 p : info_.slotPos) Slot_Pos.push_back(layout::designPoint(p.x, p.y));

    Panel_Item.assign(size_t(Item_Count), nullptr);
    Main_Item.assign(size_t(Item_Count), nullptr);
    for (int i = 0; i < Item_Count; ++i) {
        int item = Item_Order[size_t(i)];
        Panel_Item[size_t(i)] = addSprite(Game_Layer, itemFile(info_.panelItemFormat, item), parkPosition(),
                                          info_.panelItemZ);
        Main_Item[size_t(i)] = addSprite(Game_Layer, itemFile(info_.mainItemFormat, item), parkPosition(), kDragZ);
        Panel_Item[size_t(i)]->setTag(categoryTag(item));
        if (i < Slot_Count && size_t(i) < Slot_Pos.size()) Panel_Item[size_t(i)]->setPosition(Slot_Pos[size_t(i)]);
    }
}

// --- Item order ---------------------------------------------------------------------------------

void Level_Base::Rendom_generated() {
    std::srand(unsigned(twig::wallClockSeconds()));
    std::vector<int32_t> list;
    for (int k = 1; k <= Item_Count; ++k) list.push_back(k);
    pw::shuffleWithoutGenerator(list);
    for (size_t p = 0; p + 1 < list.size(); ++p) {
        int d = int(list.size() - p);
        std::swap(list[p], list[p + size_t(myrandom(d))]);
    }
    Item_Order.clear();
    Item_Order.insert(Item_Order.end(), list.begin(), list.end());
}

int Level_Base::myrandom(int n) { return std::rand() % n; }

// --- Touch gate ---------------------------------------------------------------------------------

void Level_Base::setToucheOff(float t) {
    Touch_Listener->setEnabled(false);
    unschedule("setTouche");
    scheduleOnce([this](float dt) { setTouche(dt); }, t, "setTouche");
}

void Level_Base::setTouche(float dt) {
    if (dt != 0) Touch_Listener->setEnabled(true);
}

// --- Touches ------------------------------------------------------------------------------------

void Level_Base::pressButton(Node* button) {
    Helper_Layer->Tap_sound();
    Helper_Layer->Scale_in_out_once(button);
}

void Level_Base::leaveAfterButton(std::function<Scene*()> make) {
    stopAllActions();
    runAction(Sequence::create(DelayTime::create(kButtonDelay), CallFunc::create([make = std::move(make)] {
        if (Scene* next = make()) Director::getInstance().replaceSceneWithFade(next, kButtonFade);
    })));
}

void Level_Base::onTouchBegan(Touch* touch) {
    Vec2 G = touch->getLocation();
    Vec2 P = Game_Layer->convertToNodeSpace(G);
    Vec2 L = convertToNodeSpace(G);

    if (isReviewRunning || Bg->getNumberOfRunningActions() > 0) return;

    if (getChildByTag(kCompleteTag)) {
        Vec2 C = Complete_Layer->convertToNodeSpace(G);
        for (int k = 0; k < 4; ++k)
            if (Complete_Btn[k] && Complete_Btn[k]->getBoundingBox().containsPoint(C)) {
                completeButtonPressed(k + 1);
                break;
            }
        return;
    }

    if (getChildByTag(kHintTag)) {
        Vec2 H = Hint_Layer->convertToNodeSpace(G);
        if (Hint_Close->getBoundingBox().containsPoint(H)) closeHint();
        return;
    }

    if (Setting_Btn->getBoundingBox().containsPoint(L)) {
        pressButton(Setting_Btn);
        setToucheOff(kButtonDelay);
        leaveAfterButton(levelLoadingScene);
        return;
    }

    pickUp(P);
}

void Level_Base::pickUp(Vec2 P) {
    // A second finger while a picture is in hand would strand the first one on the field.
    if (Picked_Slot != 0) return;
    for (size_t i = 0; i < Panel_Item.size(); ++i) {
        Sprite* item = Panel_Item[i];
        if (!item->getBoundingBox().containsPoint(P)) continue;
        Helper_Layer->Tap_sound();
        Picked_Slot = int(i) + 1;
        Picked_Item = Item_Order[i];
        Home_Pos = item->getPosition();
        item->setVisible(false);
        Main_Item[i]->setPosition(P.x, P.y + kDragOffset * layout::fy());
        if (info_.resetScaleOnPickUp) Main_Item[i]->setScale(1.0f);
        return;
    }
}

Sprite* Level_Base::pickedDragPicture() const {
    return Picked_Slot > 0 ? Main_Item[size_t(Picked_Slot - 1)] : nullptr;
}

void Level_Base::onTouchMoved(Touch* touch) {
    if (isReviewRunning || Picked_Slot == 0) return;
    Vec2 P = Game_Layer->convertToNodeSpace(touch->getLocation());
    if (Sprite* drag = pickedDragPicture()) drag->setPosition(P.x, P.y + kDragOffset * layout::fy());
}

void Level_Base::onTouchEnded(Touch* touch) {
    if (isReviewRunning || Picked_Slot == 0) return;
    decideDrop(Game_Layer->convertToNodeSpace(touch->getLocation()));
}

// The system took the touch away (the app went to the background, say): the finger never let
// go, so nothing is dropped and the picture in hand goes home as a refused one.
void Level_Base::onTouchCancelled() {
    if (isReviewRunning || Picked_Slot == 0) return;
    badDrop();
}

// --- Drops --------------------------------------------------------------------------------------

int Level_Base::acceptingBin() const {
    Sprite* drag = pickedDragPicture();
    if (!drag) return -1;
    Rect box = drag->getBoundingBox();
    int tag = Panel_Item[size_t(Picked_Slot - 1)]->getTag();
    for (size_t b = 0; b < Bins.size(); ++b)
        if (Bins[b].tag == tag && box.intersectsRect(Bins[b].area->getBoundingBox())) return int(b);
    return -1;
}

void Level_Base::decideDrop(Vec2) {
    int bin = acceptingBin();
    if (bin >= 0)
        goodDrop(bin);
    else
        badDrop();
}

Vec2 Level_Base::landingPoint(const Bin& bin, int) const { return bin.area->getPosition(); }

Vec2 Level_Base::sparklePoint(const Bin& bin) const { return bin.area->getPosition(); }

void Level_Base::goodDrop(int binIndex) {
    const Bin& bin = Bins[size_t(binIndex)];
    int item = Picked_Item;
    int slot = Picked_Slot;
    Sprite* drag = pickedDragPicture();

    drag->stopAllActions();
    auto* fly = MoveTo::create(kFlyIn, landingPoint(bin, item));
    float scale = landingScale(item);
    Action* flight = scale >= 0 ? static_cast<Action*>(Spawn::create(fly, ScaleTo::create(kFlyIn, scale)))
                                : static_cast<Action*>(fly);
    drag->runAction(Sequence::create(flight, Place::create(parkPosition())));

    if (Node* target = Target_Item[size_t(item)]) {
        target->stopAllActions();
        target->runAction(Sequence::create(DelayTime::create(kTargetShown), Show::create()));
    }

    scheduleOnce([this, slot](float) { Panel_Images(slot); }, kRefillDelay, formatted("Panel_Images_%d", slot));
    if (pw::randomInt(1, 3) == 1) scheduleOnce([this](float) { Appri_Sound(); }, kPraiseDelay, "Appri_Sound");
    Helper_Layer->parti_main(sparklePoint(bin), 0.5f);

    Picked_Item = 0;
    Picked_Slot = 0;
    setToucheOff(kGoodDropGate);

    if (++Placed_Count == Item_Count) completeLevel();
}

void Level_Base::badDrop() {
    Sprite* drag = pickedDragPicture();
    Sprite* slotPicture = Panel_Item[size_t(Picked_Slot - 1)];

    drag->stopAllActions();
    auto* back = MoveTo::create(kFlyBack, Home_Pos);
    float scale = returnScale();
    Action* flight = scale >= 0 ? static_cast<Action*>(Spawn::create(back, ScaleTo::create(kFlyBack, scale)))
                                : static_cast<Action*>(back);
    drag->runAction(Sequence::create(flight, Place::create(parkPosition())));

    slotPicture->stopAllActions();
    slotPicture->runAction(Sequence::create(DelayTime::create(kSlotShownAgain), Show::create()));

    setToucheOff(kFlyBack);
    Picked_Slot = 0;
}

void Level_Base::Panel_Images(int slot) {
    Sprite* used = Panel_Item[size_t(slot - 1)];
    if (Next_Panel <= Item_Count - 1) {
        ++Next_Panel;
        Panel_Item[size_t(Next_Panel - 1)]->setPosition(used->getPosition());
    }
    used->setPosition(parkPosition());
}

void Level_Base::completeLevel() {
    Helper_Layer->parti_full_main(1.0f);
    CommanBridge::getInstance()->SetIntUserDefault(unlockKey(), 1);
    Node* node = Completion_Node ? Completion_Node : static_cast<Node*>(this);
    node->stopAllActions();
    node->runAction(Sequence::create(DelayTime::create(kCompletionDelay), CallFunc::create([this] {
        Create_Level_Complated();
    })));
}

Scene* Level_Base::replayScene() { return createLevelScene(info_.number); }

// --- Back key -----------------------------------------------------------------------------------

void Level_Base::onKeyReleased(int keyCode) {
    if (Bg->getNumberOfRunningActions() > 0) return;
    twig::log("Level", "Key with keycode %d released", keyCode);
    if (keyCode == kKeyBack && !isReviewRunning) {
        // A button pressed just before is still waiting on this layer to lead away; it must not
        // start a second change in the middle of this fade.
        stopAllActions();
        Director::getInstance().replaceSceneWithFade(levelLoadingScene(), kBackKeyFade);
    }
}

// --- Hint popup ---------------------------------------------------------------------------------

void Level_Base::Create_Hint() {
    stopAllActions();
    runAction(Sequence::create(DelayTime::create(kPromptDelay), CallFunc::create([this] {
        Start_Vocal_Id = CommanBridge::getInstance()->playSEffect(formatted("Start_Vocal_%d.mp3", Which_Phase).c_str());
    })));

    Hint_Layer = Layer::create();
    addChild(Hint_Layer, kHintZ, kHintTag);
    Hint_Layer->setPosition(layout::gameLayerOffset());
    Vec2 centre = layout::designPoint(568, 320);
    addSprite(Hint_Layer, "Black_Bg.png", centre);
    addSprite(Hint_Layer, "Common_Hint_Popup.png", centre);
    addSprite(Hint_Layer, formatted("Common_Hint_%d.png", Which_Phase), centre);
    Hint_Close = addSprite(Hint_Layer, "Setting_Close.png", layout::designPoint(739, 441));
}

void Level_Base::closeHint() {
    pressButton(Hint_Close);
    setToucheOff(kHintCloseDelay);
    AudioEngine::getInstance().stopEffect(Start_Vocal_Id);
    Hint_Layer->stopAllActions();
    Hint_Layer->runAction(Sequence::create(DelayTime::create(kHintCloseDelay), RemoveSelf::create()));
}

// --- Praise -------------------------------------------------------------------------------------

void Level_Base::Appri_Sound() {
    if (!Cooldown_Node || Cooldown_Node->getNumberOfRunningActions() > 0) return;
    AudioEngine::getInstance().stopEffect(Appri_Sound_Id);
    int n = pw::randomInt(1, 12);
    Appri_Sound_Id = CommanBridge::getInstance()->playSEffect(formatted("Appri_Sound_%d.mp3", n).c_str());
    Cooldown_Node->runAction(DelayTime::create(kPraiseCooldown));
}

// --- Level-complete popup -----------------------------------------------------------------------

void Level_Base::Create_Level_Complated() {
    Setting_Btn->setPosition(parkPosition());

    Complete_Layer = Layer::create();
    addChild(Complete_Layer, kCompleteZ, kCompleteTag);
    Complete_Layer->setPosition(layout::gameLayerOffset());
    Vec2 centre = layout::designPoint(568, 320);
    addSprite(Complete_Layer, "Black_Bg.png", centre);
    addSprite(Complete_Layer, "Level_Complated_Popup.png", centre);
    const float xs[4] = {378, 508, 639, 760};
    for (int k = 0; k < 4; ++k)
        Complete_Btn[k] = addSprite(Complete_Layer, formatted("Level_Complated_Btn_%d.png", k + 1),
                                    layout::designPoint(xs[k], 243));
}

void Level_Base::completeButtonPressed(int k) {
    pressButton(Complete_Btn[k - 1]);
    setToucheOff(kButtonDelay);
    switch (k) {
        case 1: leaveAfterButton(levelMainMenuScene); break;
        case 2: leaveAfterButton(levelLoadingScene); break;
        case 3: leaveAfterButton([this] { return replayScene(); }); break;
        default: sharePicture(); break;
    }
}

// --- Picture sharing ----------------------------------------------------------------------------

void Level_Base::sharePicture() {
    // The picture shows the finished field only: no popup, no confetti.
    Complete_Layer->setVisible(false);
    if (Helper_Layer->parti_full) Helper_Layer->parti_full->setVisible(false);
    CommanBridge::getInstance()->showLoadingBar();
    // The banner squeeze would show in the picture.
    if (Scene* running = Director::getInstance().getRunningScene()) running->setScaleY(1.0f);
    auto keep = std::make_shared<KeepAlive>(this);
    Director::getInstance().captureScreen("Saved_Image.png", [this, keep](bool ok, const std::string& file) {
        afterCaptured(ok, file);
    });
    isShareRunning = true;
}

void Level_Base::afterCaptured(bool succeeded, const std::string& file) {
    if (succeeded) {
        CommanBridge::getInstance()->openShareSheet(file.c_str());
        float ratio = CommanBridge::getInstance()->GetFloatUserDefault("AdScaleRatio");
        if (ratio < 1)
            if (Scene* running = Director::getInstance().getRunningScene()) running->setScaleY(ratio);
    }
    Complete_Layer->setVisible(true);
    if (Helper_Layer->parti_full) Helper_Layer->parti_full->setVisible(true);
}
