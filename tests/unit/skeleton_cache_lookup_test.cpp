// The skeleton cache is a plain map: looking a name up with [] leaves an empty entry behind. Such
// an entry must read as absent, never stop a later load, and never be released.
#include <gtest/gtest.h>

#include <cstdlib>

#include "effects/spine_helper.h"
#include "tests/unit/skeleton_fixture.h"

using namespace twig;
using namespace skeleton_test;

namespace {

struct SkeletonCacheLookup : ::testing::Test {
    FixtureFiles files;
    std::string key;
    void SetUp() override { key = files.dir.file("fixture.atlas"); }
    void TearDown() override {
        auto it = skeleRendererCache.find(key);
        if (it != skeleRendererCache.end()) {
            if (it->second) it->second->release();
            skeleRendererCache.erase(it);
        }
        Ref::drainDeferred();
    }
};

TEST_F(SkeletonCacheLookup, AnEntryLeftByALookUpStillLoads) {
    EXPECT_EQ(skeleRendererCache[key], nullptr);
    EXPECT_EQ(findCachedSkeleton(key), nullptr);
    EXPECT_TRUE(Spine_Helper::createFromCache(key.c_str())->isEmpty());

    EXPECT_TRUE(loadSkeletonIntoCache(key, "fixture.json"));
    SkeletonRenderer* r = findCachedSkeleton(key);
    ASSERT_NE(r, nullptr);
    EXPECT_FALSE(r->isEmpty());
    Ref::drainDeferred();
    EXPECT_EQ(r->getReferenceCount(), 1u);  // the cache's own
    EXPECT_FALSE(loadSkeletonIntoCache(key, "fixture.json"));
    EXPECT_EQ(findCachedSkeleton(key), r);
}

TEST_F(SkeletonCacheLookup, InsertingOverAnEntryLeftByALookUp) {
    skeleRendererCache[key];
    SkeletonRenderer* r = SkeletonRenderer::createWithFile("fixture.json", "fixture.atlas");
    cacheSkeletonRenderer(key, r);
    EXPECT_EQ(findCachedSkeleton(key), r);
    Ref::drainDeferred();
    EXPECT_EQ(r->getReferenceCount(), 1u);
}

// The cache drops its references when the process ends; an empty entry among them is skipped.
TEST_F(SkeletonCacheLookup, TheProcessEndsCleanlyWithAnEntryLeftByALookUp) {
    EXPECT_EXIT(
        {
            cacheSkeletonRenderer(key, SkeletonRenderer::createWithFile("fixture.json", "fixture.atlas"));
            skeleRendererCache["never-loaded.atlas"];
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
