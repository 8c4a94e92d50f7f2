// The grown-ups' gate in front of everything that leaves the game (store links, mail, the share
// sheet). It asks for a number written out in words ("Type six hundred and forty-seven"), typed on
// a digit pad and confirmed with OK: a grown-up reads and types it in a few seconds; a child who
// cannot read yet only passes by luck, about one try in a thousand with every key pressed at
// random. A spoken line tells the child to fetch a grown-up.
//
// ParentalGate::ask(passed, refused) shows it; only the right number runs `passed`. A wrong number,
// the close button and the back key end it and run `refused`. Keys count when they are let go on
// the key they went down on, with one finger, not held: a palm, a slide and a leaning hand press
// nothing. Wrong answers are kept in the store across gates and launches; every third one locks the
// gate, each lock twice as long as the one before (one minute, two, four ... at most an hour), and
// a passed gate forgets them. With the gate switched off (the build setting PW_PARENTAL_GATE, or
// setEnabled), `passed` runs at once.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/ref_ptr.h"
#include "engine/scene/node_factory.h"
#include "engine/scene/scene.h"

namespace twig {
class Label;
class Sprite;
class Touch;
}  // namespace twig

class ParentalGate : public twig::Layer {
public:
    static constexpr int kZ = 50000;  // above every popup of every scene
    static constexpr int kWrongToLock = 3;
    static constexpr int64_t kFirstLockSeconds = 60;
    static constexpr int64_t kLongestLockSeconds = 3600;
    static constexpr float kLongestPress = 1.0f;  // a key held longer is a hand resting on it
    static constexpr int kDigits = 3;
    static constexpr int kDeleteKey = 10, kOkKey = 11, kKeyCount = 12;

    static void ask(std::function<void()> passed, std::function<void()> refused = {});
    // The gate now on the screen, or nullptr.
    static ParentalGate* showing();
    static bool isEnabled();
    static void setEnabled(bool on);
    // Forget the gate on the screen (a new launch); what is kept in the store stays.
    static void reset();
    // Forget the wrong answers and any lock kept in the store.
    static void forgetWrongAnswers();
    // The number in words, as the gate writes it: 647 -> "six hundred and forty-seven".
    static std::string inWords(int n);
    // How long a lock lasts after `locks` locks in a row (1 for the first).
    static int64_t lockSeconds(int locks);

    int Target = 0;       // the number to type
    std::string Typed;    // the digits typed so far
    bool Locked = false;  // locked by wrong answers: only the close button
    twig::Sprite* Panel = nullptr;
    twig::Label* Prompt = nullptr;      // "Type ..." or, locked, how long to wait
    twig::Sprite* Key[kKeyCount] = {};  // digits 0-9, delete, OK
    twig::Sprite* Close_Btn = nullptr;

private:
    friend class twig::NodeFactory;
    ParentalGate() = default;
    void init();
    void buildPad();
    void buildLocked(int64_t secondsLeft);
    void showTyped();
    void onTouchesBegan(const std::vector<twig::Touch*>& touches);
    void onTouchesEnded(const std::vector<twig::Touch*>& touches);
    void onTouchesCancelled(const std::vector<twig::Touch*>& touches);
    void press(int key);
    void wrongAnswer();
    void onKeyReleased(int keyCode);
    // Which key (0-11), the close button (kKeyCount) or nothing (-1) lies under a world point.
    int keyAt(twig::Vec2 world) const;
    // Ends the gate; the outcome's call runs after it has left the scene.
    void finish(bool passed);

    std::function<void()> passed_, refused_;
    twig::Node* typedRow_ = nullptr;
    unsigned voiceId_ = 0;
    bool done_ = false;
    // The one finger a press may come from; any other finger on the glass spoils it.
    std::vector<intptr_t> fingers_;
    intptr_t armedFinger_ = -1;
    int armedKey_ = -1;
    double armedAt_ = 0;
};
