// The runtime's timing rules, frame by frame at 60 fps: actions, timers, removal from callbacks,
// scene changes and fades.
#include <gtest/gtest.h>

#include <vector>

#include "engine/action/action.h"
#include "engine/event/event_dispatcher.h"
#include "engine/event/touch.h"
#include "engine/scene/engine.h"
#include "engine/scene/sprite.h"
#include "tests/support/game_driver.h"

using namespace twig;
using pw_test::GameDriver;

namespace {

// A fresh empty scene to play with, running.
struct Stage {
    // Has to stay the first member: members are initialised in declaration order, and the two
    // below call into the driver.
    GameDriver g;
    Layer* layer = g.runEmptyScene();
    Scene* scene = g.scene();
    // Frame numbers (counted from 1 after the call) at which pred became true.
    int framesUntil(const std::function<bool()>& pred, int limit = 600) {
        // The step comes before the question, so the smallest answer is 1, even if pred held
        // before the call.
        for (int f = 1; f <= limit; ++f) {
            g.step();
            if (pred()) return f;
        }
        return -1;
    }
};

// Durations add up in whole frames: 30 for the move, 30 + 21 = 51 after the first wait, 51 + 30 =
// 81 after the second. Each mark notes the frame it runs in.
TEST(RuntimeTiming, SequenceStepsLandOnTheirFrames) {
    Stage s;
    Node* n = Node::create();
    s.layer->addChild(n);
    std::vector<std::pair<const char*, uint64_t>> marks;
    auto& d = Engine::getInstance();
    uint64_t start = d.getTotalFrames();
    auto mark = [&](const char* what) {
        return Call::create([&, what] { marks.push_back({what, d.getTotalFrames() - start}); });
    };
    // 0.5 s is 30 frames, 0.35 s is 21, 0.49 s rounds up to 30.
    n->runAction(Sequence::create(MoveTo::create(0.5f, Vec2(100, 0)), mark("moved"), Wait::create(0.35f),
                                  mark("waited"), Wait::create(0.49f), mark("shown"), mark("same frame")));
    s.g.step(120);
    ASSERT_EQ(marks.size(), 4u);
    EXPECT_EQ(marks[0].second, 30u);
    EXPECT_EQ(marks[1].second, 51u);
    EXPECT_EQ(marks[2].second, 81u);
    EXPECT_EQ(marks[3].second, 81u) << "instant actions in a row run in one frame";
    EXPECT_EQ(n->getPosition(), Vec2(100, 0)) << "a move ends exactly on its target";
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

// 0.15 s is 9 frames, so two legs take 18. Starting at 0.75 tells absolute from relative: if the
// values were factors, the node would end at 0.75 * 0.93 * 1.0, about 0.70.
TEST(RuntimeTiming, ScaleToIsAbsoluteAndExact) {
    Stage s;
    Node* n = Node::create();
    s.layer->addChild(n);
    n->setScale(0.75f);
    n->runAction(Sequence::create(ScaleTo::create(0.15f, 0.93f), ScaleTo::create(0.15f, 1.0f)));
    int f = s.framesUntil([&] { return n->getNumberOfRunningActions() == 0; });
    EXPECT_EQ(f, 18);
    EXPECT_EQ(n->getScaleX(), 1.0f);
    EXPECT_EQ(n->getScaleY(), 1.0f);
}

TEST(RuntimeTiming, StoppingAPulseHalfWayLeavesTheNodeWhereItIsAndANewPulseStartsThere) {
    Stage s;
    Node* n = Node::create();
    s.layer->addChild(n);
    n->runAction(Forever::create(Sequence::create(ScaleTo::create(0.4f, 0.9f), ScaleTo::create(0.4f, 1.0f))));
    s.g.step(12);  // 0.2 s: half-way down
    float mid = n->getScale();
    // A leg of 0.4 s is 24 frames; 12 of them cover half of the 0.1 between 1.0 and 0.9.
    EXPECT_NEAR(mid, 0.95f, 0.002f);
    n->stopAllActions();
    s.g.step(5);
    EXPECT_EQ(n->getScale(), mid) << "stopping leaves it where it is";
    n->runAction(Sequence::create(ScaleTo::create(0.15f, 0.93f), ScaleTo::create(0.15f, 1.0f)));
    s.g.step(1);
    // A ninth of the way from 0.95 to 0.93 is about 0.948, just under mid. A pulse that jumped
    // back to 1.0 first would show about 0.992 here and fail.
    EXPECT_LT(n->getScale(), mid) << "the new pulse starts from the current scale";
    s.g.step(17);
    EXPECT_EQ(n->getScale(), 1.0f);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

// 0.5 s is 30 frames, reached here as 10 + 19 + 1, so a is seen still waiting on frame 29 and done
// on frame 30.
TEST(RuntimeTiming, OneShotCallsFireOnTheirFrameAndCancelByKey) {
    Stage s;
    Node* n = Node::create();
    s.layer->addChild(n);
    int a = 0, b = 0, c = 0;
    float elapsed = 0;
    n->scheduleOnce([&](float dt) { ++a, elapsed = dt; }, 0.5f, "a");
    n->scheduleOnce([&](float) { ++b; }, 0.5f, "b");
    Node* other = Node::create();
    s.layer->addChild(other);
    other->scheduleOnce([&](float) { ++c; }, 0.5f, "b");  // same name, other target
    s.g.step(10);
    n->unschedule("b");
    s.g.step(19);
    EXPECT_EQ(a, 0);
    s.g.step(1);
    EXPECT_EQ(a, 1);
    EXPECT_NEAR(elapsed, 0.5f, 1e-4f) << "the callback gets the time elapsed";
    EXPECT_EQ(b, 0) << "cancelled by its key";
    EXPECT_EQ(c, 1) << "a key is per target";
    s.g.step(60);
    EXPECT_EQ(a, 1) << "one-shot";
    // Scheduling a key again replaces the pending call.
    n->scheduleOnce([&](float) { ++a; }, 0.5f, "a");
    // The first call has 20 of its 30 frames left when the second takes its key. The next 40
    // frames are enough for both, so the total tells: 11 if only the new one ran, 12 if both did.
    s.g.step(10);
    n->scheduleOnce([&](float) { a += 10; }, 0.5f, "a");
    s.g.step(40);
    EXPECT_EQ(a, 11);
}

// The 0.5 s delay puts the first call on frame 30, then the 1 s interval adds 60 each time. The
// count of 2 is for repeats after the first call, so three calls come in all.
TEST(RuntimeTiming, RepeatingCallsHonourDelayIntervalAndCount) {
    Stage s;
    Node* n = Node::create();
    s.layer->addChild(n);
    std::vector<uint64_t> at;
    auto& d = Engine::getInstance();
    uint64_t start = d.getTotalFrames();
    n->schedule([&](float) { at.push_back(d.getTotalFrames() - start); }, 1.0f, 2, 0.5f, "tick");
    // A fourth call would fall on frame 210, well inside these 300 frames.
    s.g.step(300);
    EXPECT_EQ(at, (std::vector<uint64_t>{30, 90, 150}));
}

// 0.1 s is 6 frames, so both callbacks run within the 10 steps: a leaves with a step of its
// sequence still to come, b leaves from inside a timer.
TEST(RuntimeTiming, ANodeCanRemoveItselfFromItsOwnActionAndTimer) {
    Stage s;
    Sprite* a = Sprite::createEmpty();
    Sprite* b = Sprite::createEmpty();
    s.layer->addChild(a);
    s.layer->addChild(b);
    bool after = false;
    a->runAction(Sequence::create(Wait::create(0.1f), Call::create([&] {
                                      a->removeFromParent();
                                      a->setPosition(Vec2(1, 1));  // still valid until the frame ends
                                  }),
                                  Call::create([&] { after = true; })));
    b->scheduleOnce(
        [&](float) {
            b->removeFromParent();
            b->stopAllActions();
        },
        0.1f, "gone");
    s.g.step(10);
    EXPECT_EQ(s.layer->getChildrenCount(), 0u);
    EXPECT_FALSE(after) << "removal with cleanup stops the rest of its sequence";
    s.g.step(5);  // deleted at the end of the frame without harm
}

// 0.1 s is 6 frames: the swap is asked for in frame 6, the old scene is still running when that
// frame ends, and frame 7 brings in the new one.
TEST(RuntimeTiming, ReplacingTheSceneFromItsOwnCallbackTakesEffectNextFrame) {
    Stage s;
    Scene* next = nullptr;
    bool oldRan = false;
    s.layer->scheduleOnce(
        [&](float) {
            next = Scene::create();
            Engine::getInstance().replaceScene(next);
            // With no delay this is due at once, so it would fire if the old layer got even one
            // more round of timers after the request.
            s.layer->scheduleOnce([&](float) { oldRan = true; }, 0.0f, "late");
        },
        0.1f, "swap");
    s.g.step(6);
    EXPECT_EQ(Engine::getInstance().getRunningScene(), s.scene) << "the change waits for the next frame";
    s.g.step(1);
    EXPECT_EQ(Engine::getInstance().getRunningScene(), next);
    s.g.step(10);
    EXPECT_FALSE(oldRan) << "the old scene's timers die with it";
}

// The frames add up as 1 step, 1 for the tap and 13 more to reach frame 15, where 0.25 s is due,
// then 15 to reach frame 30, the end of the 0.5 s fade.
TEST(RuntimeTiming, FadeRunsTheNewSceneAtOnceAndBlocksInputUntilItEnds) {
    Stage s;
    int touches = 0;
    auto* listener = TouchListener::create();
    listener->onTouchesBegan = [&](const std::vector<Touch*>&, Event*) { ++touches; };
    Scene* next = Scene::create();
    Layer* nextLayer = Layer::create();
    next->addChild(nextLayer);
    Engine::getInstance().getEventDispatcher().addEventListenerWithSceneGraphPriority(listener, nextLayer);
    int newTimer = -1;
    nextLayer->scheduleOnce([&](float) { newTimer = int(Engine::getInstance().getTotalFrames()); }, 0.25f,
                            "t");
    Engine::getInstance().replaceSceneWithFade(next, 0.5f);
    uint64_t start = Engine::getInstance().getTotalFrames();
    s.g.step(1);
    EXPECT_TRUE(Engine::getInstance().isInTransition());
    s.g.tapDesign(500, 300);
    s.g.step(13);  // frame 15
    EXPECT_EQ(newTimer - int(start), 15) << "the new scene's timers run from the start of the fade";
    s.g.step(15);  // frame 30: the fade is over
    EXPECT_FALSE(Engine::getInstance().isInTransition());
    EXPECT_EQ(Engine::getInstance().getRunningScene(), next);
    EXPECT_EQ(touches, 0) << "no touch reaches either scene during the fade";
    // The same tap as before, now counted. It shows that the listener was in place and within
    // reach, so the zero above comes from the fade.
    s.g.tapDesign(500, 300);
    EXPECT_EQ(touches, 1);
}

// Both scenes are plain white, so darkness in a pixel comes from the fade alone. Ten samples 6
// frames apart cover its 60 frames: levels[0] is frame 6, levels[4] is frame 30, levels[9] is
// frame 60.
TEST(RuntimeTiming, FadeDarkensThenBrightens) {
    Stage s;
    s.g.setRasterizing(true);
    auto* bg = SolidLayer::create(Rgba8{255, 255, 255, 255});
    s.layer->addChild(bg);
    Scene* next = Scene::create();
    next->addChild(SolidLayer::create(Rgba8{255, 255, 255, 255}));
    Engine::getInstance().replaceSceneWithFade(next, 1.0f);
    std::vector<int> levels;
    for (int f = 0; f < 60; f += 6) {
        std::string rgba;
        int w, h;
        s.g.step(6);
        ASSERT_TRUE(Engine::getInstance().getRenderer().readScreenPixels(rgba, w, h));
        // The red byte of the centre pixel, at 4 bytes a pixel. The cast keeps values over 127
        // from turning negative where char is signed.
        levels.push_back(uint8_t(rgba[size_t((h / 2) * w + w / 2) * 4]));
    }
    // Down to black at the middle, then back up.
    EXPECT_GT(levels[0], levels[3]);
    EXPECT_LE(levels[4], 10);
    EXPECT_GT(levels[9], levels[6]);
    EXPECT_GE(levels[9], 240);
}

}  // namespace

namespace {

// Starting at scale 0 puts the dip below zero, so lowest and highest can both begin at 0. All 21
// frames of the 0.35 s are sampled, as the overshoot shows only on the way.
TEST(RuntimeTiming, BackInOutOvershootsAtBothEndsAndEndsExactly) {
    Stage s;
    Node* n = Node::create();
    s.layer->addChild(n);
    n->setScale(0);
    n->runAction(EaseBackInOut::create(ScaleTo::create(0.35f, 1.0f)));
    float lowest = 0, highest = 0;
    for (int f = 0; f < 21; ++f) {
        s.g.step();
        lowest = std::min(lowest, n->getScale());
        highest = std::max(highest, n->getScale());
    }
    EXPECT_LT(lowest, -0.01f) << "dips below the start first";
    EXPECT_GT(highest, 1.01f) << "and passes the end before settling";
    EXPECT_EQ(n->getScale(), 1.0f);
}

// An action started by another action's callback (a new target, or one that already runs
// actions) takes its first step on the next frame and every frame after.
TEST(RuntimeTiming, AnActionStartedDuringTheUpdateStepsFromTheNextFrame) {
    Stage s;
    Node* a = Node::create();
    Node* fresh = Node::create();
    Node* busy = Node::create();
    for (Node* n : {a, fresh, busy}) s.layer->addChild(n);
    busy->runAction(Forever::create(RotateTo::create(1.0f, 360)));
    // 100 units in 10 frames make 10 a frame, which the loop below counts off.
    auto move = [] { return MoveBy::create(10.0f / 60, Vec2(100, 0)); };
    a->runAction(Sequence::create(Wait::create(0.05f), Call::create([&] {
                                      fresh->runAction(move());
                                      busy->runAction(move());
                                  })));
    int started = s.framesUntil([&] { return fresh->getNumberOfRunningActions() == 1; });
    // 0.05 s is 3 frames, and the callback runs in the third; the frame numbers below count from
    // here.
    ASSERT_EQ(started, 3);
    EXPECT_EQ(fresh->getPosition().x, 0);
    EXPECT_EQ(busy->getPosition().x, 0);
    for (int f = 1; f <= 10; ++f) {
        s.g.step();
        EXPECT_NEAR(fresh->getPosition().x, 10.0f * f, 0.01f) << "frame " << f;
        EXPECT_NEAR(busy->getPosition().x, 10.0f * f, 0.01f) << "frame " << f;
    }
    EXPECT_EQ(fresh->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(busy->getNumberOfRunningActions(), 1u);
}

// The action list keeps a node only while it has actions, however they end: by themselves, by
// a stop from outside, by a stop from another action's callback, or with the scene.
TEST(RuntimeTiming, ANodeLeavesTheActionListWithItsLastAction) {
    Stage s;
    auto& actions = Engine::getInstance().getActionManager();
    // The next counts are relative to this, as targets from outside the test may already be
    // listed.
    const size_t before = actions.getNumberOfTargets();
    Node* ends = Node::create();
    Node* stopped = Node::create();
    Node* stoppedByCallback = Node::create();
    Node* keeps = Node::create();
    for (Node* n : {ends, stopped, stoppedByCallback, keeps}) s.layer->addChild(n);
    // One unit per frame, repeated: after k frames the node has moved k units, so positions count
    // steps.
    auto forever = [] { return Forever::create(MoveBy::create(1.0f / 60, Vec2(1, 0))); };
    ends->runAction(Sequence::create(Wait::create(2.0f / 60),
                                     Call::create([&] { stoppedByCallback->stopAllActions(); })));
    for (Node* n : {stopped, stoppedByCallback, keeps}) n->runAction(forever());
    s.g.step();
    EXPECT_EQ(actions.getNumberOfTargets(), before + 4);
    stopped->stopAllActions();
    EXPECT_EQ(actions.getNumberOfTargets(), before + 3);
    // The wait ends in frame 2 and its callback stops another node, so by frame 3 both ends and
    // stoppedByCallback are gone, which leaves keeps.
    s.g.step(2);
    EXPECT_EQ(actions.getNumberOfTargets(), before + 1) << "the sequence ended and stopped another";
    const float x = keeps->getPosition().x, stillX = stoppedByCallback->getPosition().x;
    s.g.step(3);
    EXPECT_EQ(keeps->getPosition().x, x + 3) << "the one left runs on";
    EXPECT_EQ(stoppedByCallback->getPosition().x, stillX);

    // A scene of many moving nodes runs them all, and takes every one of its actions with it.
    Scene* next = Scene::create();
    std::vector<Node*> nodes;
    for (int i = 0; i < 200; ++i) {
        Node* n = Node::create();
        next->addChild(n);
        n->runAction(forever());
        nodes.push_back(n);
    }
    Engine::getInstance().replaceScene(next);
    s.g.step();
    // An absolute count, without before: keeps has left with the old scene, and only the 200 new
    // nodes remain.
    EXPECT_EQ(actions.getNumberOfTargets(), 200u);
    EXPECT_EQ(nodes.front()->getPosition().x, 1);
    EXPECT_EQ(nodes.back()->getPosition().x, 1);
    Engine::getInstance().replaceScene(Scene::create());
    s.g.step();
    EXPECT_EQ(actions.getNumberOfTargets(), 0u);
}

}  // namespace
