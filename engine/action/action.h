// Actions change a node over time. Time starts counting at the first frame update after the action
// was run; on its last step an action sets its exact end value, and any time left over passes on to
// the next action of a sequence or repeat, so chained timings land on the frames they should.
#pragma once
#include <functional>
#include <vector>

#include "engine/base/ref.h"
#include "engine/base/types.h"

namespace twig {

class Node;

class Action : public Ref {
public:
    // Called when the action starts on a node (again, for each round of a repeat).
    virtual void startWithTarget(Node* target);
    // Advances by dt seconds; returns the time left over once the action has finished.
    virtual double step(double dt) = 0;
    virtual bool isDone() const { return done_; }
    virtual void stop() { target_ = nullptr; }
    virtual double getDuration() const { return 0; }
    Node* getTarget() const { return target_; }
    Node* getOriginalTarget() const { return original_; }
    void setTag(int t) { tag_ = t; }
    int getTag() const { return tag_; }

protected:
    Action() = default;
    Node* target_ = nullptr;
    Node* original_ = nullptr;
    bool done_ = false;
    int tag_ = -1;
};

// An action with a duration; subclasses implement update(t) for t in [0, 1].
class ActionInterval : public Action {
public:
    void startWithTarget(Node* target) override;
    double step(double dt) override;
    double getDuration() const override { return duration_; }
    double getElapsed() const { return elapsed_; }
    virtual void update(float t) = 0;

protected:
    explicit ActionInterval(float d) : duration_(d) {}
    double duration_;
    double elapsed_ = 0;
};

// Happens at once, on its first step.
class ActionInstant : public Action {
public:
    double step(double dt) override;
    virtual void execute() = 0;
};

class Wait : public ActionInterval {
public:
    static Wait* create(float d);
    void update(float) override {}

protected:
    using ActionInterval::ActionInterval;
};

class MoveTo : public ActionInterval {
public:
    static MoveTo* create(float d, Vec2 to);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    MoveTo(float d, Vec2 to) : ActionInterval(d), to_(to) {}
    Vec2 from_, to_;
};

class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float d, Vec2 delta);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    MoveBy(float d, Vec2 delta) : ActionInterval(d), delta_(delta) {}
    Vec2 from_, delta_;
};

// Absolute: ends at the given scale whatever the node's scale was.
class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float d, float s) { return create(d, s, s); }
    static ScaleTo* create(float d, float sx, float sy);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    ScaleTo(float d, float sx, float sy) : ActionInterval(d), toX_(sx), toY_(sy) {}
    float fromX_ = 1, fromY_ = 1, toX_, toY_;
};

class RotateTo : public ActionInterval {
public:
    static RotateTo* create(float d, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    RotateTo(float d, float deg) : ActionInterval(d), to_(deg) {}
    float from_ = 0, to_;
};

class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float d, uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    FadeTo(float d, uint8_t o) : ActionInterval(d), to_(o) {}
    uint8_t from_ = 255, to_;
};

class FadeIn : public FadeTo {
public:
    static FadeIn* create(float d);

protected:
    using FadeTo::FadeTo;
};

class FadeOut : public FadeTo {
public:
    static FadeOut* create(float d);

protected:
    using FadeTo::FadeTo;
};

// Progress of a ProgressBar from one percentage to another.
class ProgressFromTo : public ActionInterval {
public:
    static ProgressFromTo* create(float d, float from, float to);
    void update(float t) override;

protected:
    ProgressFromTo(float d, float from, float to) : ActionInterval(d), from_(from), to_(to) {}
    float from_, to_;
};

class ProgressTo : public ActionInterval {
public:
    static ProgressTo* create(float d, float to);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    ProgressTo(float d, float to) : ActionInterval(d), to_(to) {}
    float from_ = 0, to_;
};

class Show : public ActionInstant {
public:
    static Show* create();
    void execute() override;
};

class Hide : public ActionInstant {
public:
    static Hide* create();
    void execute() override;
};

class Place : public ActionInstant {
public:
    static Place* create(Vec2 p);
    void execute() override;

protected:
    explicit Place(Vec2 p) : pos_(p) {}
    Vec2 pos_;
};

class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create(bool cleanup = true);
    void execute() override;

protected:
    explicit RemoveSelf(bool c) : cleanup_(c) {}
    bool cleanup_;
};

class Call : public ActionInstant {
public:
    static Call* create(std::function<void()> fn);
    void execute() override;

protected:
    explicit Call(std::function<void()> fn) : fn_(std::move(fn)) {}
    std::function<void()> fn_;
};

class Sequence : public Action {
public:
    static Sequence* create(const std::vector<Action*>& actions);
    template <class... A>
    static Sequence* create(A*... actions) {
        return create(std::vector<Action*>{actions...});
    }
    void startWithTarget(Node* target) override;
    double step(double dt) override;
    void stop() override;
    double getDuration() const override;

protected:
    Sequence() = default;
    ~Sequence() override;
    std::vector<Action*> actions_;
    size_t current_ = 0;
};

// Runs its actions together; finishes with the longest.
class Together : public Action {
public:
    static Together* create(const std::vector<Action*>& actions);
    template <class... A>
    static Together* create(A*... actions) {
        return create(std::vector<Action*>{actions...});
    }
    void startWithTarget(Node* target) override;
    double step(double dt) override;
    void stop() override;
    double getDuration() const override;

protected:
    Together() = default;
    ~Together() override;
    std::vector<Action*> actions_;
    double elapsed_ = 0;
};

// Runs the inner action `times` times in a row.
class Repeat : public Action {
public:
    static Repeat* create(Action* inner, unsigned times);
    void startWithTarget(Node* target) override;
    double step(double dt) override;
    void stop() override;
    double getDuration() const override { return inner_->getDuration() * times_; }

protected:
    Repeat() = default;
    ~Repeat() override;
    Action* inner_ = nullptr;
    unsigned times_ = 1, total_ = 0;
};

class Forever : public Action {
public:
    static Forever* create(Action* inner);
    void startWithTarget(Node* target) override;
    double step(double dt) override;
    bool isDone() const override { return false; }
    void stop() override;

protected:
    Forever() = default;
    ~Forever() override;
    Action* inner_ = nullptr;
};

// Eases the time of an interval action: back in-out overshoots a little at both ends.
class EaseBackInOut : public ActionInterval {
public:
    static EaseBackInOut* create(ActionInterval* inner);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;

protected:
    EaseBackInOut(ActionInterval* inner) : ActionInterval(float(inner->getDuration())), inner_(inner) {}
    ~EaseBackInOut() override;
    ActionInterval* inner_;
};

float easeBackInOut(float t);

}  // namespace twig
