/*
 * Shows the level cards on two pages and opens the level whose card is tapped. All cards are built
 * at the start and both pages share the same places; the open page is simply the one whose cards
 * are grown to full size. A tap on an unlocked card stores its number in Which_Phase, and a timer
 * then calls Navigate_Main() to change the scene. Input is held back in two ways: by a waiting
 * action on Bg after the start, and by switching off Touch_Listener after each press.
 */
#include "screens/level_screen.h"

#include <cstdio>

#include "app/base/ad_space.h"
#include "app/base/comman_bridge.h"
#include "app/base/globals.h"
#include "app/base/layout.h"
#include "app/base/scene_flow.h"
#include "app/base/store_keys.h"
#include "effects/helper_class.h"
#include "engine/action/action.h"
#include "engine/base/log.h"
#include "engine/event/event_dispatcher.h"
#include "engine/event/touch.h"
#include "engine/platform/platform_view.h"
#include "engine/scene/engine.h"
#include "engine/scene/sprite.h"
#include "screens/screen_parts.h"

using namespace twig;

namespace {

constexpr int kHelperZ = 101;
constexpr float kStartGate = 2.0f;
constexpr float kHomeDelay = 0.5f;
constexpr float kHomeFade = 0.25f;
constexpr float kBackFade = 0.5f;
// Just outlasts a page turn: 0.35 s for the old cards to shrink and 0.35 s for the new ones to
// grow make 0.70 s.
constexpr float kPageGate = 0.71f;
constexpr float kCardGate = 0.7f;
constexpr float kLevelFade = 0.25f;
constexpr float kCardScaleTime = 0.35f;

const Vec2 kPlaces[Level_Screen::kPerPage] = {{307, 411}, {568, 411}, {831, 411},
                                              {307, 210}, {568, 210}, {831, 210}};

// A node shrunk to scale 0 covers nothing, even at the very point where it sits.
bool hits(const Node* n, Vec2 p) {
    // The box is in the coordinates of the node's parent, so the point must be too: screen
    // coordinates for the home button, Game_Layer's for cards and arrows.
    Rect box = n->getBoundingBox();
    return box.size.width > 0 && box.size.height > 0 && box.containsPoint(p);
}

Action* grow(float delay) {
    return Sequence::create(Wait::create(delay),
                            EaseBackInOut::create(ScaleTo::create(kCardScaleTime, 1.0f)));
}

}  // namespace

// The place runs from 0 to kPerPage - 1, and the result is in design points, not yet converted for
// the screen.
Vec2 Level_Screen::placePosition(int place) { return kPlaces[place]; }

Scene* Level_Screen::createScene() { return NodeFactory::sceneWith<Level_Screen>(); }

Level_Screen* Level_Screen::create() { return NodeFactory::create<Level_Screen>(); }

namespace {
std::string cardFile(int n) {
    char name[32];
    std::snprintf(name, sizeof name, "Level_Main_%d.png", n);
    return name;
}
const char* const kLockFile = "Level_Lock.png";
const char* const kNextFile = "Level_Next.png";
const char* const kPreviousFile = "Level_Previous.png";
const char* const kHomeFile = "Setting_Home.png";
}  // namespace

std::vector<std::string> Level_Screen::pictures() {
    std::vector<std::string> files = helper_class::hintPictures();
    files.push_back("Level_Bg.png");
    // The cards of both pages are listed, because init() creates them all whichever page it opens
    // on.
    for (int n = 1; n <= kCards; ++n) files.push_back(cardFile(n));
    for (const char* f : {kLockFile, kNextFile, kPreviousFile, kHomeFile, adSpacePicture()})
        files.push_back(f);
    return files;
}

void Level_Screen::init() {
    auto* bridge = CommanBridge::getInstance();
    auto& dispatcher = Engine::getInstance().getEventDispatcher();

    // Level 7 starts over each time the child comes here.
    Is_Level_Seven = false;
    Level_Seven_Count = 0;

    // Only the start of a touch does anything here.
    Touch_Listener = TouchListener::create();
    Touch_Listener->onTouchesBegan = [this](const std::vector<Touch*>& t, Event*) {
        if (!t.empty()) onTouchBegan(t.front());
    };
    Touch_Listener->onTouchesMoved = [](const std::vector<Touch*>&, Event*) {};
    Touch_Listener->onTouchesEnded = [](const std::vector<Touch*>&, Event*) {};
    dispatcher.addEventListenerWithSceneGraphPriority(Touch_Listener, this);
    Touch_Listener->setEnabled(true);

    // Clicks and sparkles.
    Helper_Layer = helper_class::create();
    addChild(Helper_Layer, kHelperZ);
    Helper_Layer->setPosition(GameLayerPositionX, GameLayerPositionY);
    Helper_Layer->Hint_main();

    Bg = Sprite::create("Level_Bg.png");
    Bg->setPosition(layout::viewPoint(568, 320));
    Bg->setScale(layout::uniformScale());
    addChild(Bg, 0);

    Game_Layer = Layer::create();
    Game_Layer->setPosition(layout::gameLayerOffset());
    addChild(Game_Layer, 0);

    // The page to open on.
    Remembered_Level = Which_Phase;

    // Every card with its lock, shown until the store has the level open.
    int highestOpen = 0;
    for (int n = 1; n <= kCards; ++n) {
        Sprite* card = Sprite::create(cardFile(n));
        // At scale 0 a card is neither seen nor hit, so the page that is not open needs no other
        // switch.
        card->setScale(0);
        Game_Layer->addChild(card);
        Sprite* lock = Sprite::create(kLockFile);
        Size cs = card->getContentSize();
        // The lock is a child of the card: this is the card's own centre, and the lock grows and
        // shrinks with it.
        lock->setPosition(cs.width / 2, cs.height / 2);
        card->addChild(lock);
        if (bridge->GetIntUserDefault(store_keys::levelOpen(n)) == 1) {
            lock->setVisible(false);
            // The loop runs upwards, so the last open level wins: with 1, 2 and 3 open this ends
            // at 3. It stays 0 when the store has none open.
            highestOpen = n;
        }
        Card[n - 1] = card;
        Lock[n - 1] = lock;
    }

    // Page 2 uses the same six places.
    for (int i = 0; i < kCards; ++i) {
        // Index 6, the card of level 7, gets place 0 again, the same spot as level 1.
        Vec2 p = kPlaces[i % kPerPage];
        Card[i]->setPosition(layout::designPoint(p.x, p.y));
    }

    Next_Btn = Sprite::create(kNextFile);
    Next_Btn->setPosition(layout::designPoint(1031, 309));
    Next_Btn->setOpacity(kActive);
    Game_Layer->addChild(Next_Btn);
    Previous_Btn = Sprite::create(kPreviousFile);
    Previous_Btn->setPosition(layout::designPoint(103, 309));
    Previous_Btn->setOpacity(kInactive);
    Game_Layer->addChild(Previous_Btn);

    // Coming back from level 7 to 12 opens on the page that holds it.
    bool secondPage = unsigned(Remembered_Level - 1) > 5u;
    Next_Btn->setOpacity(secondPage ? kInactive : kActive);
    Previous_Btn->setOpacity(secondPage ? kActive : kInactive);
    int first = secondPage ? kPerPage : 0;
    for (int k = 0; k < kPerPage; ++k) {
        Sprite* card = Card[first + k];
        card->stopAllActions();
        // The cards pop up one after another, 0.2 s apart. The sixth starts at 1.25 s and is full
        // size at 1.6 s, before the start gate of 2 s opens.
        card->runAction(grow(0.25f + 0.2f * float(k)));
    }

    Home_Btn = Sprite::create(kHomeFile);
    Home_Btn->setScale(layout::uniformScale());
    Home_Btn->setPosition(layout::viewPoint(56, 592));
    addChild(Home_Btn, 0);

    auto* keys = KeyListener::create();
    keys->onKeyReleased = [this](int code, Event*) { onKeyReleased(code); };
    dispatcher.addEventListenerWithSceneGraphPriority(keys, this);

    // While the background runs this, touches and the back key are ignored.
    Bg->runAction(Wait::create(kStartGate));

    addAdSpace(this);

    // The level a child most likely opens next; a card pressed asks for its own at once.
    loadAhead(scene_flow::picturesOfLevel(highestOpen));
}

void Level_Screen::setToucheOff(float seconds) {
    Touch_Listener->setEnabled(false);
    // An older timer must go first, or it would switch the touches on again before the new, later
    // end.
    unschedule("setTouche");
    scheduleOnce([this](float dt) { setTouche(dt); }, seconds, "setTouche");
}

void Level_Screen::setTouche(float seconds) {
    if (seconds != 0) Touch_Listener->setEnabled(true);
}

void Level_Screen::Navigate_Main() {
    if (Which_Phase < 1 || Which_Phase > kCards) return;
    // Without a scene the child stays here, and the timer of setToucheOff() brings the touches
    // back.
    if (Scene* level = scene_flow::levelChosen(Which_Phase))
        Engine::getInstance().replaceSceneWithFade(level, kLevelFade);
}

void Level_Screen::press(Node* button) {
    Helper_Layer->Tap_sound();
    Helper_Layer->Scale_in_out_once(button);
}

void Level_Screen::turnPage(int toPage) {
    int leaving = toPage == 2 ? 0 : kPerPage;
    int coming = toPage == 2 ? kPerPage : 0;
    for (int k = 0; k < kPerPage; ++k) {
        Sprite* out = Card[leaving + k];
        // A card may still be growing; without the stop, two scalings would pull at it at once.
        out->stopAllActions();
        out->runAction(EaseBackInOut::create(ScaleTo::create(kCardScaleTime, 0.0f)));
        Sprite* in = Card[coming + k];
        in->stopAllActions();
        // The new cards wait until the old ones are gone, since both stand on the same places.
        in->runAction(grow(kCardScaleTime));
    }
    // The opacity of the two arrows also records which page is open: onTouchBegan() lets only the
    // active one turn the page.
    Next_Btn->setOpacity(toPage == 2 ? kInactive : kActive);
    Previous_Btn->setOpacity(toPage == 2 ? kActive : kInactive);
}

void Level_Screen::onTouchBegan(Touch* touch) {
    // Bg runs no action but the wait from init(), so a running one means the start gate is still
    // shut. Any other action put on Bg would block touches and the back key as well.
    if (isReviewRunning || Bg->getNumberOfRunningActions() > 0) return;

    // Only the start of a touch does anything here.
    Vec2 L = worldToLocal(touch->getLocation());
    if (hits(Home_Btn, L)) {
        press(Home_Btn);
        setToucheOff(kHomeDelay);
        stopAllActions();
        runAction(Sequence::create(Wait::create(kHomeDelay), Call::create([] {
                                       Engine::getInstance().replaceSceneWithFade(
                                           scene_flow::homeFromLevelSelect(), kHomeFade);
                                   })));
        return;
    }

    // Clicks and sparkles.
    Vec2 P = Game_Layer->worldToLocal(touch->getLocation());

    // A dimmed button lets the touch go on to the cards.
    if (hits(Next_Btn, P) && Next_Btn->getOpacity() == kActive) {
        press(Next_Btn);
        setToucheOff(kPageGate);
        turnPage(2);
        return;
    }
    if (hits(Previous_Btn, P) && Previous_Btn->getOpacity() == kActive) {
        press(Previous_Btn);
        setToucheOff(kPageGate);
        turnPage(1);
        return;
    }

    // Locked cards stay silent.
    for (int n = 1; n <= kCards; ++n) {
        Sprite* card = Card[n - 1];
        // Cards n and n + 6 share a place, but the one on the closed page has scale 0 and fails
        // hits(), so at most one can answer.
        if (!hits(card, P) || Lock[n - 1]->isVisible()) continue;
        loadAhead(scene_flow::picturesOfLevel(n), true);
        press(card);
        Helper_Layer->parti_main(card->getPosition(), 0);
        // Set before the timer runs, because Navigate_Main() reads it. The next visit to this
        // screen also uses it to choose its page.
        Which_Phase = n;
        setToucheOff(kCardGate);
        // The key lets the back key call off this change of scene.
        scheduleOnce([this](float) { Navigate_Main(); }, kCardGate, "Navigate_Main");
        return;
    }
}

void Level_Screen::onKeyReleased(int keyCode) {
    if (Bg->getNumberOfRunningActions() > 0) return;
    twig::log("Level_Screen", "Key with keycode %d released", keyCode);
    if (keyCode == kKeyBack && !isReviewRunning) {
        // A home or card press just before still waits to lead away; it must not start a second
        // change in the middle of this fade.
        stopAllActions();
        // The stop above ends only the home button's waiting action; a pressed card waits in the
        // scheduler and has to be cancelled by its key.
        unschedule("Navigate_Main");
        Engine::getInstance().replaceSceneWithFade(scene_flow::homeFromLevelSelect(), kBackFade);
    }
}
