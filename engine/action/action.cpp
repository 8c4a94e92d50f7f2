/*
 * Changes nodes over time, and chains such changes without losing time between them.
 * startWithTarget readies an action, then step feeds it seconds: an interval action turns them
 * into a fraction for update, an instant one runs execute once. step returns the seconds it did
 * not use, which Sequence, Repeat and Forever feed to whatever they start next. stop clears
 * target_, and the containers test that after each inner step to notice that a callback has ended
 * them.
 */
#include "engine/action/action.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/node.h"
#include "engine/scene/progress_bar.h"

namespace twig {
namespace {
// Exactly b at the end; an easing may take t past 1 on the way (overshoot).
float lerp(float a, float b, float t) { return t == 1 ? b : a + (b - a) * t; }

// The action constructors are protected, so the object allocated is a local subclass whose public
// constructor forwards the arguments.
template <class T, class... Args>
T* make(Args&&... args) {
    struct Made : T {
        explicit Made(Args&&... a) : T(std::forward<Args>(a)...) {}
    };
    T* a = new Made(std::forward<Args>(args)...);
    return a;
}
}  // namespace

void Action::startWithTarget(Node* target) {
    target_ = target;
    original_ = target;
    done_ = false;
}

void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0;
}

// With duration 0.5, 0.4 already elapsed and dt 0.2, elapsed_ becomes 0.6: update gets exactly 1
// and about 0.1 is returned. A zero duration finishes on the first step, so the division below is
// not reached with it.
double ActionInterval::step(double dt) {
    if (done_) return dt;
    elapsed_ += dt;
    if (elapsed_ >= duration_) {
        done_ = true;
        update(1.0f);
        return elapsed_ - duration_;
    }
    update(float(elapsed_ / duration_));
    return 0;
}

// Takes no time, so the whole dt is passed on. done_ is set before execute, so a step made from
// inside the callback does not run it twice.
double ActionInstant::step(double dt) {
    if (done_) return dt;
    done_ = true;
    execute();
    return dt;
}

Wait* Wait::create(float d) { return make<Wait>(d); }

MoveTo* MoveTo::create(float d, Vec2 to) { return make<MoveTo>(d, to); }
// The start point is read when the action starts, not when it is created, so a move inside a
// Sequence begins where the previous action left the node.
void MoveTo::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    from_ = t->getPosition();
}
void MoveTo::update(float t) {
    if (target_) target_->setPosition(Vec2(lerp(from_.x, to_.x, t), lerp(from_.y, to_.y, t)));
}

MoveBy* MoveBy::create(float d, Vec2 delta) { return make<MoveBy>(d, delta); }
// Every start reads the position anew, so rounds add up: a delta of (10, 0) repeated three times
// moves the node by 30.
void MoveBy::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    from_ = t->getPosition();
}
void MoveBy::update(float t) {
    if (target_) target_->setPosition(from_ + delta_ * std::min(t, 1.0f));
}

ScaleTo* ScaleTo::create(float d, float sx, float sy) { return make<ScaleTo>(d, sx, sy); }
void ScaleTo::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    fromX_ = t->getScaleX();
    fromY_ = t->getScaleY();
}
void ScaleTo::update(float t) {
    if (!target_) return;
    target_->setScaleX(lerp(fromX_, toX_, t));
    target_->setScaleY(lerp(fromY_, toY_, t));
}

RotateTo* RotateTo::create(float d, float deg) { return make<RotateTo>(d, deg); }
void RotateTo::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    from_ = t->getRotation();
}
void RotateTo::update(float t) {
    if (target_) target_->setRotation(lerp(from_, to_, t));
}

FadeTo* FadeTo::create(float d, uint8_t o) { return make<FadeTo>(d, o); }
// The starting opacity is the node's own, not 0: a node at 100 fades from 100 to 255.
FadeIn* FadeIn::create(float d) { return make<FadeIn>(d, uint8_t(255)); }
FadeOut* FadeOut::create(float d) { return make<FadeOut>(d, uint8_t(0)); }
void FadeTo::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    from_ = t->getOpacity();
}
void FadeTo::update(float t) {
    // Rounded, since a plain conversion would cut the fraction off: halfway from 255 to 0 is
    // 127.5, which gives 128.
    if (target_) target_->setOpacity(uint8_t(std::lround(lerp(float(from_), float(to_), t))));
}

ProgressFromTo* ProgressFromTo::create(float d, float from, float to) {
    return make<ProgressFromTo>(d, from, to);
}
void ProgressFromTo::update(float t) {
    // The cast also yields null for a null target_, so a stopped action and a node of another type
    // are both skipped.
    if (auto* p = dynamic_cast<ProgressBar*>(target_)) p->setPercentage(lerp(from_, to_, t));
}

ProgressTo* ProgressTo::create(float d, float to) { return make<ProgressTo>(d, to); }
void ProgressTo::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    if (auto* p = dynamic_cast<ProgressBar*>(t)) from_ = p->getPercentage();
}
void ProgressTo::update(float t) {
    if (auto* p = dynamic_cast<ProgressBar*>(target_)) p->setPercentage(lerp(from_, to_, t));
}

Show* Show::create() { return make<Show>(); }
void Show::execute() {
    if (target_) target_->setVisible(true);
}
Hide* Hide::create() { return make<Hide>(); }
void Hide::execute() {
    if (target_) target_->setVisible(false);
}
Place* Place::create(Vec2 p) { return make<Place>(p); }
void Place::execute() {
    if (target_) target_->setPosition(pos_);
}
RemoveSelf* RemoveSelf::create(bool cleanup) { return make<RemoveSelf>(cleanup); }
void RemoveSelf::execute() {
    if (target_) target_->removeFromParentAndCleanup(cleanup_);
}
Call* Call::create(std::function<void()> fn) { return make<Call>(std::move(fn)); }
void Call::execute() {
    if (fn_) {
        auto fn = fn_;  // the call may stop and free this action
        fn();
    }
}

// Sequence
Sequence* Sequence::create(const std::vector<Action*>& actions) {
    auto* s = make<Sequence>();
    // Null entries are dropped, so current_ can index the list without checks. Each kept action
    // holds one reference, given back in the destructor.
    for (auto* a : actions)
        if (a) s->actions_.push_back(retained(a));
    return s;
}
Sequence::~Sequence() {
    for (auto* a : actions_) a->release();
}
// Only the first action starts here. The others start when their turn comes and so read the node's
// state at that moment.
void Sequence::startWithTarget(Node* t) {
    Action::startWithTarget(t);
    current_ = 0;
    if (actions_.empty())
        done_ = true;
    else
        actions_[0]->startWithTarget(t);
}
double Sequence::step(double dt) {
    if (done_ || actions_.empty()) {
        done_ = true;
        return dt;
    }
    Node* target = target_;
    // One step can finish several actions. If a wait has 0.1 left and dt is 0.3, the next action
    // starts at once and is stepped with 0.2.
    while (true) {
        Action* a = actions_[current_];
        double left = a->step(dt);
        // Must come before the sequence moves on; otherwise the next action would start on a node
        // the sequence was just stopped on.
        if (!target_) return 0;  // stopped from inside a callback
        if (!a->isDone()) return 0;
        if (++current_ >= actions_.size()) {
            done_ = true;
            return left;
        }
        actions_[current_]->startWithTarget(target);
        dt = left;
    }
}
void Sequence::stop() {
    // Only the current action is running. After the last one current_ equals the size, hence the
    // bound check.
    if (current_ < actions_.size()) actions_[current_]->stop();
    Action::stop();
}
double Sequence::getDuration() const {
    double d = 0;
    for (auto* a : actions_) d += a->getDuration();
    return d;
}

// Together
Together* Together::create(const std::vector<Action*>& actions) {
    auto* s = make<Together>();
    for (auto* a : actions)
        if (a) s->actions_.push_back(retained(a));
    return s;
}
Together::~Together() {
    for (auto* a : actions_) a->release();
}
void Together::startWithTarget(Node* t) {
    Action::startWithTarget(t);
    elapsed_ = 0;
    for (auto* a : actions_) a->startWithTarget(t);
    done_ = actions_.empty();
}
// Every unfinished action gets the same dt, and what it returns is ignored; the time left over
// comes from the group's own clock. With durations 0.2 and 0.5 and a first dt of 0.6, it is 0.6 -
// 0.5 = 0.1.
double Together::step(double dt) {
    if (done_) return dt;
    elapsed_ += dt;
    bool all = true;
    for (auto* a : actions_) {
        if (!a->isDone()) a->step(dt);
        if (!target_) return 0;
        all = all && a->isDone();
    }
    if (!all) return 0;
    done_ = true;
    return std::max(0.0, elapsed_ - getDuration());
}
void Together::stop() {
    for (auto* a : actions_) a->stop();
    Action::stop();
}
double Together::getDuration() const {
    double d = 0;
    for (auto* a : actions_) d = std::max(d, a->getDuration());
    return d;
}

// Repeat
Repeat* Repeat::create(Action* inner, unsigned times) {
    auto* r = make<Repeat>();
    r->inner_ = retained(inner);
    r->times_ = times;
    return r;
}
Repeat::~Repeat() { safeRelease(inner_); }
void Repeat::startWithTarget(Node* t) {
    Action::startWithTarget(t);
    total_ = 0;
    // Zero rounds count as finished at the start, and the inner action is never started.
    done_ = times_ == 0;
    if (!done_) inner_->startWithTarget(t);
}
double Repeat::step(double dt) {
    if (done_) return dt;
    Node* target = target_;
    // Several rounds fit into one step: with an inner duration of 0.3, three rounds and dt 0.7,
    // two rounds finish and the third starts with about 0.1.
    while (true) {
        double left = inner_->step(dt);
        if (!target_) return 0;
        if (!inner_->isDone()) return 0;
        if (++total_ >= times_) {
            done_ = true;
            return left;
        }
        inner_->startWithTarget(target);
        // A round that takes no time runs once a frame, not all at once.
        if (inner_->getDuration() <= 0) return 0;
        dt = left;
    }
}
void Repeat::stop() {
    inner_->stop();
    Action::stop();
}

// Forever
Forever* Forever::create(Action* inner) {
    auto* r = make<Forever>();
    r->inner_ = retained(inner);
    return r;
}
Forever::~Forever() { safeRelease(inner_); }
void Forever::startWithTarget(Node* t) {
    Action::startWithTarget(t);
    inner_->startWithTarget(t);
}
// Has no end of its own, so a Sequence holding it never gets past it; only stop ends it.
double Forever::step(double dt) {
    Node* target = target_;
    while (true) {
        double left = inner_->step(dt);
        if (!target_) return 0;
        if (!inner_->isDone()) return 0;
        inner_->startWithTarget(target);
        // A round without duration hands back all of its time, so without this return the loop
        // would never end.
        if (inner_->getDuration() <= 0) return 0;
        dt = left;
    }
}
void Forever::stop() {
    inner_->stop();
    Action::stop();
}

// Easing
float easeBackInOut(float t) {
    const float overshoot = 1.70158f * 1.525f;
    t *= 2;
    // Two cubic halves meet at 0.5. An input of 0.25 gives about -0.1 and 0.75 about 1.1, so the
    // result leaves the range 0 to 1 on both sides.
    if (t < 1) return (t * t * ((overshoot + 1) * t - overshoot)) / 2;
    t -= 2;
    return (t * t * ((overshoot + 1) * t + overshoot)) / 2 + 1;
}

// inner must not be null: the constructor reads its duration, so that both cover the same time.
// The reference taken here is released by the destructor.
EaseBackInOut* EaseBackInOut::create(ActionInterval* inner) {
    auto* e = make<EaseBackInOut>(inner);
    inner->retain();
    return e;
}
EaseBackInOut::~EaseBackInOut() { safeRelease(inner_); }
void EaseBackInOut::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    // The inner action is started so that it records its starting values, but its step is never
    // called; this action keeps the time and drives inner's update directly.
    inner_->startWithTarget(t);
}
// At the end exactly 1 is passed on, so rounding in the curve cannot keep the inner action from
// its exact end value.
void EaseBackInOut::update(float t) { inner_->update(t >= 1 ? 1.0f : easeBackInOut(t)); }
void EaseBackInOut::stop() {
    inner_->stop();
    ActionInterval::stop();
}

}  // namespace twig
