// A window's frames advance the game by the real time that passed, clamped so a stall does not
// jump it; fixed-step runs keep exactly 1/60 s a frame.
#include <gtest/gtest.h>

#include <vector>

#include "engine/scene/engine.h"
#include "engine/scene/frame_clock.h"
#include "engine/scene/scene.h"
#include "tests/support/game_driver.h"

using namespace twig;

namespace {

struct ClockCase {
    const char* name;
    std::vector<double> starts;  // seconds at which frames start
    std::vector<float> steps;    // what each advances by
};
void PrintTo(const ClockCase& c, std::ostream* os) { *os << c.name; }

class FrameClockSteps : public ::testing::TestWithParam<ClockCase> {};

TEST_P(FrameClockSteps, EachFrameAdvancesByTheTimeSinceTheOneBefore) {
    FrameClock clock;
    std::vector<float> got;
    for (double t : GetParam().starts) got.push_back(clock.step(t));
    ASSERT_EQ(got.size(), GetParam().steps.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], GetParam().steps[i], 1e-6) << "frame " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FrameClockSteps,
    ::testing::Values(
        // The first frame has nothing to measure from: one planned frame.
        ClockCase{"FirstFrameIsOneSixtieth", {100.0}, {1.0f / 60}},
        ClockCase{"SlowWindowKeepsRealTime", {5.0, 5.04, 5.08, 5.1}, {1.0f / 60, 0.04f, 0.04f, 0.02f}},
        ClockCase{
            "StallIsClamped", {0.0, 0.016, 2.5, 2.516}, {1.0f / 60, 0.016f, FrameClock::kMaxStep, 0.016f}},
        ClockCase{"ClockGoingBackIsNoTime", {3.0, 2.0, 2.01}, {1.0f / 60, 0.0f, 0.01f}}),
    [](const auto& info) { return std::string(info.param.name); });

// The splash-like case of a slow window: a 3 s timer on frames that take 1/30 s fires after
// 3 s of real time (90 frames), not after 180 frames.
TEST(FrameClockEngine, SlowFramesKeepTimersOnRealTime) {
    pw_test::GameDriver g;
    auto& d = Engine::getInstance();
    Scene* scene = Scene::create();
    bool fired = false;
    scene->scheduleOnce([&](float) { fired = true; }, 3.0f, "three_seconds");
    d.replaceScene(scene);
    const double t0 = 1000.0;
    int frame = 0;
    for (; frame < 400 && !fired; ++frame) d.runFrameAt(t0 + frame / 30.0);
    EXPECT_TRUE(fired);
    EXPECT_NEAR(frame, 91, 1) << "frames of 1/30 s until 3 s had passed";

    // Stopped (in the background) for a minute: the first frame back is a short one.
    d.stopFrames();
    d.runFrameAt(t0 + 20);
    d.startFrames();
    const double before = d.getTotalTime();
    d.runFrameAt(t0 + 60);
    EXPECT_NEAR(d.getTotalTime() - before, 1.0 / 60, 1e-6);
    d.runFrameAt(t0 + 60.05);
    EXPECT_NEAR(d.getTotalTime() - before, 1.0 / 60 + 0.05, 1e-5);
}

}  // namespace
