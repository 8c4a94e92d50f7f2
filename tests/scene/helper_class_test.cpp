// The effects kit on a running scene, on virtual time: button pulses, hint hands and the delayed
// sparkle and celebration bursts with their sounds.
#include "effects/helper_class.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>

#include "app/base/layout.h"
#include "engine/particles/particle_system.h"
#include "engine/render/texture.h"
#include "engine/scene/engine.h"
#include "engine/scene/sprite.h"
#include "tests/support/files.h"
#include "tests/support/game_driver.h"

using namespace twig;
using pw_test::GameDriver;

namespace {

// Above the background at -1 and the button at 5, so effects draw over both.
constexpr int kEffectsZ = 1001;
const char* const kSparkle = "particle_sparkle.mp3";
const char* const kCheer = "cheer.mp3";

// A level-like scene: a background, a game layer and its effects layer where levels put it.
struct EffectsScene {
    // Plain pointers into the scene graph, which owns the nodes. They are good only while the
    // scene is the running one and the driver lives.
    Scene* scene = nullptr;
    Layer* layer = nullptr;
    Sprite* button = nullptr;
    helper_class* fx = nullptr;
};

// Builds the scene, makes it the running one and returns with an empty sound log, so every sound a
// test finds afterwards comes from its own calls.
EffectsScene makeScene(GameDriver& g, const std::string& background = "") {
    EffectsScene s;
    s.scene = Scene::create();
    s.layer = Layer::create();
    s.scene->addChild(s.layer);
    if (!background.empty()) {
        auto* bg = Sprite::create(background);
        bg->setPosition(Engine::getInstance().getVisibleSize().width / 2,
                        Engine::getInstance().getVisibleSize().height / 2);
        s.layer->addChild(bg, -1);
    }
    s.button = Sprite::create("hand_indigation.png");
    s.button->setPosition(200, 200);
    s.layer->addChild(s.button, 5);
    s.fx = helper_class::create();
    // The effects layer is offset from the scene, so positions given to its methods are local to
    // it. Tests that compare with the screen go through localToWorld.
    s.fx->setPosition(GameLayerPositionX, GameLayerPositionY);
    s.layer->addChild(s.fx, kEffectsZ);
    // Creates the three hint sprites; it has to run before any hint method or any test that reads
    // those fields.
    s.fx->Hint_main();
    // The new scene takes over on the next frame, so one step is needed before anything in it
    // runs. The check after the step confirms the swap.
    Engine::getInstance().replaceScene(s.scene);
    g.step();
    EXPECT_EQ(g.scene(), s.scene);
    // Drops whatever the start of the game has played so far.
    g.clearSounds();
    return s;
}

std::vector<pw_test::SoundEvent> plays(const GameDriver& g, const std::string& file) {
    return g.soundsOf(AudioEvent::PlayEffect, file);
}

// Mean world position of a system's live particles.
Vec2 particleCentre(const ParticleSystem* ps) {
    // Particle positions are local to the system, so each is converted before averaging. An empty
    // system gives the origin rather than a division by zero.
    Vec2 sum;
    for (auto& p : ps->getParticles()) sum = sum + ps->localToWorld(p.pos);
    float n = float(ps->getParticles().size());
    return n > 0 ? sum * (1.0f / n) : Vec2();
}

// Looks at direct children only, not deeper in the tree.
bool childOf(const Node* parent, const Node* child) {
    for (Node* c : parent->getChildren())
        if (c == child) return true;
    return false;
}

}  // namespace

TEST(HelperClass, HintMainMakesThreeHiddenSpritesOnTop) {
    GameDriver g;
    auto s = makeScene(g);
    // The second hand differs from the other two: its anchor is near a corner instead of the
    // centre, and it starts at opacity 0 because its hint fades in.
    struct Case {
        Sprite* sprite;
        const char* file;
        Vec2 anchor;
        uint8_t opacity;
    } cases[] = {
        {s.fx->hint_hand, "hand_indigation.png", {0.5f, 0.5f}, 255},
        {s.fx->hint_sparkle, "particle_hint.png", {0.5f, 0.5f}, 255},
        {s.fx->hint_hand_2, "hand_indigation.png", {0.1f, 0.9f}, 0},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_NE(c.sprite, nullptr);
        EXPECT_EQ(c.sprite->getParent(), s.fx);
        EXPECT_EQ(c.sprite->getLocalZOrder(), 1000000);
        EXPECT_EQ(c.sprite->getFileName(), c.file);
        // A picture that failed to load would still leave a sprite, so its size is checked as
        // well.
        EXPECT_GT(c.sprite->getContentSize().width, 0) << "picture did not load";
        EXPECT_FALSE(c.sprite->isVisible());
        EXPECT_EQ(c.sprite->getAnchorPoint(), c.anchor);
        EXPECT_EQ(c.sprite->getOpacity(), c.opacity);
    }
    // The burst slots stay null until the first parti call fills them.
    EXPECT_EQ(s.fx->parti, nullptr);
    EXPECT_EQ(s.fx->partitwo, nullptr);
    EXPECT_EQ(s.fx->parti_full, nullptr);
}

TEST(HelperClass, TapSoundPlaysTheClickOnceAtUnitGain) {
    GameDriver g;
    auto s = makeScene(g);
    s.fx->Tap_sound();
    auto p = plays(g, "tap button.mp3");
    ASSERT_EQ(p.size(), 1u);
    EXPECT_TRUE(p[0].event.ok);
    EXPECT_FALSE(p[0].event.loop);
    EXPECT_FLOAT_EQ(p[0].event.value, 1.0f);
    EXPECT_FLOAT_EQ(p[0].event.pitch, 1.0f);
    EXPECT_FLOAT_EQ(p[0].event.pan, 0.0f);
}

// A press pulse always ends at scale 1.0 exactly 0.3 s later, whatever the node was doing.
TEST(HelperClass, ScaleInOutOnceEndsAtOneAfterPointThreeSeconds) {
    // Each case puts the button into a different state before the press; the checks afterwards are
    // the same for all, since the result must not depend on that state.
    struct Case {
        const char* name;
        std::function<void(helper_class*, Node*, GameDriver&)> before;
    } cases[] = {
        {"at rest", [](helper_class*, Node*, GameDriver&) {}},
        {"resting at 1.5", [](helper_class*, Node* n, GameDriver&) { n->setScale(1.5f); }},
        {"mid looping pulse",
         [](helper_class* fx, Node* n, GameDriver& g) {
             fx->Scale_in_out(n);
             g.advance(0.55);  // on the way back up from 0.9
             // Makes sure the pulse really is under way; at scale 1 this case would only repeat
             // the one at rest.
             ASSERT_LT(n->getScale(), 0.99f);
         }},
        {"mid looping pulse around 1.4",
         [](helper_class* fx, Node* n, GameDriver& g) {
             fx->Scale_in_out_2(n, 1.4f);
             g.advance(0.2);
         }},
        {"second press mid pulse",
         [](helper_class* fx, Node* n, GameDriver& g) {
             fx->Scale_in_out_once(n);
             g.advance(0.1);
         }},
    };
    GameDriver g;
    auto s = makeScene(g);
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one button, so actions and scale left by the previous case are cleared
        // first.
        s.button->stopAllActions();
        s.button->setScale(1.0f);
        c.before(s.fx, s.button, g);
        float from = s.button->getScale();
        s.fx->Scale_in_out_once(s.button);
        // One action, not two: with the old pulse still running, both would write the scale and
        // the end value would depend on their order.
        EXPECT_EQ(s.button->getNumberOfRunningActions(), 1u) << "the old pulse must be stopped";
        g.advance(0.15);
        // The pulse goes to fixed scales, 0.93 after 0.15 s and 1.0 after another 0.15 s, not to
        // multiples of the starting one. A button resting at 1.5 therefore passes through 0.93
        // too.
        EXPECT_NEAR(s.button->getScale(), 0.93f, 1e-4) << "from " << from;
        // Stops at frame 17 of 18, where the scale must still be short of 1, so the next step
        // proves the length to the frame.
        g.advance(0.15 - 1.0 / 60);
        EXPECT_NE(s.button->getScale(), 1.0f);
        g.step();
        EXPECT_FLOAT_EQ(s.button->getScale(), 1.0f);
        EXPECT_EQ(s.button->getNumberOfRunningActions(), 0u);
        g.advance(1.0);
        EXPECT_FLOAT_EQ(s.button->getScale(), 1.0f) << "nothing keeps pulsing";
    }
}

TEST(HelperClass, LoopingPulsesSwingBetweenTheirTwoScales) {
    struct Case {
        const char* name;
        std::function<void(helper_class*, Node*)> start;
        float low, high;
        bool loops;
    } cases[] = {
        {"Scale_in_out", [](helper_class* fx, Node* n) { fx->Scale_in_out(n); }, 0.9f, 1.0f, true},
        {"Scale_in_out_2 1.3", [](helper_class* fx, Node* n) { fx->Scale_in_out_2(n, 1.3f); }, 1.2f, 1.3f,
         true},
        {"Scale_in_out_2_once 0.8", [](helper_class* fx, Node* n) { fx->Scale_in_out_2_once(n, 0.8f); }, 0.7f,
         0.8f, false},
    };
    GameDriver g;
    auto s = makeScene(g);
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        s.button->stopAllActions();
        s.button->setScale(1.0f);
        c.start(s.fx, s.button);
        // A round is one full swing of 0.8 s, 0.4 s to the low scale and 0.4 s back. Three rounds
        // show that a loop doesn't drift.
        for (int round = 0; round < 3; ++round) {
            g.advance(0.4);
            // The one-shot pulse is over after round 0, so later rounds only check that it rests
            // at the high scale.
            if (!c.loops && round > 0) {
                EXPECT_FLOAT_EQ(s.button->getScale(), c.high) << "played once, then rests";
                continue;
            }
            EXPECT_NEAR(s.button->getScale(), c.low, 1e-4) << "round " << round;
            g.advance(0.4);
            EXPECT_NEAR(s.button->getScale(), c.high, 1e-4) << "round " << round;
        }
        // A looping pulse remains as a single running action; a finished one-shot leaves none.
        EXPECT_EQ(s.button->getNumberOfRunningActions(), c.loops ? 1u : 0u);
    }
}

// The level select fires its sparkle with delay 0 and the levels with 0.5 s: sound and burst
// come together, on the frame the delay runs out, and not one frame earlier.
TEST(HelperClass, PartiMainFiresSoundAndBurstTogetherAfterTheDelay) {
    for (double delay : {0.0, 0.5, 1.25}) {
        SCOPED_TRACE(delay);
        // A fresh driver for each delay, so neither sounds nor timers carry over.
        GameDriver g;
        auto s = makeScene(g);
        Vec2 at(420, 300);
        double t0 = g.now();
        s.fx->parti_main(at, float(delay));
        // The system exists as soon as the call returns, already placed and scaled but stopped.
        // Only the sound and the reset wait for the delay.
        ParticleSystem* ps = s.fx->parti;
        ASSERT_NE(ps, nullptr);
        ASSERT_TRUE(ps->isLoaded());
        EXPECT_TRUE(childOf(s.fx, ps));
        EXPECT_EQ(ps->getLocalZOrder(), 0);
        EXPECT_EQ(ps->getPosition(), at);
        EXPECT_FLOAT_EQ(ps->getScale(), layout::uniformScale());
        EXPECT_FALSE(ps->isActive()) << "prepared stopped";

        // A timer's time starts counting on the next frame, so delay 0 fires on that frame.
        int waitFrames = std::max(1, int(std::lround(delay * 60)));
        g.step(waitFrames - 1);
        EXPECT_EQ(plays(g, kSparkle).size(), 0u);
        EXPECT_EQ(ps->getParticleCount(), 0) << "nothing shows before the reset";
        g.step();
        auto p = plays(g, kSparkle);
        ASSERT_EQ(p.size(), 1u);
        EXPECT_TRUE(p[0].event.ok);
        // Half a frame of tolerance: enough for rounding, too little to let a neighbouring frame
        // pass.
        EXPECT_NEAR(p[0].time - t0, std::max(delay, 1.0 / 60), 1.0 / 120);
        // On the frame of the sound the system has only been reset; its first particles come with
        // the next update.
        EXPECT_EQ(ps->getParticleCount(), 0);
        g.step();
        EXPECT_GT(ps->getParticleCount(), 0) << "the burst shows from the frame after its sound";
        g.advance(3.0);
        EXPECT_EQ(ps->getParticleCount(), 0) << "a short burst, then gone";
        // Counted again after 3 s to show that the timer fires once and does not repeat.
        EXPECT_EQ(plays(g, kSparkle).size(), 1u);
    }
}

TEST(HelperClass, TwoQuickPartiMainCallsGiveOneBurstForTheNewerSystem) {
    GameDriver g;
    auto s = makeScene(g);
    Vec2 first(300, 250), second(800, 420);
    s.fx->parti_main(first, 0.5f);
    // Kept here because the second call overwrites the field with the new system.
    ParticleSystem* older = s.fx->parti;
    g.advance(0.2);
    double t2 = g.now();
    s.fx->parti_main(second, 0.5f);
    ParticleSystem* newer = s.fx->parti;
    ASSERT_NE(older, newer);

    // This wait runs past the moment the first burst was due, 0.3 s after the second call, so
    // silence up to here shows that its timer is gone.
    g.advance(0.5 - 1.0 / 60);
    EXPECT_TRUE(plays(g, kSparkle).empty()) << "the first reset was cancelled";
    g.step();
    auto p = plays(g, kSparkle);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_NEAR(p[0].time - t2, 0.5, 1.0 / 120);

    g.advance(0.15);
    EXPECT_TRUE(newer->isActive() || newer->getParticleCount() > 0);
    EXPECT_GT(newer->getParticleCount(), 5);
    // The two positions are about 528 points apart, so a burst at the first one could not come
    // within 120 of the second.
    EXPECT_LT(particleCentre(newer).distance(newer->localToWorld(Vec2())), 120)
        << "the burst is at the second position";
    EXPECT_EQ(newer->getPosition(), second);
    // The older one stays in the scene, stopped and empty.
    EXPECT_TRUE(childOf(s.fx, older));
    EXPECT_FALSE(older->isActive());
    EXPECT_EQ(older->getParticleCount(), 0);

    // Leaves time for a late second sound, which would show that the cancelled timer was only
    // postponed.
    g.advance(2.0);
    EXPECT_EQ(plays(g, kSparkle).size(), 1u);
    EXPECT_EQ(older->getParticleCount(), 0);
}

// The two sparkle slots keep their own timers: one does not cancel the other.
TEST(HelperClass, SecondSparkleSlotRunsBesideTheFirst) {
    GameDriver g;
    auto s = makeScene(g);
    s.fx->parti_main(Vec2(300, 300), 0.5f);
    g.advance(0.2);
    // Asked 0.2 s after the first, so the bursts are due at 0.5 s and 0.7 s on the test's own
    // clock.
    s.fx->parti_main_two(Vec2(700, 300), 0.5f);
    ASSERT_NE(s.fx->partitwo, nullptr);
    EXPECT_NE(s.fx->partitwo, s.fx->parti);
    g.advance(0.3);
    EXPECT_EQ(plays(g, kSparkle).size(), 1u);
    g.step();  // the burst shows from the frame after its sound
    EXPECT_GT(s.fx->parti->getParticleCount(), 0);
    EXPECT_EQ(s.fx->partitwo->getParticleCount(), 0);
    // One frame of the remaining 0.2 s was used by the step above, so this lands on 0.7 s, when
    // the second sound is due.
    g.advance(0.2 - 1.0 / 60);
    EXPECT_EQ(plays(g, kSparkle).size(), 2u);
    g.step();
    EXPECT_GT(s.fx->partitwo->getParticleCount(), 0);
}

TEST(HelperClass, HiddenCompletionBurstStillCheersOnTime) {
    // Runs the same checks with the system visible and hidden, since hiding it may change neither
    // the sound's time nor the simulation.
    for (bool hide : {false, true}) {
        SCOPED_TRACE(hide ? "hidden" : "shown");
        GameDriver g;
        auto s = makeScene(g);
        double t0 = g.now();
        s.fx->parti_full_main(1.0f);
        ParticleSystem* ps = s.fx->parti_full;
        ASSERT_NE(ps, nullptr);
        ASSERT_TRUE(ps->isLoaded());
        EXPECT_EQ(ps->getPosition(), layout::designPoint(568, 900));
        // The shower is stretched by fx and fy separately to fit the frame, unlike the sparkle,
        // which keeps its proportions with uniformScale.
        EXPECT_FLOAT_EQ(ps->getScaleX(), layout::fx());
        EXPECT_FLOAT_EQ(ps->getScaleY(), layout::fy());
        EXPECT_FALSE(ps->isActive());
        g.advance(0.4);
        // Hidden during the wait, before the reset, so the timer has to fire for a system that is
        // not visible.
        if (hide) ps->setVisible(false);  // as before capturing the finished scene
        g.advance(0.6 - 1.0 / 60);
        EXPECT_TRUE(plays(g, kCheer).empty());
        g.step();
        auto p = plays(g, kCheer);
        ASSERT_EQ(p.size(), 1u);
        EXPECT_TRUE(p[0].event.ok);
        EXPECT_NEAR(p[0].time - t0, 1.0, 1.0 / 120);
        g.advance(0.5);
        EXPECT_GT(ps->getParticleCount(), 0) << "the shower runs even when hidden";
        // Starting the burst must not make a hidden system visible again.
        EXPECT_EQ(ps->isVisible(), !hide);
    }
}

TEST(HelperClass, ACompletionBurstAskedAgainFiresOnceForTheNewest) {
    GameDriver g;
    auto s = makeScene(g);
    s.fx->parti_full_main(1.0f);
    ParticleSystem* older = s.fx->parti_full;
    g.advance(0.5);
    s.fx->parti_full_main(1.0f);
    g.advance(1.0);
    EXPECT_EQ(plays(g, kCheer).size(), 1u);
    // Particles appear one frame after the sound, as with the sparkle.
    g.step();
    EXPECT_GT(s.fx->parti_full->getParticleCount(), 0);
    EXPECT_EQ(older->getParticleCount(), 0);
}

// The confetti starts above the frame and reaches the visible area across its whole width.
TEST(HelperClass, ConfettiFallsIntoTheFrameAcrossItsWidth) {
    GameDriver g;
    auto s = makeScene(g);
    s.fx->parti_full_main(0.0f);
    ParticleSystem* ps = s.fx->parti_full;
    g.advance(2.0);
    Size vis = Engine::getInstance().getVisibleSize();
    int inside = 0, left = 0, right = 0;
    for (auto& p : ps->getParticles()) {
        Vec2 w = ps->localToWorld(p.pos);
        // Particles still above the frame or drifted past its sides are left out, so the shares
        // below are of what can be seen.
        if (w.y < 0 || w.y > vis.height || w.x < 0 || w.x > vis.width) continue;
        ++inside;
        if (w.x < vis.width / 4) ++left;
        if (w.x > vis.width * 3 / 4) ++right;
    }
    EXPECT_GT(inside, 80);
    // An even spread would put a quarter of the visible particles in each outer quarter of the
    // width. Half of that is required, which leaves room for randomness but not for a narrow
    // column in the middle.
    EXPECT_GT(left, inside / 8);
    EXPECT_GT(right, inside / 8);
}

// Pairs a hint method with the sprite it drives through pointers to members, so one loop can run
// the same checks on all three.
struct BlinkCase {
    const char* name;
    void (helper_class::*op)(float, float, float);
    Sprite* helper_class::*sprite;
};

TEST(HelperClass, BlinkHintsArePlacedHiddenThenShownAfterTheDelay) {
    BlinkCase cases[] = {
        {"blink_hint_Hand", &helper_class::blink_hint_Hand, &helper_class::hint_hand},
        {"blink_hint", &helper_class::blink_hint, &helper_class::hint_sparkle},
        {"blink_hint_2", &helper_class::blink_hint_2, &helper_class::hint_hand_2},
    };
    GameDriver g;
    auto s = makeScene(g);
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Picks from the effects layer the sprite that belongs to this case's method.
        Sprite* sp = s.fx->*c.sprite;
        sp->setVisible(true);  // as if showing at its old place
        (s.fx->*c.op)(0.5f, 400, 260);
        // Checked before any frame is played: the method itself must hide the sprite, not an
        // action that would start a frame later.
        EXPECT_FALSE(sp->isVisible()) << "never flashes at the old place";
        // The blink hints scale their coordinates by fx and fy, whereas the one-way hints take
        // theirs as given.
        EXPECT_EQ(sp->getPosition(), Vec2(400 * layout::fx(), 260 * layout::fy()));
        g.advance(0.5 - 1.0 / 60);
        EXPECT_FALSE(sp->isVisible());
        g.step();
        EXPECT_TRUE(sp->isVisible());
        g.advance(2.0);
        EXPECT_TRUE(sp->isVisible()) << "keeps blinking";
        EXPECT_GE(sp->getNumberOfRunningActions(), 1u);
        // Stops the blinking before the next case, so that each starts with no hint running.
        s.fx->hide_hint();
    }
}

TEST(HelperClass, BlinkHintHandPulsesItsScale) {
    GameDriver g;
    auto s = makeScene(g);
    // With delay 0 the pulse runs from the call: 0.2 s down to 0.9 and 0.2 s back to 1.0, repeated
    // three times below to show that it loops.
    s.fx->blink_hint_Hand(0, 500, 300);
    for (int round = 0; round < 3; ++round) {
        g.advance(0.2);
        EXPECT_NEAR(s.fx->hint_hand->getScale(), 0.9f, 1e-4);
        g.advance(0.2);
        EXPECT_NEAR(s.fx->hint_hand->getScale(), 1.0f, 1e-4);
    }
}

TEST(HelperClass, FadingHintStartsInvisibleAndFadesInOverThreeQuartersOfASecond) {
    GameDriver g;
    auto s = makeScene(g);
    Sprite* h = s.fx->hint_hand_2;
    s.fx->blink_hint_2(0, 600, 350);
    // Opacity has to be 0 before the sprite is shown, or the first visible frame would flash at
    // full strength.
    EXPECT_EQ(h->getOpacity(), 0);
    EXPECT_EQ(h->getPosition(), Vec2(600 * layout::fx(), 350 * layout::fy()));
    g.step();
    EXPECT_TRUE(h->isVisible());
    // A fade of 45 frames adds about 5.7 per frame, so 12 allows roughly two frames of progress.
    EXPECT_LE(h->getOpacity(), 12) << "shown at opacity 0 and just starting to fade in";
    g.step(21);  // 22 of 45 frames
    // 255 * 22 / 45 is about 124.7; the tolerance of 3 is about half a frame of fading.
    EXPECT_NEAR(h->getOpacity(), 255.0 * 22 / 45, 3);
    // 1 + 21 + 23 = 45 frames, which at 60 per second is exactly 0.75 s.
    g.step(23);  // 0.75 s
    EXPECT_EQ(h->getOpacity(), 255);
    // Then out and in again, round after round.
    for (int round = 0; round < 4; ++round) {
        g.advance(0.75);
        EXPECT_EQ(h->getOpacity(), 0) << "round " << round;
        g.advance(0.75);
        EXPECT_EQ(h->getOpacity(), 255) << "round " << round;
    }
    // Still a single action after four rounds, so repeating does not pile up new ones.
    EXPECT_EQ(h->getNumberOfRunningActions(), 1u);
}

TEST(HelperClass, HideHintResetsTheFadingHandSoTheNextHintStartsInvisible) {
    GameDriver g;
    auto s = makeScene(g);
    Sprite* h = s.fx->hint_hand_2;
    // Sets all three hint sprites going at once, because hide_hint has to stop every one of them.
    // The one-way hint drives hint_hand.
    s.fx->blink_hint_2(0, 600, 350);
    s.fx->blink_hint(0, 100, 100);
    s.fx->one_way_hint(0.5f, 100, 100, 300, 300, 0, 30);
    g.advance(0.75);
    // The hand must be fully opaque here, or the check that hide_hint brings it back to 0 would
    // prove little.
    ASSERT_EQ(h->getOpacity(), 255);

    s.fx->hide_hint();
    for (Sprite* sp : {s.fx->hint_hand, s.fx->hint_sparkle, s.fx->hint_hand_2}) {
        EXPECT_FALSE(sp->isVisible());
        EXPECT_EQ(sp->getNumberOfRunningActions(), 0u);
    }
    EXPECT_EQ(h->getOpacity(), 0);
    // A second later the hand is still hidden, so no delayed action was left behind to show it
    // again.
    g.advance(1.0);
    EXPECT_FALSE(h->isVisible());

    // Without the reset in hide_hint this hint would start at the 255 left by the last one.
    s.fx->blink_hint_2(0, 200, 150);
    g.step();
    EXPECT_TRUE(h->isVisible());
    EXPECT_LE(h->getOpacity(), 12);
}

TEST(HelperClass, ShowHintShowsTheHandStillWhereItWasLeft) {
    GameDriver g;
    auto s = makeScene(g);
    Sprite* hand = s.fx->hint_hand;
    // The slide takes 1 s, so hiding it after 0.4 s leaves the hand somewhere between the two
    // ends.
    s.fx->one_way_hint(1.0f, 100, 120, 500, 420, 0, 35);
    g.advance(0.4);
    s.fx->hide_hint();
    Vec2 left = hand->getPosition();
    // Guards the test itself: at either end, a hand put back to its start or target could not be
    // told from one left where it was.
    ASSERT_NE(left, Vec2(100, 120));
    ASSERT_NE(left, Vec2(500, 420));

    s.fx->show_hint();
    EXPECT_TRUE(hand->isVisible());
    g.advance(1.0);
    EXPECT_EQ(hand->getPosition(), left) << "no motion starts";
    EXPECT_FLOAT_EQ(hand->getRotation(), 35);
    EXPECT_EQ(hand->getNumberOfRunningActions(), 0u);
    // start_hint does not set the hand moving either; it stays where the slide was stopped.
    s.fx->start_hint();
    g.advance(0.5);
    EXPECT_EQ(hand->getPosition(), left);
}

// The arguments are the slide time, start, target, delay and rotation. The slide runs from the
// call and not from the end of the delay, so with 0.6 s and 0.3 s the hand appears when it is
// already half way.
TEST(HelperClass, OneWayHintsSlideToTheTargetAndComeBack) {
    struct Case {
        const char* name;
        void (helper_class::*op)(float, float, float, float, float, float, float);
        bool slidesBack;
    } cases[] = {
        {"one_way_hint", &helper_class::one_way_hint, true},
        {"one_way_hint_2", &helper_class::one_way_hint_2, false},
    };
    GameDriver g;
    auto s = makeScene(g);
    Sprite* hand = s.fx->hint_hand;
    Vec2 a(150, 200), b(650, 380);
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set visible first, so the check after the call shows that the method hides the hand at
        // once.
        hand->setVisible(true);
        (s.fx->*c.op)(0.6f, a.x, a.y, b.x, b.y, 0.3f, -20);
        EXPECT_FALSE(hand->isVisible());
        EXPECT_EQ(hand->getPosition(), a) << "unchanged by fx and fy";
        EXPECT_FLOAT_EQ(hand->getRotation(), -20);
        // The delay only governs when the hand is shown: hidden through frame 17, visible on frame
        // 18.
        g.advance(0.3 - 1.0 / 60);
        EXPECT_FALSE(hand->isVisible());
        g.step();
        EXPECT_TRUE(hand->isVisible());
        g.advance(0.3);
        // At 0.6 s the slide reaches the target; the jumping hand is already back at the start.
        EXPECT_NEAR(hand->getPosition().distance(c.slidesBack ? b : a), 0, 0.01);
        g.advance(0.3);
        // At 0.9 s both hands are at the middle, (400, 290), one coming back and the other on its
        // second way out. The position is the same, so only the check at 0.6 s tells the two
        // methods apart.
        Vec2 mid = a + (b - a) * 0.5f;
        EXPECT_NEAR(hand->getPosition().distance(mid), 0, 0.5)
            << (c.slidesBack ? "half way back" : "half way out again");
        g.advance(0.3);
        // At 1.2 s both are at the start again: one has gone out and back, the other has finished
        // its second slide and jumped.
        EXPECT_NEAR(hand->getPosition().distance(a), 0, 0.01);
        s.fx->hide_hint();
    }
}

// What a child sees: a sparkle over a level background mid-burst, then the confetti shower.
namespace {
struct Picture {
    std::string rgba;
    int w = 0, h = 0;
};

// Reads the saved file back instead of the frame buffer, so the checks cover the picture a person
// would open. If decoding fails the sizes may stay 0, and the EXPECT has already failed the test.
Picture readPicture(const std::string& file) {
    Picture p;
    EXPECT_TRUE(decodePNG(pw_test::readFile(file), p.rgba, p.w, p.h)) << file;
    return p;
}

// Share of pixels in a box (pixels, from the top left) that changed clearly between two pictures.
double changedShare(const Picture& a, const Picture& b, int x0, int y0, int x1, int y1) {
    int changed = 0, n = 0;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            // Pixels outside the picture are skipped and not counted, so a box may hang over the
            // edge. Pictures of different sizes have no pixel to compare, which gives a share of
            // 0.
            if (x < 0 || y < 0 || x >= a.w || y >= a.h || a.w != b.w || a.h != b.h) continue;
            size_t i = (size_t(y) * a.w + x) * 4;
            int d = 0;
            // The largest difference of the three colour channels decides, not their sum: 30, 40
            // and 48 is no change, while a single 49 is. Alpha is not looked at.
            for (int k = 0; k < 3; ++k)
                d = std::max(d,
                             std::abs(int((unsigned char)a.rgba[i + k]) - int((unsigned char)b.rgba[i + k])));
            changed += d > 48;
            ++n;
        }
    return n ? double(changed) / n : 0;
}

// The same for a square around a point; a radius of 60 covers 121 by 121 pixels.
double changedShare(const Picture& a, const Picture& b, Vec2 c, int radius) {
    return changedShare(a, b, int(c.x) - radius, int(c.y) - radius, int(c.x) + radius, int(c.y) + radius);
}
}  // namespace

TEST(HelperClass, BurstsShowOnScreen) {
    GameDriver g;
    auto s = makeScene(g, "Level_1_Bg.png");
    std::filesystem::path dir = std::filesystem::path(PW_TEST_BINARY_DIR) / "screens";
    std::filesystem::create_directories(dir);
    auto shot = [&](const char* name) {
        std::string f = (dir / name).string();
        EXPECT_TRUE(g.screenshot(f));
        return readPicture(f);
    };

    Vec2 at(568, 330);
    // The burst's place is local to the effects layer, so it goes through world points to pixels
    // before it can be used on a screenshot.
    Vec2 px = g.worldToPixels(s.fx->localToWorld(at));
    // A spot well away from the burst, used to show that the sparkle stays local.
    Vec2 far = g.worldToPixels(s.fx->localToWorld(Vec2(120, 80)));
    // The reference for every comparison below, taken with the background, button and hidden hints
    // but no burst.
    Picture before = shot("effects_before.png");
    s.fx->parti_main(at, 0.5f);
    // 28 frames here and the one drawn by the shot make 29, one short of the reset at frame 30.
    g.advance(0.5 - 2.0 / 60);  // the shot draws one more frame
    // Exactly 0 is possible because nothing else in the scene moves; a prepared system that drew
    // anything would show up here.
    EXPECT_EQ(changedShare(before, shot("effects_sparkle_prepared.png"), px, 80), 0)
        << "nothing before the reset";
    g.advance(0.2);
    Picture sparkle = shot("effects_sparkle.png");
    EXPECT_GT(changedShare(before, sparkle, px, 60), 0.15) << "the sparkle covers the drop point";
    EXPECT_EQ(changedShare(before, sparkle, far, 40), 0) << "and stays around it";

    // Lets the sparkle die out, so that the differences found next come from the confetti alone.
    g.advance(2.0);
    s.fx->parti_full_main(1.0f);
    // 1 s of delay and then 1.6 s for the confetti to fall through the frame.
    g.advance(1.0 + 1.6);
    Picture confetti = shot("effects_confetti.png");
    // Each third of the screen, from top to bottom, has its share of confetti.
    for (int third = 0; third < 3; ++third) {
        // Multiplying before dividing leaves no gap between the thirds: a picture 1136 wide gives
        // 0 to 377, 378 to 756 and 757 to 1135.
        int x0 = confetti.w * third / 3, x1 = confetti.w * (third + 1) / 3 - 1;
        // The top and bottom tenths are left out, and 2% of the rest must have changed in each
        // third.
        EXPECT_GT(changedShare(before, confetti, x0, confetti.h / 10, x1, confetti.h * 9 / 10), 0.02)
            << "confetti in third " << third;
    }
}
