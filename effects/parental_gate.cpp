/*
 * Puts a modal sum question over the running scene and runs one of two callbacks depending on how
 * it ends. ask builds the node and hands it the callbacks, init wires the input and fills the
 * panel with either the sum or the padlock, and the touch and key handlers lead to finish, which
 * tears the gate down before calling back. The count of wrong answers and the lock time live at
 * file scope because each gate ends after a single answer, so they have to outlast the node.
 */
#include "effects/parental_gate.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

#include "app/base/comman_bridge.h"
#include "app/base/game_random.h"
#include "app/base/layout.h"
#include "engine/action/action.h"
#include "engine/audio/audio_engine.h"
#include "engine/base/clock.h"
#include "engine/base/log.h"
#include "engine/event/event_dispatcher.h"
#include "engine/event/touch.h"
#include "engine/platform/platform_view.h"
#include "engine/scene/engine.h"
#include "engine/scene/sprite.h"

using namespace twig;

namespace {

constexpr const char* kVoice = "Gate_Grown_Up.mp3";
constexpr const char* kTapSound = "tap button.mp3";
constexpr uint8_t kBackdropOpacity = 150;
constexpr float kPopIn = 0.3f;

bool g_enabled = PW_PARENTAL_GATE != 0;
int g_wrongInARow = 0;
// Wall-clock milliseconds; 0 lies in the past, so it means no lock. It is held in memory only.
int64_t g_lockedUntilMs = 0;
WeakNode<ParentalGate> g_showing;

std::string numberPicture(int n) {
    char name[40];
    std::snprintf(name, sizeof name, "Gate_Number_%d.png", n);
    return name;
}

Sprite* addPicture(Node* parent, const std::string& file, Vec2 pos) {
    Sprite* s = Sprite::create(file);
    s->setPosition(pos);
    parent->addChild(s);
    return s;
}

// The bounding box is in the parent's space, so the point is converted there first. A null node
// counts as a miss, which is what lets a locked gate, whose answer buttons were never made, go
// through the same touch code.
bool hits(const Node* n, Vec2 worldPoint) {
    if (!n || !n->getParent()) return false;
    Rect box = n->getBoundingBox();
    return box.size.width > 0 && box.containsPoint(n->getParent()->worldToLocal(worldPoint));
}

}  // namespace

bool ParentalGate::isEnabled() { return g_enabled; }
void ParentalGate::setEnabled(bool on) { g_enabled = on; }
ParentalGate* ParentalGate::showing() { return g_showing.get(); }

void ParentalGate::reset() {
    g_wrongInARow = 0;
    g_lockedUntilMs = 0;
    g_showing.reset();
}

void ParentalGate::ask(std::function<void()> passed, std::function<void()> refused) {
    // Checked before anything else, so a gate that is switched off ignores a lock still in force.
    if (!g_enabled) {
        if (passed) passed();
        return;
    }
    Scene* scene = Engine::getInstance().getRunningScene();
    // One question at a time: a second path asking while the gate is up is refused.
    if (showing() || !scene) {
        if (refused) refused();
        return;
    }
    ParentalGate* gate = NodeFactory::create<ParentalGate>();
    // The callbacks are stored only after create has returned, so init must not rely on them.
    gate->passed_ = std::move(passed);
    gate->refused_ = std::move(refused);
    scene->addChild(gate, kZ);
    g_showing = gate;
}

void ParentalGate::init() {
    auto& dispatcher = Engine::getInstance().getEventDispatcher();
    // Drawn on top, the gate hears every touch first and lets none through to the scene.
    auto* touches = TouchListener::create();
    touches->onTouchesBegan = [this](const std::vector<Touch*>& t, Event* e) {
        e->stopPropagation();
        // Only the first touch of a batch counts, so two fingers landing together cannot give two
        // answers.
        if (!t.empty()) onTouchBegan(t.front());
    };
    auto swallow = [](const std::vector<Touch*>&, Event* e) { e->stopPropagation(); };
    touches->onTouchesMoved = swallow;
    touches->onTouchesEnded = swallow;
    touches->onTouchesCancelled = swallow;
    dispatcher.addEventListenerWithSceneGraphPriority(touches, this);
    auto* keys = KeyListener::create();
    keys->onKeyPressed = [](int, Event* e) { e->stopPropagation(); };
    keys->onKeyReleased = [this](int code, Event* e) {
        e->stopPropagation();
        onKeyReleased(code);
    };
    dispatcher.addEventListenerWithSceneGraphPriority(keys, this);

    setPosition(layout::gameLayerOffset());
    Vec2 centre = layout::designPoint(568, 320);
    Sprite* backdrop = addPicture(this, "RP_BG.png", centre);
    backdrop->setOpacity(kBackdropOpacity);

    Panel = addPicture(this, "Gate_Panel.png", centre);
    Size ps = Panel->getContentSize();
    addPicture(Panel, "Gate_Title.png", {0.5f * ps.width, 0.83f * ps.height});
    Close_Btn = addPicture(Panel, "Rate_Close_Button.png", {ps.width - 46, ps.height - 32});

    // Decided once, when the gate is built: a panel that opened locked stays locked until closed,
    // even if the time runs out meanwhile.
    Locked = wallClockMillis() < g_lockedUntilMs;
    if (Locked)
        buildLocked();
    else
        buildSum();

    Panel->setScale(0);
    Panel->runAction(EaseBackInOut::create(ScaleTo::create(kPopIn, 1.0f)));
    voiceId_ = CommanBridge::getInstance()->playSEffect(kVoice);
}

// "a + b = ?" with three answers, the right one at a random place.
void ParentalGate::buildSum() {
    // The sum runs from 3 to 18 and a wrong answer lies within 3 of it, so number pictures from 0
    // to 21 can be asked for.
    First = pw::randomInt(2, 9);
    Second = pw::randomInt(1, 9);
    const int sum = First + Second;
    int wrong[2];
    // Draws both again until they differ from the sum and from each other, so exactly one button
    // is right.
    do {
        wrong[0] = sum + pw::randomInt(-3, 3);
        wrong[1] = sum + pw::randomInt(-3, 3);
    } while (wrong[0] == sum || wrong[1] == sum || wrong[0] == wrong[1]);
    Right_Answer = pw::randomInt(0, 2);
    // w advances only when a wrong answer is placed: with sum 9, wrong {7, 11} and Right_Answer 1,
    // the buttons read 7, 9, 11.
    for (int k = 0, w = 0; k < 3; ++k) Answers[k] = k == Right_Answer ? sum : wrong[w++];

    Size ps = Panel->getContentSize();
    const float y = 0.55f * ps.height, cx = 0.5f * ps.width;
    const std::string row[5] = {numberPicture(First), "Gate_Plus.png", numberPicture(Second),
                                "Gate_Equals.png", "Gate_Question.png"};
    // Five pictures 80 apart, centred on the panel: offsets -160, -80, 0, 80, 160.
    for (int k = 0; k < 5; ++k) addPicture(Panel, row[k], {cx + 80.0f * float(k - 2), y});
    for (int k = 0; k < 3; ++k) {
        char disc[32];
        std::snprintf(disc, sizeof disc, "Gate_Answer_%d.png", k + 1);
        Answer_Btn[k] = addPicture(Panel, disc, {cx + 150.0f * float(k - 1), 0.22f * ps.height});
        Size ds = Answer_Btn[k]->getContentSize();
        addPicture(Answer_Btn[k], numberPicture(Answers[k]), {0.5f * ds.width, 0.5f * ds.height});
    }
}

// After three wrong answers: a padlock and a word for the grown-up, and only the close button.
void ParentalGate::buildLocked() {
    Size ps = Panel->getContentSize();
    addPicture(Panel, "Gate_Lock.png", {0.5f * ps.width, 0.5f * ps.height});
    addPicture(Panel, "Gate_Wait.png", {0.5f * ps.width, 0.2f * ps.height});
}

void ParentalGate::onTouchBegan(Touch* touch) {
    // Taps wait until the pop-in action has ended, and nothing counts once the gate is finished.
    if (done_ || Panel->getNumberOfRunningActions() > 0) return;
    Vec2 at = touch->getLocation();
    if (hits(Close_Btn, at)) {
        CommanBridge::getInstance()->playSEffect(kTapSound);
        finish(false);
        return;
    }
    for (int k = 0; k < 3; ++k) {
        if (!hits(Answer_Btn[k], at)) continue;
        CommanBridge::getInstance()->playSEffect(kTapSound);
        bool right = k == Right_Answer;
        // Closing the gate leaves this count as it is; only a right answer, a lock or reset clears
        // it.
        g_wrongInARow = right ? 0 : g_wrongInARow + 1;
        if (g_wrongInARow >= kWrongToLock) {
            // Starts again from zero, so after the lock it takes three more wrong answers to lock
            // again.
            g_wrongInARow = 0;
            g_lockedUntilMs = wallClockMillis() + int64_t(kLockSeconds * 1000);
            twig::log("Gate", "three wrong answers: locked for %d s", int(kLockSeconds));
        }
        finish(right);
        return;
    }
}

void ParentalGate::onKeyReleased(int keyCode) {
    if (keyCode == kKeyBack && !done_) finish(false);
}

void ParentalGate::finish(bool passed) {
    // Set first, so later touches or keys cannot end the gate a second time.
    done_ = true;
    AudioEngine::getInstance().stopEffect(voiceId_);
    // Moved into a local so the call no longer depends on the node's members once it has left the
    // scene.
    std::function<void()> next = passed ? std::move(passed_) : std::move(refused_);
    passed_ = refused_ = nullptr;
    // Cleared before the callback runs; otherwise a callback that calls ask again would be refused
    // because a gate still seemed to be up.
    g_showing.reset();
    // The node stays alive to the end of the frame; what comes next may replace the scene.
    removeFromParent();
    if (next) next();
}
