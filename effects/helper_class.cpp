#include "effects/helper_class.h"

#include "app/base/comman_bridge.h"
#include "app/base/layout.h"
#include "engine/action/action.h"
#include "engine/particles/particle_system.h"
#include "engine/scene/sprite.h"

using namespace twig;

namespace {
// Above everything a scene puts into its effects layer.
constexpr int kHintZ = 1000000;
// "In effect forever", but a finite repeat, as the fading hint has always been.
constexpr unsigned kBlinkRepeats = 4294967295u;

const char* const kHandFile = "hand_indigation.png";
const char* const kHintSparkleFile = "particle_hint.png";
const char* const kSparkleBurst = "Tool_Complated_1.plist";
const char* const kCompleteBurst = "Complete_Particle.plist";
const char* const kSparkleSound = "particle_sparkle.mp3";
const char* const kCheerSound = "cheer.mp3";
const char* const kTapSound = "tap button.mp3";

// Timer keys: one pending reset per slot, so a newer burst cancels the older one.
const char* const kResetParti = "reset_parti";
const char* const kResetPartiTwo = "reset_partitwo";
const char* const kResetPartiFull = "reset_parti_full";
}  // namespace

helper_class* helper_class::create() { return NodeFactory::create<helper_class>(); }

// Button feedback

void helper_class::Tap_sound() { CommanBridge::getInstance()->playSEffect(kTapSound); }

void helper_class::Scale_in_out_once(Node* node) {
    if (!node) return;
    node->stopAllActions();
    node->runAction(Sequence::create(ScaleTo::create(0.15f, 0.93f), ScaleTo::create(0.15f, 1.0f)));
}

void helper_class::Scale_in_out(Node* node) {
    if (!node) return;
    node->stopAllActions();
    node->runAction(
        Forever::create(Sequence::create(ScaleTo::create(0.4f, 0.9f), ScaleTo::create(0.4f, 1.0f))));
}

void helper_class::Scale_in_out_2(Node* node, float s) {
    if (!node) return;
    node->stopAllActions();
    node->runAction(
        Forever::create(Sequence::create(ScaleTo::create(0.4f, s - 0.1f), ScaleTo::create(0.4f, s))));
}

void helper_class::Scale_in_out_2_once(Node* node, float s) {
    if (!node) return;
    node->stopAllActions();
    node->runAction(Sequence::create(ScaleTo::create(0.4f, s - 0.1f), ScaleTo::create(0.4f, s)));
}

// Hint hand

std::vector<std::string> helper_class::hintPictures() { return {kHandFile, kHintSparkleFile}; }

std::vector<std::string> helper_class::burstPictures() {
    return {"Particle_Sparkle.png", "Particle_Confetti.png"};
}

void helper_class::Hint_main() {
    if (hint_hand) return;  // the sprites are made once per effects layer
    hint_hand = Sprite::create(kHandFile);
    hint_sparkle = Sprite::create(kHintSparkleFile);
    hint_hand_2 = Sprite::create(kHandFile);
    // With this anchor the position given to the fading hint is the fingertip.
    hint_hand_2->setAnchorPoint(Vec2(0.1f, 0.9f));
    hint_hand_2->setOpacity(0);
    for (Sprite* s : {hint_hand, hint_sparkle, hint_hand_2}) {
        s->setVisible(false);
        addChild(s, kHintZ);
    }
}

void helper_class::hide_hint() {
    for (Sprite* s : {hint_hand, hint_sparkle, hint_hand_2}) {
        if (!s) continue;
        s->stopAllActions();
        s->setVisible(false);
    }
    // So the next fading hint starts from invisible again.
    if (hint_hand_2) hint_hand_2->setOpacity(0);
}

void helper_class::show_hint() {
    if (hint_hand) hint_hand->setVisible(true);
}

void helper_class::start_hint() {}

void helper_class::one_way_hint(float t, float x1, float y1, float x2, float y2, float delay, float angle) {
    if (!hint_hand) return;
    hint_hand->setRotation(angle);
    hint_hand->stopAllActions();
    hint_hand->setPosition(x1, y1);
    hint_hand->setVisible(false);
    hint_hand->runAction(
        Forever::create(Sequence::create(MoveTo::create(t, Vec2(x2, y2)), MoveTo::create(t, Vec2(x1, y1)))));
    hint_hand->runAction(Sequence::create(Wait::create(delay), Show::create()));
}

void helper_class::drag_hint_once(float t, Vec2 from, Vec2 to) {
    if (!hint_hand_2) return;
    hint_hand_2->stopAllActions();
    hint_hand_2->setRotation(0);
    hint_hand_2->setPosition(from);
    hint_hand_2->setOpacity(0);
    hint_hand_2->setVisible(true);
    hint_hand_2->runAction(Sequence::create(FadeIn::create(0.25f), Wait::create(0.15f), MoveTo::create(t, to),
                                            Wait::create(0.15f), FadeOut::create(0.25f), Hide::create()));
}

void helper_class::one_way_hint_2(float t, float x1, float y1, float x2, float y2, float delay, float angle) {
    if (!hint_hand) return;
    hint_hand->setRotation(angle);
    hint_hand->stopAllActions();
    hint_hand->setPosition(x1, y1);
    hint_hand->setVisible(false);
    // Slides to the target, then jumps back to the start.
    hint_hand->runAction(
        Forever::create(Sequence::create(MoveTo::create(t, Vec2(x2, y2)), MoveTo::create(0, Vec2(x1, y1)))));
    hint_hand->runAction(Sequence::create(Wait::create(delay), Show::create()));
}

namespace {
// Placed and hidden first, shown only by the delayed step: a hint never flashes at its old place.
void blinkAt(Sprite* s, float delay, float x, float y) {
    if (!s) return;
    s->stopAllActions();
    s->setVisible(false);
    s->setPosition(x * layout::fx(), y * layout::fy());
    s->runAction(Forever::create(Sequence::create(ScaleTo::create(0.2f, 0.9f), ScaleTo::create(0.2f, 1.0f))));
    s->runAction(Sequence::create(Wait::create(delay), Show::create()));
}
}  // namespace

void helper_class::blink_hint_Hand(float delay, float x, float y) { blinkAt(hint_hand, delay, x, y); }

void helper_class::blink_hint(float delay, float x, float y) { blinkAt(hint_sparkle, delay, x, y); }

void helper_class::blink_hint_2(float delay, float x, float y) {
    if (!hint_hand_2) return;
    hint_hand_2->stopAllActions();
    hint_hand_2->setVisible(false);
    hint_hand_2->setPosition(x * layout::fx(), y * layout::fy());
    hint_hand_2->runAction(Sequence::create(
        Wait::create(delay), Show::create(),
        Repeat::create(Sequence::create(FadeIn::create(0.75f), FadeOut::create(0.75f)), kBlinkRepeats)));
}

// Particle bursts: made and stopped now, so nothing shows until the reset fires; the reset plays
// the sound and restarts the system, so sound and burst begin together.

twig::ParticleSystem* helper_class::prepareBurst(const char* file, Vec2 position, float scaleX, float scaleY,
                                                 float delay, const char* resetKey,
                                                 void (helper_class::*reset)()) {
    ParticleSystem* system = ParticleSystem::create(file);
    addChild(system, 0);
    system->setPosition(position);
    system->setScaleX(scaleX);
    system->setScaleY(scaleY);
    system->stopSystem();
    // A newer burst of the same kind replaces a pending one; the older system stays stopped.
    unschedule(resetKey);
    scheduleOnce([this, reset](float) { (this->*reset)(); }, delay, resetKey);
    return system;
}

void helper_class::parti_main(Vec2 position, float delay) {
    float s = layout::uniformScale();
    parti = prepareBurst(kSparkleBurst, position, s, s, delay, kResetParti, &helper_class::reset_parti);
}

void helper_class::reset_parti() {
    CommanBridge::getInstance()->playSEffect(kSparkleSound);
    if (parti) parti->resetSystem();
}

void helper_class::parti_main_two(Vec2 position, float delay) {
    float s = layout::uniformScale();
    partitwo =
        prepareBurst(kSparkleBurst, position, s, s, delay, kResetPartiTwo, &helper_class::reset_partitwo);
}

void helper_class::reset_partitwo() {
    CommanBridge::getInstance()->playSEffect(kSparkleSound);
    if (partitwo) partitwo->resetSystem();
}

void helper_class::parti_full_main(float delay) {
    // Above the top edge of the frame, in the middle of its width.
    parti_full = prepareBurst(kCompleteBurst, layout::designPoint(568, 900), layout::fx(), layout::fy(),
                              delay, kResetPartiFull, &helper_class::reset_parti_full);
}

void helper_class::reset_parti_full() {
    CommanBridge::getInstance()->playSEffect(kCheerSound);
    if (parti_full) parti_full->resetSystem();
}
