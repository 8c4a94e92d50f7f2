/*
 * Builds the home scene and answers its touches. init lays out the characters, title and buttons,
 * then sets timers that start the idle motions, change the more-apps icon and open Touch_Lock
 * after three seconds. Play, title and music answer only while that lock is open, whereas the icon
 * ignores it. Icon_Order and Icon_Position are shared by the shuffle, the icon timer and openLink,
 * which is how the link stays matched to the picture.
 */
#include "screens/main_scrren.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "app/base/ad_space.h"
#include "app/base/comman_bridge.h"
#include "app/base/game_random.h"
#include "app/base/globals.h"
#include "app/base/layout.h"
#include "app/base/scene_flow.h"
#include "app/base/sound_switches.h"
#include "effects/helper_class.h"
#include "effects/spine_helper.h"
#include "engine/action/action.h"
#include "engine/base/clock.h"
#include "engine/base/log.h"
#include "engine/event/event_dispatcher.h"
#include "engine/event/touch.h"
#include "engine/platform/platform_view.h"
#include "engine/scene/engine.h"
#include "engine/scene/sprite.h"
#include "screens/screen_parts.h"

using namespace twig;

namespace {

constexpr int kHelperZ = 1010;
constexpr int kTitleZ = 2;
constexpr float kPlayFade = 0.5f;
constexpr float kPressStep = 0.2f;
constexpr float kTitleLock = 2.0f;
constexpr float kMusicLock = 0.4f;
constexpr float kLinkDelay = 0.4f;
constexpr float kIconFirst = 5.0f;
constexpr float kIconEvery = 6.0f;
constexpr unsigned kIconChanges = 10000;
constexpr unsigned kIdleRounds = 10000;
constexpr float kStartLock = 3.0f;
constexpr float kFirstEffect = 2.0f;

const char* const kTapSound = "tap button.mp3";
const char* const kTitleSound = "title.mp3";
const char* const kMusic = "bg_sound.mp3";
const char* const kSoundOn = "mainscreen_Sound_On.png";
const char* const kSoundOff = "mainscreen_Sound_Off.png";

// Number 0 is the frame and 1 upwards are the games. Even an eleven-character int gives a name of
// 29 characters, which fits the buffer with its terminator.
std::string iconFile(int k) {
    char name[32];
    std::snprintf(name, sizeof name, "More_App_Icon_%d.png", k);
    return name;
}

// A node shrunk to scale 0 covers nothing, even at the very point where it sits.
bool hits(const Node* n, Vec2 p) {
    // The box is in the parent's space, so the point must be too: children of Game_Layer are
    // tested with P, children of the screen with L.
    Rect box = n->getBoundingBox();
    return box.size.width > 0 && box.size.height > 0 && box.containsPoint(p);
}

// Expects a node at scale 0. The longest delay used is 1.0 s, so the last button is full size at
// 1.5 s, before first_effect gives it a second scaling action at 2.0 s.
Action* popIn(float delay) {
    return Sequence::create(Wait::create(delay), EaseBackInOut::create(ScaleTo::create(0.5f, 1.0f)));
}

// Each idle cycle keeps its own start delay between 0.8 and 1.0 s, so the buttons never breathe
// in step.
float idleStartDelay() { return 0.8f + 0.2f * float(double(pw::arc4random()) / 4294967296.0); }

// --- Characters -----------------------------------------------------------------------------------

// "Idle", then "Idle_EB", each waited out for exactly its own length, over and over.
void runIdleAlternation(Node* character) {
    // Clears any loop already running, so that two alternations never compete for the same
    // character.
    character->stopAllActions();
    // Both lengths are read once, before the loop is built; a round then lasts their sum, and each
    // clip ends just as the other is set.
    float idle = Spine_Helper::getAnimatonDuration(character, "Idle");
    float idleEB = Spine_Helper::getAnimatonDuration(character, "Idle_EB");
    character->runAction(Repeat::create(
        Sequence::create(
            Call::create([character] { Spine_Helper::setAnimation(character, 1, "Idle", false); }),
            Wait::create(idle),
            Call::create([character] { Spine_Helper::setAnimation(character, 1, "Idle_EB", false); }),
            Wait::create(idleEB)),
        kIdleRounds));
}

}  // namespace

Scene* Main_Scrren::createScene() { return NodeFactory::sceneWith<Main_Scrren>(); }

Main_Scrren* Main_Scrren::create() { return NodeFactory::create<Main_Scrren>(); }

std::vector<std::string> Main_Scrren::pictures() {
    std::vector<std::string> files = {"MS_Bg.png", "MS_Title.png", "mainscreen_Play_1.png",
                                      isMusicOn ? kSoundOn : kSoundOff};
    // The bound is inclusive because the frame takes number 0: three links give four files, 0 to
    // 3.
    for (int k = 0; k <= int(More_App_Link.size()); ++k) files.push_back(iconFile(k));
    for (const std::string& f : helper_class::hintPictures()) files.push_back(f);
    files.push_back(adSpacePicture());
    return files;
}

void Main_Scrren::init() {
    auto& dispatcher = Engine::getInstance().getEventDispatcher();
    const float u = layout::uniformScale();

    // Clicks and sparkles.
    Helper_Layer = helper_class::create();
    addChild(Helper_Layer, kHelperZ);
    Helper_Layer->Hint_main();

    // Only the start of a touch does anything here.
    auto* touches = TouchListener::create();
    // When several fingers land together, only the first one in the batch counts.
    touches->onTouchesBegan = [this](const std::vector<Touch*>& t, Event*) {
        if (!t.empty()) onTouchBegan(t.front());
    };
    touches->onTouchesMoved = [](const std::vector<Touch*>&, Event*) {};
    touches->onTouchesEnded = [](const std::vector<Touch*>&, Event*) {};
    dispatcher.addEventListenerWithSceneGraphPriority(touches, this);
    auto* keys = KeyListener::create();
    keys->onKeyReleased = [this](int code, Event*) { onKeyReleased(code); };
    dispatcher.addEventListenerWithSceneGraphPriority(keys, this);

    Bg = Sprite::create("MS_Bg.png");
    Bg->setPosition(layout::viewPoint(568, 320));
    Bg->setScale(u);
    addChild(Bg);
    Game_Layer = Layer::create();
    Game_Layer->setPosition(layout::gameLayerOffset());
    addChild(Game_Layer);

    // The characters share the skeleton data the splash screen read into the cache.
    Girl = Spine_Helper::createFromCache("Girl.atlas");
    Girl->setScale(1.0f);
    Girl->setPosition(layout::designPoint(932, 84));
    Game_Layer->addChild(Girl);
    Spine_Helper::setAnimation(Girl, 1, "Move", true);

    Cow = Spine_Helper::createFromCache("Cow.atlas");
    Cow->setScale(1.0f);
    Cow->setPosition(layout::designPoint(205, 243));
    Game_Layer->addChild(Cow);
    runIdleAlternation(Cow);

    Tiger = Spine_Helper::createFromCache("Tiger.atlas");
    Tiger->setScale(1.0f);
    Tiger->setPosition(layout::designPoint(347, 56));
    Game_Layer->addChild(Tiger);
    runIdleAlternation(Tiger);

    Title = Sprite::create("MS_Title.png");
    // Anchored at the middle of its bottom edge, so the later rocking swings the title about its
    // foot.
    Title->setAnchorPoint(Vec2(0.5f, 0.0f));
    Title->setScale(1.0f);
    Title->setPosition(layout::viewPoint(582, 383));
    addChild(Title, kTitleZ);

    // The buttons pop in one after the other.
    Play_Btn = Sprite::create("mainscreen_Play_1.png");
    Play_Btn->setPosition(layout::designPoint(592, 219));
    Play_Btn->setScale(0);
    Game_Layer->addChild(Play_Btn);
    Play_Btn->runAction(popIn(0.5f));

    // The music starts again on every entry while the switch is on.
    Music_Btn = Sprite::create(isMusicOn ? kSoundOn : kSoundOff);
    Music_Btn->setPosition(layout::designPoint(1084, 52));
    Music_Btn->setScale(0);
    Game_Layer->addChild(Music_Btn);
    Music_Btn->runAction(popIn(0.75f));
    if (isMusicOn) {
        CommanBridge::getInstance()->playBGMusic(kMusic, true);
        sound_switches::setMusicStatus(true);
        sound_switches::setSoundStatus(true);
        showMusicState(true);
    } else {
        // Entering with music off also turns the sound switch off, so the two start in step here
        // whatever they were before.
        showMusicState(false);
        sound_switches::setMusicStatus(false);
        sound_switches::setSoundStatus(false);
    }

    // Near the left edge: long screens push it in a little.
    More_App_Frame = Sprite::create("More_App_Icon_0.png");
    Vec2 framePos = layout::viewPoint(82, 550);
    framePos.x += LongdeviceScaleXDiff;
    More_App_Frame->setPosition(framePos);
    More_App_Frame->setScale(0);
    addChild(More_App_Frame);
    More_App_Frame->runAction(popIn(1.0f));

    // The icon shows through the frame's window from behind.
    Rendom_generated();
    Icon_Position = 0;
    // Rendom_generated must have run by now, as it fills Icon_Order. With no links the order is
    // empty and has no [0] to read, hence the test.
    More_App_Icon = Sprite::create(Icon_Order.empty() ? std::string() : iconFile(Icon_Order[0]));
    Size fs = More_App_Frame->getContentSize();
    // As a child of the frame the icon follows its pop-in and pulses without any actions of its
    // own.
    More_App_Icon->setPosition(0.5f * fs.width, 0.6f * fs.height);
    More_App_Icon->setScale(1.0f);
    More_App_Frame->addChild(More_App_Icon, -1);

    // A different game in the icon now and then.
    schedule([this](float) { Icon_Change_Method(); }, kIconEvery, kIconChanges - 1, kIconFirst,
             "Icon_Change_Method");

    // Deaf for the first three seconds, while everything comes in.
    Touch_Lock = true;
    scheduleOnce([this](float) { touch_true(); }, kStartLock, "touch_true");
    // Comes after the last pop-in has ended and a second before the touch lock opens.
    scheduleOnce([this](float) { first_effect(); }, kFirstEffect, "first_effect");

    // Hangs just below the bottom edge.
    addAdSpace(this);

    loadAhead(scene_flow::picturesAfterPlay());
}

int Main_Scrren::myrandom(int n) { return pw::randomBelow(n); }

// A shuffle in place. With three links the order starts as 1, 2, 3; drawing place 0 for i = 1
// gives 2, 1, 3, and drawing place 2 for i = 2 leaves that as it is. With one link or none the
// loop does not run.
void Main_Scrren::Rendom_generated() {
    std::srand(unsigned(wallClockSeconds()));
    int n = int(More_App_Link.size());
    Icon_Order.clear();
    // Numbers start at 1 because picture 0 is the frame; openLink takes the 1 off again.
    for (int k = 1; k <= n; ++k) Icon_Order.push_back(k);
    // Front to back, each place swapped with one drawn from the places up to it.
    for (int i = 1; i < n; ++i) std::swap(Icon_Order[size_t(i)], Icon_Order[size_t(myrandom(i + 1))]);
}

void Main_Scrren::Icon_Change_Method() {
    // Without links there is nothing to show, and the index below would run past the end.
    if (Icon_Order.empty()) return;
    // At the last icon a new order is drawn and the position set to -1, so the increment lands on
    // 0. With three icons the positions run 0, 1, 2, 0. The new order may begin with the game just
    // shown.
    if (Icon_Position == int(Icon_Order.size()) - 1) {
        Rendom_generated();
        Icon_Position = -1;
    }
    ++Icon_Position;
    More_App_Icon->setTexture(iconFile(Icon_Order[size_t(Icon_Position)]));
}

// One release is pending at a time, since a touch that sets the lock has to find it open first.
// Play schedules none, so nothing opens the lock behind it.
void Main_Scrren::touch_true() { Touch_Lock = false; }

void Main_Scrren::first_effect() {
    const float u = layout::uniformScale();
    CommanBridge::getInstance()->playSEffect(kTitleSound, false);

    // Both scale steps aim at u, so they settle the title there and otherwise just pass a second.
    // A round lasts 6.5 s plus the start delay.
    Title->runAction(Forever::create(Sequence::create(
        Wait::create(idleStartDelay()), ScaleTo::create(0.5f, u), ScaleTo::create(0.5f, u),
        Wait::create(1.0f), RotateTo::create(0.5f, 5), Wait::create(0.5f), RotateTo::create(0.5f, -5),
        Wait::create(0.5f), RotateTo::create(0.5f, 0), Wait::create(2.0f))));

    for (Node* button :
         {static_cast<Node*>(Play_Btn), static_cast<Node*>(Music_Btn), static_cast<Node*>(More_App_Frame)}) {
        // The delay is drawn once per button but sits inside the loop, so the buttons drift
        // further apart each round: with delays of 0.8 and 1.0 s, the fifth breaths start a full
        // second apart.
        button->runAction(
            Forever::create(Sequence::create(Wait::create(idleStartDelay()), ScaleTo::create(0.5f, 0.9f * u),
                                             ScaleTo::create(0.5f, u), Wait::create(2.0f))));
    }
}

void Main_Scrren::openLink() {
    // Runs kLinkDelay after the tap and reads the position then, so if the icon changes in that
    // gap the link follows the new picture.
    if (Icon_Position < 0 || size_t(Icon_Position) >= Icon_Order.size()) return;
    int k = Icon_Order[size_t(Icon_Position)];
    // Picture numbers count from 1 and links from 0: picture 3 opens More_App_Link[2]. The check
    // also covers a list that has become shorter since the order was drawn.
    if (k < 1 || size_t(k) > More_App_Link.size()) return;
    // A store link leaves the game: the bridge asks a grown-up first.
    CommanBridge::getInstance()->openLink(More_App_Link[size_t(k - 1)]);
}

// Down and back takes 0.4 s, as long as the music button's lock. It ends on u itself, not on a
// multiple of the current scale, so repeated presses cannot shrink the button for good.
void Main_Scrren::pressPulse(Node* node) {
    const float u = layout::uniformScale();
    node->runAction(Sequence::create(ScaleTo::create(kPressStep, 0.9f * u), ScaleTo::create(kPressStep, u)));
}

// Changes the picture alone; callers move the two sound switches themselves.
void Main_Scrren::showMusicState(bool on) { Music_Btn->setTexture(on ? kSoundOn : kSoundOff); }

void Main_Scrren::onTouchBegan(Touch* touch) {
    // Stands before every test, so the rate popup also silences the icon, which Touch_Lock does
    // not.
    if (isReviewRunning) return;
    auto* bridge = CommanBridge::getInstance();
    Vec2 L = worldToLocal(touch->getLocation());
    Vec2 P = Game_Layer->worldToLocal(touch->getLocation());

    // The scene is leaving: the lock stays set for good.
    if (!Touch_Lock && hits(Play_Btn, P)) {
        Touch_Lock = true;
        bridge->playSEffect(kTapSound, false);
        pressPulse(Play_Btn);
        Engine::getInstance().replaceSceneWithFade(scene_flow::afterPlay(), kPlayFade);
        return;
    }
    // The title says its name.
    if (!Touch_Lock && hits(Title, L)) {
        bridge->playSEffect(kTitleSound, false);
        Touch_Lock = true;
        scheduleOnce([this](float) { touch_true(); }, kTitleLock, "touch_true");
        pressPulse(Title);
        return;
    }
    // Both switches move together.
    if (!Touch_Lock && hits(Music_Btn, P)) {
        Touch_Lock = true;
        bridge->playSEffect(kTapSound, false);
        scheduleOnce([this](float) { touch_true(); }, kMusicLock, "touch_true");
        pressPulse(Music_Btn);
        // Worked out once, before either switch is set, so the picture and both switches get the
        // same value.
        bool on = !isMusicOn;
        showMusicState(on);
        sound_switches::setMusicStatus(on);
        sound_switches::setSoundStatus(on);
        return;
    }
    // No lock here: the icon answers as soon as its frame shows.
    if (hits(More_App_Frame, L)) {
        bridge->playSEffect(kTapSound, false);
        scheduleOnce([this](float) { openLink(); }, kLinkDelay, "openLink");
    }
}

void Main_Scrren::onKeyReleased(int keyCode) {
    // The parental gate stops key events while it is up, so Back then closes the gate and does not
    // bring up this dialog.
    if (keyCode == kKeyBack && !isReviewRunning) CommanBridge::getInstance()->showExitDialog();
}
