// The skeleton cache's references and Spine_Helper's operations, on the hand-written fixture.
#include <gtest/gtest.h>

#include <functional>

#include "effects/spine_helper.h"
#include "tests/unit/skeleton_fixture.h"

using namespace twig;
using namespace skeleton_test;

namespace {

struct SkeletonCacheTest : ::testing::Test {
    FixtureFiles files;
    // The cache names this test has used. A name must be registered through key() to be cleaned
    // up.
    std::vector<std::string> keys;
    void TearDown() override {
        // Leave the process-wide cache as it was found.
        for (auto& k : keys) {
            // Uses find, as [] would add an empty entry for a name that isn't there. A name may be
            // missing because nothing was stored under it, or because it was listed twice and is
            // already gone.
            auto it = skeleRendererCache.find(k);
            if (it == skeleRendererCache.end()) continue;
            // The map holds plain pointers, so erasing an entry frees nothing: the cache's
            // reference has to be given back first.
            it->second->release();
            skeleRendererCache.erase(it);
        }
        Ref::drainDeferred();
    }
    // Returns its argument, so a name can be registered in the same expression that defines it.
    std::string key(const std::string& k) {
        keys.push_back(k);
        return k;
    }
};

TEST_F(SkeletonCacheTest, InsertingOverAKeyDropsTheOldReference) {
    std::string k = key("cache-test.atlas");
    SkeletonRenderer* first = SkeletonRenderer::createWithFile("fixture.json", "fixture.atlas");
    first->retain();  // the test's own, to watch the count
    // Settles the reference that came with creation, so only the test's own is left and the count
    // starts at 1.
    Ref::drainDeferred();
    ASSERT_EQ(first->getReferenceCount(), 1u);
    SkeletonRenderer* second = SkeletonRenderer::createWithFile("fixture4.json", "fixture.atlas");
    cacheSkeletonRenderer(k, first);
    // One for the test and one for the cache.
    EXPECT_EQ(first->getReferenceCount(), 2u);
    cacheSkeletonRenderer(k, second);
    EXPECT_EQ(findCachedSkeleton(k), second);
    // Replacing the entry gives back the cache's reference at once, without waiting for a drain,
    // and leaves the test's.
    EXPECT_EQ(first->getReferenceCount(), 1u);
    Ref::drainDeferred();
    EXPECT_EQ(second->getReferenceCount(), 1u);  // only the cache keeps it now
    cacheSkeletonRenderer(k, nullptr);           // ignored
    EXPECT_EQ(findCachedSkeleton(k), second);
    // The last reference to first, so it must not be used after this.
    first->release();
}

TEST_F(SkeletonCacheTest, LoadingIsSkippedWhenTheNameIsCachedEvenForABrokenFile) {
    // The name is also the path of the atlas: the calls below pass only the JSON file besides it.
    std::string k = key(files.dir.file("fixture.atlas"));
    EXPECT_TRUE(loadSkeletonIntoCache(k, "fixture.json"));
    SkeletonRenderer* r = findCachedSkeleton(k);
    ASSERT_NE(r, nullptr);
    EXPECT_FALSE(r->isEmpty());
    // False means that nothing was loaded. The other file is not even looked at, so the first
    // renderer stays, with its walk animation.
    EXPECT_FALSE(loadSkeletonIntoCache(k, "fixture4.json"));
    EXPECT_EQ(findCachedSkeleton(k), r);
    EXPECT_NE(r->getSkeletonData()->findAnimation("walk"), nullptr);

    render_test::LogCapture logs;
    std::string bad = key("nowhere.atlas");
    // True although the files are missing: the empty renderer is cached like any other. That makes
    // the second call return false and keeps the log at one line, where a retry would add another.
    EXPECT_TRUE(loadSkeletonIntoCache(bad, "nowhere.json"));
    ASSERT_NE(findCachedSkeleton(bad), nullptr);
    EXPECT_TRUE(findCachedSkeleton(bad)->isEmpty());
    EXPECT_FALSE(loadSkeletonIntoCache(bad, "nowhere.json"));
    EXPECT_EQ(logs.count("twig"), 1);
    // A node from an empty or absent entry is an empty node, never a crash.
    SkeletonAnimation* n = Spine_Helper::createFromCache(bad.c_str());
    EXPECT_TRUE(n->isEmpty());
    EXPECT_TRUE(Spine_Helper::createFromCache("never-loaded.atlas")->isEmpty());
    EXPECT_EQ(findCachedSkeleton("never-loaded.atlas"), nullptr);
}

TEST_F(SkeletonCacheTest, SlotOperations) {
    SkeletonAnimation* n = SkeletonAnimation::createWithFile("fixture.json", "fixture.atlas");
    Slot* front = n->findSlot("front");
    ASSERT_NE(front, nullptr);
    // Each case sets the slot's alpha, runs one operation and compares. A negative alpha wins over
    // the requested opacity: from -1, asking for 0.7 gives 0. Unknown and null names change
    // nothing.
    struct Case {
        const char* what;
        float before;
        std::function<void()> op;
        float after;
    } cases[] = {
        {"hide", 0.5f, [&] { Spine_Helper::hideSlot(n, "front"); }, 0},
        {"show", 0.5f, [&] { Spine_Helper::showSlot(n, "front"); }, 1},
        {"opacity", 0.5f, [&] { Spine_Helper::slotOpacity(n, "front", 0.3f); }, 0.3f},
        {"opacity of a negative alpha", -1, [&] { Spine_Helper::slotOpacity(n, "front", 0.7f); }, 0},
        {"unknown slot", 0.5f, [&] { Spine_Helper::hideSlot(n, "nobody"); }, 0.5f},
        {"null name", 0.5f, [&] { Spine_Helper::showSlot(n, nullptr); }, 0.5f},
        {"sprite", 0.5f, [&] { Spine_Helper::addSkeletonSprite(n, "front"); }, 0.5f},
    };
    for (const Case& c : cases) {
        // Set again for every case, so none depends on what the one before it left behind.
        front->color.a = c.before;
        c.op();
        EXPECT_FLOAT_EQ(front->color.a, c.after) << c.what;
    }
    // Nodes that are not skeletons, or are empty, are left alone.
    Node* plain = Node::create();
    // These calls have nothing to compare; the test passes if they return.
    Spine_Helper::hideSlot(plain, "front");
    Spine_Helper::hideSlot(nullptr, "front");
    Spine_Helper::setAnimation(plain, 1, "walk", true);
    Spine_Helper::hideSlot(SkeletonAnimation::createWithData(nullptr), "front");
}

TEST_F(SkeletonCacheTest, DurationsAndAnimationsThroughTheHelper) {
    SkeletonAnimation* n = SkeletonAnimation::createWithFile("fixture.json", "fixture.atlas");
    EXPECT_FLOAT_EQ(Spine_Helper::getAnimatonDuration(n, "walk"), 2.0f);
    EXPECT_FLOAT_EQ(Spine_Helper::getAnimatonDuration(n, "spin"), 1.0f);
    // An unknown animation, a node without a skeleton and a null node all give 0, so a caller
    // can't tell them from an animation of no length.
    EXPECT_FLOAT_EQ(Spine_Helper::getAnimatonDuration(n, "fly"), 0.0f);
    EXPECT_FLOAT_EQ(Spine_Helper::getAnimatonDuration(Node::create(), "walk"), 0.0f);
    EXPECT_FLOAT_EQ(Spine_Helper::getAnimatonDuration(nullptr, "walk"), 0.0f);
    Spine_Helper::setAnimation(n, 1, "walk", true);
    // The next two lines go through this pointer, so the test has to stop here if the track is
    // empty.
    ASSERT_NE(n->getCurrent(1), nullptr);
    EXPECT_TRUE(n->getCurrent(1)->loop);
    EXPECT_EQ(n->getCurrent(1)->animation->getName(), "walk");

    Scene* s = Spine_Helper::createScene();
    // Makes the index 0 below valid. The cast then gives null unless that one child really is a
    // Spine_Helper.
    ASSERT_EQ(s->getChildrenCount(), 1u);
    EXPECT_NE(dynamic_cast<Spine_Helper*>(s->getChildren()[0]), nullptr);
}

}  // namespace
