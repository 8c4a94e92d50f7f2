/*
 * Runs timers, per-frame hooks and functions handed over from other threads, all from update():
 * first the handed-over functions, then the hooks by priority, then the timers. While hooks and
 * timers run, updating_ is set; removals then only mark their entries dead and new timers wait in
 * added_, so timers_ keeps its length under the loop. The end of update() sweeps out the dead and
 * takes in the new. Only the queue of handed-over functions is locked; the rest belongs to the
 * thread that calls update().
 */
#include "engine/base/scheduler.h"

#include <algorithm>
#include <mutex>

namespace twig {

struct Scheduler::FnMutex {
    std::mutex m;
};

Scheduler::FnMutex& Scheduler::fnMutex() {
    static FnMutex m;
    return m;
}

void Scheduler::removeMatching(const std::function<bool(const Timer&)>& pred) {
    for (auto& t : timers_)
        if (pred(t)) t.dead = true;
    added_.erase(std::remove_if(added_.begin(), added_.end(), pred), added_.end());
    if (!updating_)
        timers_.erase(std::remove_if(timers_.begin(), timers_.end(), [](const Timer& t) { return t.dead; }),
                      timers_.end());
}

void Scheduler::schedule(Callback cb, void* target, float interval, unsigned repeat, float delay, bool paused,
                         const std::string& key) {
    // One target holds at most one timer per key, so scheduling it again replaces the old one and
    // starts its count afresh.
    unschedule(key, target);
    Timer t;
    t.cb = std::move(cb);
    t.target = target;
    t.key = key;
    t.interval = interval;
    t.delay = delay;
    t.repeat = repeat;
    t.useDelay = delay > 0;
    t.serial = ++serial_;
    // The pause belongs to the target, so it holds all its timers; passing false does not lift an
    // earlier pause.
    if (paused) pauseTarget(target);
    if (updating_)
        added_.push_back(std::move(t));
    else
        timers_.push_back(std::move(t));
}

void Scheduler::unschedule(const std::string& key, void* target) {
    removeMatching([&](const Timer& t) { return t.target == target && t.key == key; });
}

void Scheduler::unscheduleAllForTarget(void* target) {
    removeMatching([&](const Timer& t) { return t.target == target; });
    paused_.erase(target);
}

void Scheduler::unscheduleAll() {
    removeMatching([](const Timer&) { return true; });
    paused_.clear();
}

bool Scheduler::isScheduled(const std::string& key, void* target) const {
    for (auto& t : timers_)
        if (!t.dead && t.target == target && t.key == key) return true;
    for (auto& t : added_)
        if (t.target == target && t.key == key) return true;
    return false;
}

void Scheduler::pauseTarget(void* target) { paused_.insert(target); }

void Scheduler::resumeTarget(void* target) { paused_.erase(target); }

bool Scheduler::isTargetPaused(void* target) const { return paused_.count(target) != 0; }

void Scheduler::addUpdateHook(void* owner, int priority, std::function<void(float)> fn) {
    removeUpdateHook(owner);
    Hook h{owner, priority, std::move(fn)};
    // upper_bound puts a hook behind those of equal priority: 0 added to {0, 1} lands between
    // them.
    auto it = std::upper_bound(hooks_.begin(), hooks_.end(), priority,
                               [](int p, const Hook& x) { return p < x.priority; });
    hooks_.insert(it, std::move(h));
}

void Scheduler::removeUpdateHook(void* owner) {
    for (auto& h : hooks_)
        if (h.owner == owner) h.dead = true;
    if (!updating_)
        hooks_.erase(std::remove_if(hooks_.begin(), hooks_.end(), [](const Hook& h) { return h.dead; }),
                     hooks_.end());
}

void Scheduler::runOnGameThread(std::function<void()> fn) {
    std::lock_guard<std::mutex> lock(fnMutex().m);
    pendingFns_.push_back(std::move(fn));
}

void Scheduler::update(float dt) {
    std::vector<std::function<void()>> fns;
    {
        std::lock_guard<std::mutex> lock(fnMutex().m);
        // Swapped out and run without the lock, so a function may hand over another; that one
        // waits for the next update().
        fns.swap(pendingFns_);
    }
    for (auto& fn : fns) fn();

    updating_ = true;
    for (size_t i = 0; i < hooks_.size(); ++i) {
        if (hooks_[i].dead) continue;
        auto fn = hooks_[i].fn;  // a hook may remove itself
        fn(dt);
    }

    // Index loop: callbacks may schedule (goes to added_) or unschedule (marks dead).
    for (size_t i = 0; i < timers_.size(); ++i) {
        Timer* t = &timers_[i];
        if (t->dead || isTargetPaused(t->target)) continue;
        t->elapsed += dt;
        bool fire = false;
        double passed = 0;
        if (t->useDelay) {
            if (t->elapsed >= t->delay) {
                fire = true;
                passed = t->elapsed;
                // The overshoot counts toward the first interval: with a delay of 0.5 and steps of
                // 0.4, it fires at 0.8 and carries 0.3 over.
                t->elapsed -= t->delay;
                t->useDelay = false;
            }
        } else if (t->elapsed >= t->interval) {
            fire = true;
            passed = t->elapsed;
            t->elapsed = 0;
        }
        if (!fire) continue;
        // repeat counts the calls after the first: 0 gives one call, 2 gives three.
        bool last = t->repeat != kRepeatForever && t->timesExecuted >= t->repeat;
        ++t->timesExecuted;
        Callback cb = t->cb;
        // Marked before the call, so isScheduled() already says no inside the last callback.
        if (last) t->dead = true;
        cb(float(passed));
    }
    updating_ = false;

    timers_.erase(std::remove_if(timers_.begin(), timers_.end(), [](const Timer& t) { return t.dead; }),
                  timers_.end());
    // Timers made during this update start counting time in the next one.
    for (auto& t : added_) timers_.push_back(std::move(t));
    added_.clear();
    hooks_.erase(std::remove_if(hooks_.begin(), hooks_.end(), [](const Hook& h) { return h.dead; }),
                 hooks_.end());
}

}  // namespace twig
