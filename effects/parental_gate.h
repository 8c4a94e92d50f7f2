// The grown-ups' gate in front of everything that leaves the game (store links, mail, the share
// sheet): a sum of two numbers with three answers to tap, over the running scene. A small child
// cannot pass it alone; a spoken line tells them to fetch a grown-up.
//
// ParentalGate::ask(passed, refused) shows it; only the right answer runs `passed`. A wrong
// answer, the close button and the back key end it and run `refused`, as if the link had been
// refused. Three wrong answers in a row lock it for a minute. With the gate switched off (the
// build setting PW_PARENTAL_GATE, or setEnabled), `passed` runs at once.
#pragma once
#include <functional>

#include "engine/base/ref_ptr.h"
#include "engine/scene/node_factory.h"
#include "engine/scene/scene.h"

namespace twig {
class TouchListener;
class Sprite;
class Touch;
}  // namespace twig

class ParentalGate : public twig::Layer {
public:
    static constexpr int kZ = 50000;  // above every popup of every scene
    static constexpr double kLockSeconds = 60;
    static constexpr int kWrongToLock = 3;

    static void ask(std::function<void()> passed, std::function<void()> refused = {});
    // The gate now on the screen, or nullptr.
    static ParentalGate* showing();
    static bool isEnabled();
    static void setEnabled(bool on);
    // Forget wrong answers and any lock (a new launch).
    static void reset();

    // What the gate shows: the sum, the answers in button order, which one is right.
    int First = 0, Second = 0;
    int Answers[3] = {};
    int Right_Answer = 0;  // index into Answers
    bool Locked = false;   // too many wrong answers: only the close button
    twig::Sprite* Panel = nullptr;
    twig::Sprite* Answer_Btn[3] = {};
    twig::Sprite* Close_Btn = nullptr;

private:
    friend class twig::NodeFactory;
    ParentalGate() = default;
    void init();
    void buildSum();
    void buildLocked();
    void onTouchBegan(twig::Touch* touch);
    void onKeyReleased(int keyCode);
    // Ends the gate; the outcome's call runs after it has left the scene.
    void finish(bool passed);

    std::function<void()> passed_, refused_;
    unsigned voiceId_ = 0;
    bool done_ = false;
};
