#include "levels/level_base.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "app/base/ad_space.h"
#include "app/base/comman_bridge.h"
#include "app/base/game_random.h"
#include "app/base/globals.h"
#include "app/base/layout.h"
#include "app/base/scene_flow.h"
#include "effects/helper_class.h"
#include "engine/action/action.h"
#include "engine/audio/audio_engine.h"
#include "engine/base/clock.h"
#include "engine/base/log.h"
#include "engine/base/scheduler.h"
#include "engine/event/event_dispatcher.h"
#include "engine/event/touch.h"
#include "engine/platform/platform_view.h"
#include "engine/render/picture_cache.h"
#include "engine/scene/engine.h"
#include "engine/scene/sprite.h"
#include "levels/level_parts.h"

using namespace twig;
using namespace level_parts;

Sprite* level_parts::addSprite(Node* parent, const std::string& file, Vec2 pos, int z) {
    Sprite* s = Sprite::create(file);
    s->setPosition(pos);
    parent->addChild(s, z);
    return s;
}

Level_Base::Level_Base(int number) : number_(number) {}

std::string Level_Base::itemFile(const std::string& format, int item) const {
    return formatted(format.c_str(), item);
}

// Returns the first piece built under that name, or nullptr. Pieces exist here only after
// buildPieces has made them, so a lookup before that finds nothing.
Sprite* Level_Base::piece(const std::string& name) const {
    for (const auto& [n, sprite] : pieces_)
        if (n == name) return sprite;
    return nullptr;
}

// Parked pictures stay children of the game layer and may still be visible, so this distance alone
// keeps pickUp from hitting them.
Vec2 Level_Base::parkPosition() {
    float x = float(9000 + pw::arc4random() % 1000);
    float y = float(9000 + pw::arc4random() % 1000);
    return {x, y};
}

// Pick-up, movement and Drop_Point share this offset from the finger, so the picture does not jump
// between them.
Vec2 Level_Base::dragPoint(Vec2 P) const { return {P.x, P.y + kDragOffset * layout::fy()}; }

Vec2 Level_Base::whollyOnScreen(Vec2 at) const {
    Sprite* drag = pickedDragPicture();
    if (!drag) return at;
    Size visible = Engine::getInstance().getVisibleSize();
    Vec2 lo = Game_Layer->worldToLocal(Vec2(0, 0));
    Vec2 hi = Game_Layer->worldToLocal(Vec2(visible.width, visible.height));
    Rect box = drag->getBoundingBox();
    Vec2 pos = drag->getPosition();
    float left = pos.x - box.getMinX(), right = box.getMaxX() - pos.x;
    float below = pos.y - box.getMinY(), above = box.getMaxY() - pos.y;
    auto keep = [](float v, float min, float max) {
        return min > max ? (min + max) / 2 : std::clamp(v, min, max);
    };
    return {keep(at.x, lo.x + left, hi.x - right), keep(at.y, lo.y + below, hi.y - above)};
}

// --- Set-up -------------------------------------------------------------------------------------

bool Level_Base::init() {
    content_ = LevelContent::load(number_);
    if (!content_) return false;
    if (std::string fault = contentFault(*content_); !fault.empty()) {
        twig::log("Level", "Level content %s: %s; the level does not open", content_->fileName.c_str(),
                  fault.c_str());
        return false;
    }
    Item_Count = content_->itemCount();
    Slot_Count = int(content_->slots.size());

    // The hint picture and its spoken prompt read the level from here.
    Which_Phase = number_;

    // One finger counts: the first touch of each event.
    Touch_Listener = TouchListener::create();
    Touch_Listener->onTouchesBegan = [this](const std::vector<Touch*>& t, Event*) {
        restartIdleHint();
        onTouchesBegan(t);
    };
    Touch_Listener->onTouchesMoved = [this](const std::vector<Touch*>& t, Event*) {
        restartIdleHint();
        if (Touch* finger = pickingFinger(t)) onTouchMoved(finger);
    };
    Touch_Listener->onTouchesEnded = [this](const std::vector<Touch*>& t, Event*) {
        restartIdleHint();
        if (Touch* finger = pickingFinger(t)) onTouchEnded(finger);
    };
    Touch_Listener->onTouchesCancelled = [this](const std::vector<Touch*>& t, Event*) {
        if (pickingFinger(t)) onTouchCancelled();
    };
    Engine::getInstance().getEventDispatcher().addEventListenerWithSceneGraphPriority(Touch_Listener, this);
    Touch_Listener->setEnabled(true);

    // Clicks, sparkles and the hint hand, over everything but the popups.
    Helper_Layer = helper_class::create();
    addChild(Helper_Layer, kHelperZ);
    Helper_Layer->setPosition(GameLayerPositionX, GameLayerPositionY);
    Helper_Layer->Hint_main();

    Bg = Sprite::create(content_->backgroundFile);
    Bg->setPosition(layout::viewPoint(568, 320));
    Bg->setScale(layout::uniformScale());
    addChild(Bg, 0);
    if (content_->backgroundHidden) Bg->setVisible(false);

    // The field: the game layer with the early pieces first, then the level's own.
    Game_Layer = Layer::create();
    addChild(Game_Layer, 0);
    Game_Layer->setPosition(layout::gameLayerOffset());
    buildPieces(true);
    createField();

    // The order of the pictures; the first Slot_Count of it fill the panel.
    Rendom_generated();
    Next_Panel = Slot_Count;

    createPanel();

    // Target pictures are counted from 1.
    Target_Item.assign(size_t(Item_Count) + 1, nullptr);
    createContent();

    Setting_Btn = Sprite::create("Setting_2.png");
    Setting_Btn->setScale(layout::uniformScale());
    Setting_Btn->setPosition(layout::viewPoint(56, 592));
    addChild(Setting_Btn, 10);

    auto* keys = KeyListener::create();
    keys->onKeyReleased = [this](int code, Event*) { onKeyReleased(code); };
    Engine::getInstance().getEventDispatcher().addEventListenerWithSceneGraphPriority(keys, this);

    if (!skipsHint()) Create_Hint();

    // While Bg runs this, touches and the back key are ignored.
    Bg->runAction(Wait::create(kStartGate));
    // Without a hint popup, play begins when the gate opens.
    if (skipsHint()) {
        askForBursts();
        Idle_Hint_On = true;
        scheduleOnce([this](float) { showIdleHint(); }, kStartGate + kIdleHint, "idle_hint");
    }

    addAdSpace(this);
    return true;
}

void Level_Base::buildPieces(bool early) {
    for (const LevelPiece& p : content_->pieces) {
        if (p.early != early) continue;
        // A parent is looked up among the pieces built so far, so it has to come earlier in the
        // content than its children. An unknown name falls back to the game layer.
        Node* parent = p.parent.empty() ? static_cast<Node*>(Game_Layer) : piece(p.parent);
        Sprite* s = Sprite::create(p.file);
        if (p.anchor) s->setAnchorPoint(*p.anchor);
        s->setPosition(layout::designPoint(p.pos.x, p.pos.y));
        if (p.tag >= 0) s->setTag(p.tag);
        if (p.hidden) s->setVisible(false);
        // An early piece may name a later one as its parent only by mistake; the reader refuses it.
        (parent ? parent : Game_Layer)->addChild(s, p.z);
        pieces_.emplace_back(p.name, s);
    }
}

void Level_Base::createPanel() {
    const LevelContent& c = *content_;
    if (!c.panelFile.empty())
        Panel = addSprite(Game_Layer, c.panelFile, layout::designPoint(c.panelPos.x, c.panelPos.y), c.panelZ);
    Slot_Pos.clear();
    for (Vec2 p : c.slots) Slot_Pos.push_back(layout::designPoint(p.x, p.y));

    Panel_Item.assign(size_t(Item_Count), nullptr);
    Main_Item.assign(size_t(Item_Count), nullptr);
    for (int i = 0; i < Item_Count; ++i) {
        int item = Item_Order[size_t(i)];
        Panel_Item[size_t(i)] =
            addSprite(Game_Layer, itemFile(c.panelItemFormat, item), parkPosition(), c.panelItemZ);
        Main_Item[size_t(i)] = addSprite(Game_Layer, itemFile(c.dragFormat, item), parkPosition(), kDragZ);
        Panel_Item[size_t(i)]->setTag(categoryTag(item));
        if (i < Slot_Count) Panel_Item[size_t(i)]->setPosition(Slot_Pos[size_t(i)]);
    }
}

void Level_Base::createContent() {
    const LevelContent& c = *content_;
    buildPieces(false);
    for (const LevelBin& bin : c.bins) Bins.push_back({piece(bin.area), piece(bin.tagOf)->getTag()});

    // Each target is a hidden child of its category's bin piece (or of the game layer), added in
    // item order so that of two overlapping targets the higher number is drawn on top.
    if (!c.targetFormat.empty()) {
        for (int n = 1; n <= Item_Count; ++n) {
            const LevelCategory* cat = c.categoryOf(n);
            size_t k = size_t(cat - c.categories.data());
            Node* parent =
                c.targetParents.empty() ? static_cast<Node*>(Game_Layer) : piece(c.targetParents[k]);
            Sprite* target = Sprite::create(itemFile(c.targetFormat, n));
            target->setPosition(layout::designPoint(c.targetPos[size_t(n)].x, c.targetPos[size_t(n)].y));
            if (cat->targetScale != 1.0f) target->setScale(cat->targetScale);
            target->setVisible(false);
            parent->addChild(target, c.targetZ);
            Target_Item[size_t(n)] = target;
        }
    }
    Cooldown_Node = c.cooldownNode == "panel" ? static_cast<Node*>(Panel) : piece(c.cooldownNode);
    Completion_Node = piece(c.completionNode);
}

// Brings an item to a 0-based index by exchanging it with whatever is there. The two panel
// positions stay with their indices: if index 0 holds item 5 and item 2 waits parked at index 4,
// item 2 appears in the slot and item 5 is parked.
void Level_Base::swapIntoSlot(int slot, int item) {
    size_t s = size_t(slot), j = s;
    for (size_t i = 0; i < Item_Order.size(); ++i)
        if (Item_Order[i] == item) j = i;
    // j starts out equal to s, so this covers both an item that is not in the order and one
    // already in place.
    if (j == s || s >= Item_Order.size()) return;
    std::swap(Item_Order[s], Item_Order[j]);
    Vec2 ps = Panel_Item[s]->getPosition(), pj = Panel_Item[j]->getPosition();
    std::swap(Panel_Item[s], Panel_Item[j]);
    std::swap(Main_Item[s], Main_Item[j]);
    Panel_Item[s]->setPosition(ps);
    Panel_Item[j]->setPosition(pj);
}

// --- Item order ---------------------------------------------------------------------------------

void Level_Base::Rendom_generated() {
    std::srand(unsigned(twig::wallClockSeconds()));
    std::vector<int32_t> list;
    for (int k = 1; k <= Item_Count; ++k) list.push_back(k);
    pw::shuffleWithoutGenerator(list);
    // Swaps each position with a random one from itself to the end. With 5 items and p = 1, d is 4
    // and the partner lies in 1 to 4; a result of d itself would index past the end.
    for (size_t p = 0; p + 1 < list.size(); ++p) {
        int d = int(list.size() - p);
        std::swap(list[p], list[p + size_t(myrandom(d))]);
    }
    Item_Order.clear();
    Item_Order.insert(Item_Order.end(), list.begin(), list.end());
}

int Level_Base::myrandom(int n) { return pw::randomBelow(n); }

// --- Touch gate ---------------------------------------------------------------------------------

void Level_Base::setToucheOff(float t) {
    Touch_Listener->setEnabled(false);
    // Drops the pending reopening, so the latest call decides when touches return and an earlier
    // timer cannot open the gate too soon.
    unschedule("setTouche");
    scheduleOnce([this](float dt) { setTouche(dt); }, t, "setTouche");
}

void Level_Base::setTouche(float dt) {
    // A dt of exactly 0 leaves the listener off.
    if (dt != 0) Touch_Listener->setEnabled(true);
}

// --- Touches ------------------------------------------------------------------------------------

Touch* Level_Base::pickingFinger(const std::vector<Touch*>& touches) const {
    if (Picked_Slot == 0) return nullptr;
    for (Touch* t : touches)
        if (t->getId() == Picked_Finger) return t;
    return nullptr;
}

void Level_Base::onTouchesBegan(const std::vector<Touch*>& touches) {
    for (Touch* t : touches)
        if (onTouchBegan(t)) return;
}

bool Level_Base::onTouchBegan(Touch* touch) {
    Vec2 G = touch->getLocation();
    if (isReviewRunning || Bg->getNumberOfRunningActions() > 0) return true;
    if (touchPopups(G)) return true;

    if (Setting_Btn->getBoundingBox().containsPoint(worldToLocal(G))) {
        pressButton(Setting_Btn);
        setToucheOff(kButtonDelay);
        leaveAfterButton(scene_flow::backFromLevel);
        return true;
    }

    if (Picked_Slot != 0) return false;
    pickUp(Game_Layer->worldToLocal(G));
    // The finger that picked the picture owns it: the others neither move, drop nor cancel it.
    if (Picked_Slot == 0) return false;
    Picked_Finger = touch->getId();
    return true;
}

void Level_Base::pickUp(Vec2 P) {
    // A second finger while a picture is in hand would strand the first one on the field.
    if (Picked_Slot != 0) return;
    for (size_t i = 0; i < Panel_Item.size(); ++i) {
        Sprite* item = Panel_Item[i];
        // Only what is shown: a picture hidden in its slot is in hand or on its way back.
        if (!item->isVisible() || !item->getBoundingBox().containsPoint(P)) continue;
        Helper_Layer->Tap_sound();
        // This is the picture's index plus one, not its place on screen. After a refill, the
        // picture at index 3 can sit in the first slot and is still picked as 4.
        Picked_Slot = int(i) + 1;
        Picked_Item = Item_Order[i];
        // badDrop flies the drag picture back to this point.
        Home_Pos = item->getPosition();
        item->setVisible(false);
        Main_Item[i]->setPosition(dragPoint(P));
        if (content_->pickupScale) Main_Item[i]->setScale(*content_->pickupScale);
        return;
    }
}

// Null with an empty hand, so callers need either a check of the result or a Picked_Slot known to
// be set.
Sprite* Level_Base::pickedDragPicture() const {
    return Picked_Slot > 0 ? Main_Item[size_t(Picked_Slot - 1)] : nullptr;
}

Sprite* Level_Base::pickedSourcePicture() const {
    return Picked_Slot > 0 ? Panel_Item[size_t(Picked_Slot - 1)] : nullptr;
}

void Level_Base::onTouchMoved(Touch* touch) {
    if (isReviewRunning || Picked_Slot == 0) return;
    Vec2 P = Game_Layer->worldToLocal(touch->getLocation());
    if (Sprite* drag = pickedDragPicture()) drag->setPosition(dragPoint(P));
}

void Level_Base::onTouchEnded(Touch* touch) {
    if (Picked_Slot == 0) return;
    // The rate popup came up while the finger held a picture: the lift is the popup's, and the
    // picture goes home as on a cancelled touch instead of staying in hand on the field.
    if (isReviewRunning) {
        badDrop();
        return;
    }
    // The lift may come a few points from the last move: the picture goes where the finger let
    // go and is judged there.
    Vec2 P = Game_Layer->worldToLocal(touch->getLocation());
    if (Sprite* drag = pickedDragPicture()) {
        Vec2 at = dragPoint(P);
        // A picture that stays where it is let go stays wholly on the screen: one dragged past
        // the edge is pulled back in and judged there.
        if (content_->drop == DropStyle::StayWhereDropped) at = whollyOnScreen(at);
        drag->setPosition(at);
        P = Vec2(at.x, at.y - kDragOffset * layout::fy());
    }
    decideDrop(P);
}

// The system took the touch away (the app went to the background, say): the finger never let
// go, so nothing is dropped and the picture in hand goes home as a refused one.
void Level_Base::onTouchCancelled() {
    if (Picked_Slot == 0) return;
    badDrop();
}

// --- Drops --------------------------------------------------------------------------------------

int Level_Base::acceptingBin() const {
    Sprite* drag = pickedDragPicture();
    Sprite* source = pickedSourcePicture();
    if (!drag || !source) return -1;
    Rect box = drag->getBoundingBox();
    for (size_t b = 0; b < Bins.size(); ++b)
        if (Bins[b].tag == source->getTag() && box.intersectsRect(Bins[b].area->getBoundingBox()))
            return int(b);
    return -1;
}

void Level_Base::decideDrop(Vec2 P) {
    if (content_->drop == DropStyle::FlyToTarget) {
        int bin = acceptingBin();
        if (bin >= 0)
            goodDrop(bin);
        else
            refuse();
        return;
    }
    int bin = judgeDrop(P);
    if (bin < 0) {
        refuse();
        return;
    }
    Sprite* drag = pickedDragPicture();
    Sprite* source = pickedSourcePicture();
    Drop_Point = drag->getPosition();
    Create_Objects(Picked_Item);
    drag->setPosition(parkPosition());
    source->setPosition(parkPosition());
    Picked_Slot = 0;
}

Vec2 Level_Base::landingPoint(const Bin& bin, int item) const {
    if (content_->ruleString("landing") == "target" && Target_Item[size_t(item)]) {
        Node* target = Target_Item[size_t(item)];
        return Game_Layer->worldToLocal(target->getParent()->localToWorld(target->getPosition()));
    }
    Vec2 b = bin.area->getPosition();
    return {b.x, b.y + content_->ruleFloat("landing_lift", 0) * layout::fy()};
}

// The content's own scale wins, then the target's scale when landing on targets. An empty result
// makes moveWithScale leave the size alone.
std::optional<float> Level_Base::landingScale(int item) const {
    if (content_->landingScale) return content_->landingScale;
    if (content_->ruleString("landing") == "target") return content_->categoryOf(item)->targetScale;
    return std::nullopt;
}

Vec2 Level_Base::sparklePoint(const Bin& bin) const { return bin.area->getPosition(); }

namespace {

Action* moveWithScale(float t, Vec2 to, std::optional<float> scale) {
    auto* move = MoveTo::create(t, to);
    if (!scale) return move;
    return Together::create(move, ScaleTo::create(t, *scale));
}

}  // namespace

void Level_Base::goodDrop(int binIndex) {
    const Bin& bin = Bins[size_t(binIndex)];
    int item = Picked_Item;
    int slot = Picked_Slot;
    Sprite* drag = pickedDragPicture();

    drag->stopAllActions();
    drag->runAction(Sequence::create(moveWithScale(kFlyIn, landingPoint(bin, item), landingScale(item)),
                                     Place::create(parkPosition())));

    if (Node* target = Target_Item[size_t(item)]) {
        target->stopAllActions();
        target->runAction(Sequence::create(Wait::create(kTargetShown), Show::create()));
    }

    Helper_Layer->parti_main(sparklePoint(bin), 0.5f);
    Picked_Item = 0;
    Picked_Slot = 0;
    setToucheOff(kGoodDropGate);

    Advance how;
    how.refillDelay = kRefillDelay;
    how.praiseDelay = kPraiseDelay;
    advance(slot, how);
}

void Level_Base::Create_Objects(int item) {
    Vec2 at = placedPoint(item);
    Placed_Item = Sprite::create(itemFile(content_->dragFormat, item));
    // advance has not counted this drop yet, so the first placed picture gets tag 1.
    Placed_Item->setTag(Placed_Count + 1);
    if (std::optional<float> scale = placedScale(item)) Placed_Item->setScale(*scale);
    Placed_Item->setPosition(at);
    Game_Layer->addChild(Placed_Item, kPlacedZ);
    Helper_Layer->parti_main(at, 0);

    Advance how;
    how.praiseEveryDrop = true;
    how.completionGate = kCompletionGate;
    advance(Picked_Slot, how);
}

void Level_Base::advance(int slot, const Advance& how) {
    if (how.refillDelay > 0)
        scheduleOnce([this, slot](float) { refillSlot(slot); }, how.refillDelay,
                     formatted("Panel_Images_%d", slot));
    else if (how.refillDelay == 0)
        refillSlot(slot);

    if (how.praiseEveryDrop || pw::randomInt(1, 3) == 1) {
        if (how.praiseDelay > 0)
            scheduleOnce([this](float) { Appri_Sound(); }, how.praiseDelay, "Appri_Sound");
        else
            Appri_Sound();
    }

    if (++Placed_Count == Item_Count) {
        if (how.completionGate > 0) setToucheOff(how.completionGate);
        completeLevel();
    }
}

void Level_Base::refuse() {
    // A shrug, not a buzzer: quieter than any praise.
    CommanBridge::getInstance()->playSEffect("refused_boop.mp3");
    badDrop();
}

void Level_Base::badDrop() {
    Sprite* drag = pickedDragPicture();
    Sprite* source = pickedSourcePicture();

    drag->stopAllActions();
    drag->runAction(Sequence::create(moveWithScale(kFlyBack, Home_Pos, content_->returnScale),
                                     Place::create(parkPosition())));

    source->stopAllActions();
    source->runAction(Sequence::create(Wait::create(kSlotShownAgain), Show::create()));

    setToucheOff(kFlyBack);
    Picked_Slot = 0;
}

// slot is the 1-based index of the used picture. With 8 items and 3 slots, the first refill raises
// Next_Panel from 3 to 4 and moves the picture at index 3 in. Once Next_Panel reaches 8 nothing is
// left, and the slot stays empty.
void Level_Base::Panel_Images(int slot) {
    Sprite* used = Panel_Item[size_t(slot - 1)];
    if (Next_Panel <= Item_Count - 1) {
        ++Next_Panel;
        Panel_Item[size_t(Next_Panel - 1)]->setPosition(used->getPosition());
    }
    // Parked last, because the new picture takes its position from this one.
    used->setPosition(parkPosition());
}

// --- Praise and completion ----------------------------------------------------------------------

void Level_Base::Appri_Sound() {
    if (!Cooldown_Node || Cooldown_Node->getNumberOfRunningActions() > 0) return;
    AudioEngine::getInstance().stopEffect(Appri_Sound_Id);
    int n = pw::randomInt(1, 12);
    Appri_Sound_Id = say(formatted("Appri_Sound_%d.mp3", n));
    Cooldown_Node->runAction(Wait::create(kPraiseCooldown));
}

void Level_Base::askForBursts() {
    // The sparkles of the first good drop and the confetti of the end, decoded on the loader's
    // thread once the level shows (not in the frame a burst starts).
    PictureCache::getInstance().prefetch(helper_class::burstPictures());
}

void Level_Base::completeLevel() {
    // Decoded on the loader's thread during the wait, not in the popup's first frame, and put on
    // their page one a frame once decoded: that frame then uploads nothing.
    PictureCache::getInstance().prefetch(completePictures());
    schedule(
        [](float) {
            for (const std::string& f : completePictures())
                if (PictureCache::getInstance().makeIfDecoded(f)) return;
        },
        0, Scheduler::kRepeatForever, kPopupAheadDelay, kPopupAheadKey);
    Helper_Layer->parti_full_main(1.0f);
    CommanBridge::getInstance()->SetIntUserDefault(unlockKey(), 1);
    Node* node = Completion_Node ? Completion_Node : static_cast<Node*>(this);
    node->stopAllActions();
    node->runAction(
        Sequence::create(Wait::create(kCompletionDelay), Call::create([this] { Create_Level_Complated(); })));
}

// --- Voice and the hint hand --------------------------------------------------------------------

void Level_Base::onExit() {
    for (unsigned id : Spoken_Ids) AudioEngine::getInstance().stopEffect(id);
    Spoken_Ids.clear();
    Layer::onExit();
}

unsigned Level_Base::say(const std::string& file) {
    unsigned id = CommanBridge::getInstance()->playSEffect(file.c_str());
    Spoken_Ids.push_back(id);
    double ends = Engine::getInstance().getTotalTime() + AudioEngine::getInstance().getEffectSeconds(file);
    Voice_Busy_Until = std::max(Voice_Busy_Until, ends);
    return id;
}

bool Level_Base::voiceFree() const { return Engine::getInstance().getTotalTime() >= Voice_Busy_Until; }

void Level_Base::restartIdleHint() {
    if (!Idle_Hint_On) return;
    Helper_Layer->hide_hint();
    scheduleOnce([this](float) { showIdleHint(); }, kIdleHint, "idle_hint");
}

void Level_Base::showIdleHint() {
    // Not over a popup, a picture in hand or one still flying; the pause starts again.
    std::optional<std::pair<Vec2, Vec2>> drag;
    if (!getChildByTag(kCompleteTag) && !getChildByTag(kHintTag) && Picked_Slot == 0 &&
        Touch_Listener->isEnabled() && Placed_Count < Item_Count)
        drag = hintDrag();
    if (!drag) {
        scheduleOnce([this](float) { showIdleHint(); }, kIdleHint, "idle_hint");
        return;
    }
    auto toHand = [this](Vec2 p) { return Helper_Layer->worldToLocal(Game_Layer->localToWorld(p)); };
    Helper_Layer->drag_hint_once(kHintDrag, toHand(drag->first), toHand(drag->second));
    // Once; again only after another long pause.
    scheduleOnce([this](float) { showIdleHint(); }, kHintDragShow + kIdleHint, "idle_hint");
}

std::optional<Vec2> Level_Base::placeFor(int tag) const {
    Size visible = Engine::getInstance().getVisibleSize();
    for (const Bin& bin : Bins) {
        if (bin.tag != tag || !bin.area->getParent()) continue;
        // The part of the place on the screen, in the game layer's points.
        Rect b = bin.area->getBoundingBox();
        Vec2 lo = Game_Layer->worldToLocal(bin.area->getParent()->localToWorld(b.origin));
        Vec2 hi =
            Game_Layer->worldToLocal(bin.area->getParent()->localToWorld(Vec2(b.getMaxX(), b.getMaxY())));
        Vec2 slo = Game_Layer->worldToLocal(Vec2(0, 0));
        Vec2 shi = Game_Layer->worldToLocal(Vec2(visible.width, visible.height));
        float x0 = std::max(lo.x, slo.x), x1 = std::min(hi.x, shi.x);
        float y0 = std::max(lo.y, slo.y), y1 = std::min(hi.y, shi.y);
        if (x0 >= x1 || y0 >= y1) continue;
        return Vec2((x0 + x1) / 2, (y0 + y1) / 2);
    }
    return std::nullopt;
}

std::optional<std::pair<Vec2, Vec2>> Level_Base::hintDrag() const {
    for (Sprite* item : Panel_Item) {
        Vec2 at = item->getPosition();
        if (!item->isVisible() || at.x >= 9000 || item->getNumberOfRunningActions() > 0 ||
            item->getScale() <= 0)
            continue;
        if (std::optional<Vec2> to = placeFor(item->getTag())) return std::make_pair(at, *to);
    }
    return std::nullopt;
}

Scene* Level_Base::replayScene() { return makeAgain_ ? makeAgain_() : nullptr; }

// --- Back key -----------------------------------------------------------------------------------

void Level_Base::onKeyReleased(int keyCode) {
    if (Bg->getNumberOfRunningActions() > 0) return;
    twig::log("Level", "Key with keycode %d released", keyCode);
    if (keyCode == kKeyBack && !isReviewRunning) {
        // A button pressed just before is still waiting on this layer to lead away; it must not
        // start a second change in the middle of this fade.
        stopAllActions();
        Engine::getInstance().replaceSceneWithFade(scene_flow::backFromLevel(), kBackKeyFade);
    }
}
