/*
 * Puts a question to a grown-up before letting an action go ahead: type in digits a number written
 * in words. ask hangs one gate over the running scene with two callbacks, and init shows either
 * the keypad or a waiting notice, depending on the lock time in the store. A touch arms a key when
 * it lands and presses it when it lifts; press edits the digits or ends in finish, which takes the
 * gate down and runs one callback. Wrong answers are counted in the store, so the count carries
 * over from one gate to the next.
 */
#include "screens/parental_gate.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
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
#include "engine/scene/label.h"
#include "engine/scene/sprite.h"

using namespace twig;

namespace {

constexpr const char* kVoice = "Gate_Grown_Up.mp3";
constexpr const char* kTapSound = "tap button.mp3";
constexpr const char* kFont = "GILUBLN.TTF";
constexpr uint8_t kBackdropOpacity = 150;
constexpr float kPopIn = 0.3f;
constexpr float kPromptSize = 34;
const Rgb8 kPromptColour{20, 86, 96};

// Kept in the store, so a child cannot wait out the count by closing the game.
constexpr const char* kWrongKey = "Gate_Wrong_Answers";
constexpr const char* kLocksKey = "Gate_Locks";
constexpr const char* kLockedUntilKey = "Gate_Locked_Until";  // milliseconds, as text

// The build setting gives the starting value; setEnabled can change it while the game runs.
bool g_enabled = PW_PARENTAL_GATE != 0;
// Set by ask once the gate hangs in the scene and cleared by finish; while it yields a gate, ask
// refuses further questions.
WeakNode<ParentalGate> g_showing;

CommanBridge* bridge() { return CommanBridge::getInstance(); }

// Kept as text because wall-clock milliseconds run to over a trillion, far beyond a 32-bit int.
// Empty text means no lock.
int64_t lockedUntilMs() {
    std::string text = bridge()->GetStringUserDefault(kLockedUntilKey);
    return text.empty() ? 0 : std::strtoll(text.c_str(), nullptr, 10);
}

void storeLockedUntil(int64_t ms) { bridge()->SetStringUserDefault(kLockedUntilKey, std::to_string(ms)); }

// The format must hold exactly one %d, and the result is cut at 47 characters.
std::string formatted(const char* format, int n) {
    char name[48];
    std::snprintf(name, sizeof name, format, n);
    return name;
}

Sprite* addPicture(Node* parent, const std::string& file, Vec2 pos) {
    Sprite* s = Sprite::create(file);
    s->setPosition(pos);
    parent->addChild(s);
    return s;
}

Label* addLabel(Node* parent, const std::string& text, Vec2 pos) {
    Label* l = Label::createWithTTF(text, kFont, kPromptSize);
    l->setTextColor(kPromptColour);
    l->setPosition(pos);
    parent->addChild(l);
    return l;
}

bool hits(const Node* n, Vec2 worldPoint) {
    // A locked gate builds no keys, so keyAt passes null pointers here and they must count as not
    // hit.
    if (!n || !n->getParent()) return false;
    Rect box = n->getBoundingBox();
    return box.size.width > 0 && box.containsPoint(n->getParent()->worldToLocal(worldPoint));
}

}  // namespace

bool ParentalGate::isEnabled() { return g_enabled; }
void ParentalGate::setEnabled(bool on) { g_enabled = on; }
ParentalGate* ParentalGate::showing() { return g_showing.get(); }
void ParentalGate::reset() { g_showing.reset(); }

// Clears the lock count as well as the wrong answers, so the next lock after a right answer is a
// first, short one.
void ParentalGate::forgetWrongAnswers() {
    bridge()->SetIntUserDefault(kWrongKey, 0);
    bridge()->SetIntUserDefault(kLocksKey, 0);
    bridge()->SetStringUserDefault(kLockedUntilKey, "");
}

std::string ParentalGate::inWords(int n) {
    static const char* const ones[] = {"zero",    "one",     "two",       "three",    "four",
                                       "five",    "six",     "seven",     "eight",    "nine",
                                       "ten",     "eleven",  "twelve",    "thirteen", "fourteen",
                                       "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"};
    static const char* const tens[] = {"",      "",      "twenty",  "thirty", "forty",
                                       "fifty", "sixty", "seventy", "eighty", "ninety"};
    // Outside 0 to 999 the number comes back as digits. 342 gives "three hundred", leaves 42, then
    // adds " and ", "forty" and "-two"; 700 returns early as "seven hundred".
    if (n < 0 || n > 999) return std::to_string(n);
    std::string out;
    if (n >= 100) {
        out = std::string(ones[n / 100]) + " hundred";
        n %= 100;
        if (n == 0) return out;
        out += " and ";
    }
    if (n < 20) return out + ones[n];
    out += tens[n / 10];
    if (n % 10) out += std::string("-") + ones[n % 10];
    return out;
}

// Doubles for each lock in a row: the third lasts four times the first, unless the cap is lower.
// The loop stops once the cap is reached, so a large count cannot overflow; a count of 0 or less
// gives the first length.
int64_t ParentalGate::lockSeconds(int locks) {
    int64_t s = kFirstLockSeconds;
    for (int k = 1; k < locks && s < kLongestLockSeconds; ++k) s *= 2;
    return std::min(s, kLongestLockSeconds);
}

void ParentalGate::ask(std::function<void()> passed, std::function<void()> refused) {
    // With the gate switched off the action goes ahead at once, inside this call.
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
    // The callbacks are in place before the gate joins the scene, so no touch can reach finish
    // ahead of them.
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
        onTouchesBegan(t);
    };
    touches->onTouchesMoved = [](const std::vector<Touch*>&, Event* e) { e->stopPropagation(); };
    touches->onTouchesEnded = [this](const std::vector<Touch*>& t, Event* e) {
        // Stopped before it is handled, because handling may run finish and its callback, which
        // can replace the scene.
        e->stopPropagation();
        onTouchesEnded(t);
    };
    touches->onTouchesCancelled = [this](const std::vector<Touch*>& t, Event* e) {
        e->stopPropagation();
        onTouchesCancelled(t);
    };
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
    addPicture(Panel, "Gate_Title.png", {0.5f * ps.width, ps.height - 59});
    Close_Btn = addPicture(Panel, "Rate_Close_Button.png", {ps.width - 46, ps.height - 32});

    const int64_t now = wallClockMillis();
    int64_t until = lockedUntilMs();
    // A clock set back must not leave a lock longer than the longest one.
    if (until - now > kLongestLockSeconds * 1000) {
        until = now + kLongestLockSeconds * 1000;
        // Stored so that the shortened lock runs down from now; otherwise each opening would
        // measure a full longest lock afresh.
        storeLockedUntil(until);
    }
    // Decided once per gate: a lock that runs out while the notice shows is lifted at the next
    // opening. The time left is rounded up, so 61,500 ms counts as 62 s.
    Locked = now < until;
    if (Locked)
        buildLocked((until - now + 999) / 1000);
    else
        buildPad();

    Panel->setScale(0);
    Panel->runAction(EaseBackInOut::create(ScaleTo::create(kPopIn, 1.0f)));
    // The id is kept so that finish can cut the voice short.
    voiceId_ = bridge()->playSEffect(kVoice);
}

// The written number, the well the digits show in, and two rows of keys: 1-5 and delete, 6-0 and OK.
void ParentalGate::buildPad() {
    // Starting at 100 rules out a leading zero, so the typed text can be compared directly with
    // the number's own digits.
    Target = pw::randomInt(100, 999);
    Size ps = Panel->getContentSize();
    const float cx = 0.5f * ps.width;
    Prompt = addLabel(Panel, "Type " + inWords(Target), {cx, ps.height - 145});
    addPicture(Panel, "Gate_Field.png", {cx, 300});
    // The digits get a node of their own, so showTyped can clear them without touching the rest of
    // the panel.
    typedRow_ = Node::create();
    Panel->addChild(typedRow_);
    const int order[2][6] = {{1, 2, 3, 4, 5, kDeleteKey}, {6, 7, 8, 9, 0, kOkKey}};
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 6; ++col) {
            int k = order[row][col];
            std::string file = k == kDeleteKey ? "Gate_Key_Delete.png"
                               : k == kOkKey   ? "Gate_Key_Ok.png"
                                               : formatted("Gate_Key_%d.png", k);
            // Key is indexed by value, not by place: the 0 key is Key[0] although it sits fifth in
            // the second row. Subtracting 2.5 centres the six columns, from 270 left of the middle
            // to 270 right.
            Key[k] = addPicture(Panel, file, {cx + 108.0f * (float(col) - 2.5f), row == 0 ? 185.0f : 80.0f});
        }
}

// Locked by wrong answers: a padlock, how long to wait, and only the close button.
void ParentalGate::buildLocked(int64_t secondsLeft) {
    Size ps = Panel->getContentSize();
    addPicture(Panel, "Gate_Lock.png", {0.5f * ps.width, 0.42f * ps.height});
    // Rounded up, so the notice does not promise too short a wait: 62 s gives 121 / 60 = 2
    // minutes.
    int minutes = int((secondsLeft + 59) / 60);
    std::string wait =
        minutes <= 1 ? std::string("Try again in a minute") : formatted("Try again in %d minutes", minutes);
    Prompt = addLabel(Panel, wait, {0.5f * ps.width, ps.height - 145});
}

void ParentalGate::showTyped() {
    typedRow_->removeAllChildren();
    for (size_t k = 0; k < Typed.size(); ++k) {
        // Places are fixed at 100 left of the middle, the middle and 100 right, so the first digit
        // stays put as others follow.
        Sprite* d = addPicture(typedRow_, formatted("Gate_Number_%d.png", Typed[k] - '0'),
                               {0.5f * Panel->getContentSize().width + 100.0f * (float(k) - 1), 305});
        d->setScale(0.8f);
    }
}

// Gives the key's index, kKeyCount for the close button or -1 for no key; press relies on the same
// numbering.
int ParentalGate::keyAt(Vec2 world) const {
    if (hits(Close_Btn, world)) return kKeyCount;
    for (int k = 0; k < kKeyCount; ++k)
        if (hits(Key[k], world)) return k;
    return -1;
}

void ParentalGate::onTouchesBegan(const std::vector<Touch*>& touches) {
    for (Touch* t : touches) fingers_.push_back(t->getId());
    // A second finger on the glass spoils the press under way: a palm presses nothing.
    if (fingers_.size() != 1 || touches.size() != 1) {
        // Lifting one of two fingers does not arm the other. A new press needs a touch that lands
        // alone, with no other finger down.
        armedFinger_ = -1;
        return;
    }
    // While the panel is still growing its keys are moving, so a touch then arms nothing.
    if (done_ || Panel->getNumberOfRunningActions() > 0) return;
    armedKey_ = keyAt(touches.front()->getLocation());
    armedFinger_ = armedKey_ < 0 ? -1 : touches.front()->getId();
    armedAt_ = Engine::getInstance().getTotalTime();
}

void ParentalGate::onTouchesEnded(const std::vector<Touch*>& touches) {
    for (Touch* t : touches) {
        fingers_.erase(std::remove(fingers_.begin(), fingers_.end(), t->getId()), fingers_.end());
        if (t->getId() != armedFinger_) continue;
        // Disarmed before anything else, so each landing leads to one press at most.
        armedFinger_ = -1;
        // Decided on release: let go on the key it went down on, after a tap, not a long rest.
        const bool held = Engine::getInstance().getTotalTime() - armedAt_ > kLongestPress;
        if (done_ || held || keyAt(t->getLocation()) != armedKey_) continue;
        press(armedKey_);
    }
}

void ParentalGate::onTouchesCancelled(const std::vector<Touch*>& touches) {
    for (Touch* t : touches) {
        fingers_.erase(std::remove(fingers_.begin(), fingers_.end(), t->getId()), fingers_.end());
        if (t->getId() == armedFinger_) armedFinger_ = -1;
    }
}

void ParentalGate::press(int key) {
    bridge()->playSEffect(kTapSound);
    // Closing refuses the action but does not count as a wrong answer.
    if (key == kKeyCount) {
        finish(false);
        return;
    }
    if (key == kDeleteKey) {
        if (!Typed.empty()) Typed.pop_back();
    } else if (key == kOkKey) {
        // An incomplete or empty entry counts as wrong too. Either way OK ends this gate, and
        // another try through ask draws a new number.
        if (Typed == std::to_string(Target)) {
            forgetWrongAnswers();
            finish(true);
        } else {
            wrongAnswer();
            finish(false);
        }
        return;
    } else if (int(Typed.size()) < kDigits) {
        // Delete and OK were dealt with above, so key is 0 to 9 here and maps straight to its
        // character. Digits beyond kDigits are ignored.
        Typed.push_back(char('0' + key));
    }
    showTyped();
}

void ParentalGate::wrongAnswer() {
    const int64_t now = wallClockMillis();
    int wrong = bridge()->GetIntUserDefault(kWrongKey) + 1;
    if (wrong < kWrongToLock) {
        bridge()->SetIntUserDefault(kWrongKey, wrong);
        return;
    }
    // Locks in a row grow; once the last one has been over for a long lock's time, start again.
    int locks = bridge()->GetIntUserDefault(kLocksKey);
    // Must read the old lock's end before storeLockedUntil overwrites it below. After a long
    // enough quiet spell the count goes back to 0 and this lock is a first one again; otherwise a
    // count of 1 becomes 2 and the time doubles.
    if (now > lockedUntilMs() + kLongestLockSeconds * 1000) locks = 0;
    locks = std::max(0, locks) + 1;
    const int64_t seconds = lockSeconds(locks);
    // Starts the count afresh, so the full number of tries is there again once the lock is over.
    bridge()->SetIntUserDefault(kWrongKey, 0);
    bridge()->SetIntUserDefault(kLocksKey, locks);
    storeLockedUntil(now + seconds * 1000);
    twig::log("Gate", "%d wrong answers: locked for %d s", kWrongToLock, int(seconds));
}

void ParentalGate::onKeyReleased(int keyCode) {
    if (keyCode == kKeyBack && !done_) finish(false);
}

void ParentalGate::finish(bool passed) {
    // Touches later in the same batch or frame see this and press nothing more.
    done_ = true;
    AudioEngine::getInstance().stopEffect(voiceId_);
    // Moved out to a local because the callback runs after the gate has left the scene; the other
    // one is dropped unused. With g_showing cleared first, the callback may itself ask a new
    // question.
    std::function<void()> next = passed ? std::move(passed_) : std::move(refused_);
    passed_ = refused_ = nullptr;
    g_showing.reset();
    // The node stays alive to the end of the frame; what comes next may replace the scene.
    removeFromParent();
    if (next) next();
}
