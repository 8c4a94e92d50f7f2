// Replaying a field level again and again, with pictures placed each time, holds no more memory
// than the first replays: every node, texture, page and decoded sound of a replayed level goes
// with it. (With frames drawn, the heap also swings by whole screen-sized buffers of the GL
// driver, up and back down; the level's own share is what is watched here.)
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/audio/audio_engine.h"
#include "engine/render/texture.h"
#include "engine/scene/engine.h"
#include "engine/scene/sprite.h"
#include "tests/scene/level_field_support.h"

using namespace twig;
using pw_test::GameDriver;

namespace {

struct Held {
    double heapMb;
    size_t textures, pages, soundBytes;
};

Held held() {
    struct mallinfo2 mi = mallinfo2();
    auto& cache = PictureCache::getInstance();
    return {double(mi.uordblks) / 1e6, cache.getTextureCount(), cache.getPageCount(),
            AudioEngine::getInstance().getDecodedEffectBytes()};
}

struct ReplayCase {
    int level;
    Vec2 finger;  // where the first items are let go (design), on their own place
};

class FieldReplays : public ::testing::TestWithParam<ReplayCase> {};

TEST_P(FieldReplays, TwentyFourReplaysWithPicturesPlacedHoldNoMoreThanTheFirst) {
    const ReplayCase c = GetParam();
    GameDriver g(2340, 1080);
    Level_Base* level = pw_field_test::readyLevel(g, c.level);
    ASSERT_NE(level, nullptr);
    if (mallinfo2().uordblks == 0) GTEST_SKIP() << "no heap figures under this allocator";
    // Big blocks (the GL driver's page storage, 16 MB for a 2048-texel page) go to their own
    // mappings and out of the figure: left to glibc's sliding threshold, one sometimes landed in
    // the heap, and the driver frees an old page on its own schedule. Textures and pages are
    // counted on their own below.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    std::vector<Held> rounds;
    for (int r = 0; r < 24; ++r) {
        int placed = 0;
        for (int item = 1; item <= 4; ++item)
            placed += pw_field_test::drop(g, level, item, Vec2(c.finger.x + 70 * item, c.finger.y));
        ASSERT_EQ(placed, 4) << "round " << r << ": the pictures were placed";
        level->Create_Level_Complated();
        g.step();
        g.tapWorld(GameDriver::worldCenter(level->Complete_Btn[2]));
        g.advance(1.0);
        level = g.findLayer<Level_Base>();
        ASSERT_NE(level, nullptr);
        pw_level_test::closeHint(g, level);
        rounds.push_back(held());
    }
    auto lowest = [&](size_t from, size_t to) {
        double m = 1e9;
        for (size_t r = from; r < to; ++r) m = std::min(m, rounds[r].heapMb);
        return m;
    };
    // A third of a megabyte a replay would be four megabytes over these twelve.
    EXPECT_LT(lowest(16, 24) - lowest(4, 12), 0.5) << "the heap the level holds does not grow";
    for (size_t r = 4; r < rounds.size(); ++r) {
        EXPECT_EQ(rounds[r].textures, rounds[3].textures) << "round " << r;
        EXPECT_EQ(rounds[r].pages, rounds[3].pages) << "round " << r;
        EXPECT_EQ(rounds[r].soundBytes, rounds[3].soundBytes) << "round " << r;
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, FieldReplays,
                         ::testing::Values(ReplayCase{3, {150, 480}}, ReplayCase{8, {650, 380}}),
                         [](const ::testing::TestParamInfo<ReplayCase>& i) {
                             return "level" + std::to_string(i.param.level);
                         });

}  // namespace
