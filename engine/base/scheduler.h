// Timed calls keyed by (target, name). The callback receives the time elapsed since its last call
// (for a one-shot: since it was scheduled). Targets are plain pointers; a node unschedules its
// own calls when it is cleaned up, and calls of a paused target wait.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

namespace twig {

class Scheduler {
public:
    using Callback = std::function<void(float)>;
    static constexpr unsigned kRepeatForever = 0xfffffffe;

    // interval 0 calls every frame; repeat is the number of calls after the first
    // (0: once; kRepeatForever: until cancelled); delay is the wait before the first call.
    // Scheduling an existing key again replaces it.
    void schedule(Callback cb, void* target, float interval, unsigned repeat, float delay, bool paused,
                  const std::string& key);
    void scheduleOnce(Callback cb, void* target, float delay, const std::string& key) {
        schedule(std::move(cb), target, 0, 0, delay, false, key);
    }
    void unschedule(const std::string& key, void* target);
    void unscheduleAllForTarget(void* target);
    void unscheduleAll();
    bool isScheduled(const std::string& key, void* target) const;
    void pauseTarget(void* target);
    void resumeTarget(void* target);
    bool isTargetPaused(void* target) const;

    // Called every frame with dt. Timers added or removed during the update take effect safely.
    void update(float dt);

    // Functions queued from any thread, run on the game thread at the start of the next update.
    void runOnGameThread(std::function<void()> fn);

    // Update hooks run every frame in priority order before timers (the action manager is one).
    void addUpdateHook(void* owner, int priority, std::function<void(float)> fn);
    void removeUpdateHook(void* owner);

private:
    struct Timer {
        Callback cb;
        void* target;
        std::string key;
        double interval, delay;
        unsigned repeat, timesExecuted = 0;
        double elapsed = 0;  // virtual time is summed in double so timings land on exact frames
        bool useDelay;
        bool dead = false;
        uint64_t serial;
    };
    struct Hook {
        void* owner;
        int priority;
        std::function<void(float)> fn;
        bool dead = false;
    };
    std::vector<Timer> timers_;
    std::vector<Timer> added_;
    std::vector<Hook> hooks_;
    std::unordered_set<void*> paused_;
    bool updating_ = false;
    uint64_t serial_ = 0;
    void removeMatching(const std::function<bool(const Timer&)>& pred);
    std::vector<std::function<void()>> pendingFns_;
    struct FnMutex;
    static FnMutex& fnMutex();
};

}  // namespace twig
