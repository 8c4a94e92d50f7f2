// Turns the times at which frames start into the step each frame advances the game by. A window
// whose frames take longer than planned still plays in real time; a stall (a debugger, a slow
// load, the machine busy) advances by at most kMaxStep, so the game never jumps.
#pragma once
#include <algorithm>

namespace twig {

class FrameClock {
public:
    static constexpr float kMaxStep = 0.1f;

    // The step for a frame starting at `seconds` (any monotonic origin). The first frame, with
    // no frame before it to measure from, advances by firstStep.
    float step(double seconds, float firstStep = 1.0f / 60) {
        double dt = started_ ? seconds - last_ : firstStep;
        started_ = true;
        last_ = seconds;
        // A clock that goes back (it should not) must not run the game backwards.
        return float(std::clamp(dt, 0.0, double(kMaxStep)));
    }
    void reset() { started_ = false; }

private:
    double last_ = 0;
    bool started_ = false;
};

}  // namespace twig
