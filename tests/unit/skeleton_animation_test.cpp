// Tracks on a skeleton animation node: looping or holding the end, queued animations that follow
// without a gap, slot colours that stay until a timeline keys them, nodes that share data.
#include <gtest/gtest.h>

#include "tests/unit/skeleton_fixture.h"

using namespace twig;
using namespace skeleton_test;

namespace {

constexpr float kEps = 1e-3f;
constexpr float kFrame = 1.0f / 60;

SkeletonAnimation* fixtureNode() {
    auto* n = SkeletonAnimation::createWithFile("fixture.json", "fixture.atlas");
    EXPECT_FALSE(n->isEmpty());
    return n;
}

void run(SkeletonAnimation* n, float seconds) {
    int frames = int(std::lround(seconds / kFrame));
    for (int i = 0; i < frames; ++i) n->update(kFrame);
}

struct SkeletonAnimationTest : ::testing::Test {
    FixtureFiles files;
    void TearDown() override { Ref::drainDeferred(); }
};

TEST_F(SkeletonAnimationTest, LoopingWrapsAndOneShotHoldsItsLastPose) {
    struct Case {
        bool loop;
        float after;
        float rotation;  // of the hip: linear 0 -> 90 in the first second, then held (walk is 2 s)
        bool complete;
    } cases[] = {
        {true, 0.5f, 90 + 45, false},     {true, 2.5f, 90 + 45, false},  // 0.5 s into the second round
        {true, 4.25f, 90 + 22.5f, false},                                // 0.25 s into the third round
        {false, 0.5f, 90 + 45, false},    {false, 2.5f, 180, true},     {false, 10.0f, 180, true},
    };
    for (const Case& c : cases) {
        SkeletonAnimation* n = fixtureNode();
        TrackEntry* e = n->setAnimation(1, "walk", c.loop);
        ASSERT_NE(e, nullptr);
        run(n, c.after);
        EXPECT_NEAR(n->findBone("hip")->rotation, c.rotation, 0.01f) << c.loop << " " << c.after;
        EXPECT_EQ(n->getCurrent(1)->isComplete(), c.complete) << c.loop << " " << c.after;
        EXPECT_EQ(n->getCurrent(1)->animation, n->findAnimation("walk"));
    }
}

TEST_F(SkeletonAnimationTest, WorldPoseFollowsTheAnimationEveryUpdate) {
    SkeletonAnimation* n = fixtureNode();
    n->setAnimation(0, "walk", false);
    // The start pose shows at once, before any update.
    EXPECT_NEAR(n->findBone("arm")->worldX, 10, kEps);
    run(n, 1.0f);
    // The hip now points left (180 degrees): the arm sits 30 to its left.
    EXPECT_NEAR(n->findBone("arm")->worldX, 10 - 30, 0.01f);
    EXPECT_NEAR(n->findBone("arm")->worldY, 20, 0.01f);
}

TEST_F(SkeletonAnimationTest, AQueuedAnimationTakesOverWhenTheFirstEndsWithNoGap) {
    SkeletonAnimation* n = fixtureNode();
    n->setAnimation(1, "spin", false);  // 1 s
    TrackEntry* q = n->addAnimation(1, "walk", true);
    ASSERT_NE(q, nullptr);
    EXPECT_FLOAT_EQ(q->delay, 1.0f);
    run(n, 59 * kFrame);
    EXPECT_EQ(n->getCurrent(1)->animation->getName(), "spin");
    n->update(kFrame);
    n->update(kFrame);
    EXPECT_EQ(n->getCurrent(1)->animation->getName(), "walk");
    // The time past the end of the first is already the second's.
    EXPECT_NEAR(n->getCurrent(1)->trackTime, kFrame, 1e-4);

    // With a delay the next one starts that many seconds after the current started.
    SkeletonAnimation* m = fixtureNode();
    m->setAnimation(0, "walk", true);
    m->addAnimation(0, "spin", false, 0.5f);
    run(m, 0.5f + kFrame);
    EXPECT_EQ(m->getCurrent(0)->animation->getName(), "spin");
    // On an empty track addAnimation starts at once.
    SkeletonAnimation* k = fixtureNode();
    k->addAnimation(2, "spin", false);
    EXPECT_EQ(k->getCurrent(2)->animation->getName(), "spin");
}

TEST_F(SkeletonAnimationTest, UnknownNamesAndEmptyNodesDoNothing) {
    render_test::LogCapture logs;
    SkeletonAnimation* n = fixtureNode();
    EXPECT_EQ(n->setAnimation(1, "fly", true), nullptr);
    EXPECT_EQ(n->addAnimation(1, "fly", true), nullptr);
    EXPECT_EQ(n->getCurrent(1), nullptr);
    EXPECT_EQ(logs.count("twig", "no animation fly"), 2);
    EXPECT_EQ(n->findAnimation("fly"), nullptr);
    EXPECT_EQ(n->findSlot("nobody"), nullptr);

    SkeletonAnimation* empty = SkeletonAnimation::createWithData(nullptr);
    EXPECT_TRUE(empty->isEmpty());
    EXPECT_EQ(empty->setAnimation(1, "walk", true), nullptr);
    EXPECT_EQ(empty->findSlot("back"), nullptr);
    empty->update(kFrame);
    empty->clearTracks();
}

TEST_F(SkeletonAnimationTest, ClearingTracksReturnsToTheSetupPose) {
    SkeletonAnimation* n = fixtureNode();
    n->setAnimation(0, "walk", false);
    run(n, 1.0f);
    ASSERT_GT(n->findSlot("lid")->color.a, 0.9f);
    n->clearTracks();
    EXPECT_NEAR(n->findBone("hip")->rotation, 90, kEps);
    EXPECT_NEAR(n->findSlot("lid")->color.a, 0, kEps);
    EXPECT_EQ(n->getCurrent(0), nullptr);
}

TEST_F(SkeletonAnimationTest, SlotColoursStayUntilAnAnimationKeysThem) {
    SkeletonAnimation* n = fixtureNode();
    // "front" is keyed by no animation: what is set stays through updates and switches.
    n->findSlot("front")->color.a = 0.2f;
    n->setAnimation(0, "walk", true);
    run(n, 0.5f);
    n->setAnimation(0, "spin", true);
    run(n, 0.5f);
    EXPECT_FLOAT_EQ(n->findSlot("front")->color.a, 0.2f);
    // "lid" is keyed by walk: walk writes it, and when walk leaves the track it goes back to
    // its setup colour.
    n->setAnimation(0, "walk", true);
    run(n, 0.5f);
    EXPECT_NEAR(n->findSlot("lid")->color.a, 0.5f, 0.01f);
    n->setAnimation(0, "spin", true);
    run(n, kFrame);
    EXPECT_NEAR(n->findSlot("lid")->color.a, 0, kEps);
}

TEST_F(SkeletonAnimationTest, TwoNodesShareDataButNotTheirPose) {
    SkeletonData* data = SkeletonData::createFromFiles("fixture.json", "fixture.atlas");
    ASSERT_NE(data, nullptr);
    data->retain();
    Ref::drainDeferred();
    uint32_t base = data->getReferenceCount();
    {
        auto* a = SkeletonAnimation::createWithData(data);
        auto* b = SkeletonAnimation::createWithData(data);
        a->retain();
        b->retain();
        EXPECT_EQ(data->getReferenceCount(), base + 2);
        EXPECT_FALSE(a->ownsSkeletonData());
        a->setAnimation(0, "walk", true);
        b->setAnimation(0, "walk", true);
        run(a, 0.5f);
        EXPECT_NEAR(a->findBone("hip")->rotation, 135, 0.01f);
        EXPECT_NEAR(b->findBone("hip")->rotation, 90, 0.01f);
        a->findSlot("front")->color.a = 0;
        EXPECT_NEAR(b->findSlot("front")->color.a, 128 / 255.0f, 1e-6);
        a->release();
        b->release();
        Ref::drainDeferred();
    }
    EXPECT_EQ(data->getReferenceCount(), base);
    EXPECT_NE(data->findAnimation("walk"), nullptr);
    data->release();
}

TEST_F(SkeletonAnimationTest, ANodeLoadedFromFilesOwnsItsData) {
    SkeletonRenderer* r = SkeletonRenderer::createWithFile("fixture.json", "fixture.atlas");
    ASSERT_FALSE(r->isEmpty());
    EXPECT_TRUE(r->ownsSkeletonData());
    r->retain();
    Ref::drainDeferred();
    EXPECT_EQ(r->getSkeletonData()->getReferenceCount(), 1u);
    r->release();
}

}  // namespace
