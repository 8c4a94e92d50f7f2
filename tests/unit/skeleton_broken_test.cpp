// Bad skeleton and atlas files never crash the game: the node comes out empty (draws nothing,
// finds nothing) and one log line says why.
#include <gtest/gtest.h>

#include <cstdint>

#include "tests/unit/skeleton_fixture.h"

using namespace twig;
using namespace skeleton_test;

namespace {

struct SkeletonBrokenTest : ::testing::Test {
    FixtureFiles files;
    // The tests leave their nodes unreleased, so deferred references are drained here, while the
    // files member still exists: gtest destroys the fixture after TearDown.
    void TearDown() override { Ref::drainDeferred(); }

    // Loads json text (with the fixture atlas unless another is given) through a node.
    SkeletonAnimation* load(const std::string& json, int& logLines, const char* atlas = "fixture.atlas") {
        // Each call overwrites the same file, and the capture starts after that, so the count
        // holds just the lines logged while the node is built.
        files.dir.write("case.json", json);
        render_test::LogCapture logs;
        SkeletonAnimation* n = SkeletonAnimation::createWithFile("case.json", atlas);
        logLines = int(logs.lines.size());
        return n;
    }
};

// Swaps only the first match of from. If there is none, the test fails and the fixture comes back
// unchanged; without the guard, replace would throw at npos.
std::string fixtureWith(const std::string& from, const std::string& to) {
    std::string s = kSkeleton;
    size_t at = s.find(from);
    // EXPECT, since a fatal ASSERT returns without a value and cannot be used in a function that
    // returns a string.
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) s.replace(at, from.size(), to);
    return s;
}

TEST_F(SkeletonBrokenTest, EachBrokenFileGivesAnEmptyNodeAndOneLogLine) {
    // Cases built with fixtureWith change one place in a file that loads, so the refusal has one
    // cause. 4e30 still fits a float, whose largest value is about 3.4e38, so refusing it takes a
    // tighter bound than the type's own; 1e39 does not fit. The deep nesting would use up the
    // stack of a parser that recurses without a limit.
    struct Case {
        const char* what;
        std::string json;
    } cases[] = {
        {"not JSON", "skeleton, please"},
        {"a list at the top", "[1, 2, 3]"},
        {"no bones", R"({"bones": []})"},
        {"bones not a list", R"({"bones": 5})"},
        {"bone without a name", R"({"bones": [{"x": 1}]})"},
        {"name not text", R"({"bones": [{"name": 7}]})"},
        {"unknown parent", fixtureWith(R"("parent": "hip", "x": 30)", R"("parent": "elbow", "x": 30)")},
        {"a second root", fixtureWith(R"({"name": "free", "parent": "root",)", R"({"name": "free",)")},
        {"bone twice", fixtureWith(R"({"name": "free")", R"({"name": "arm")")},
        {"slot on an unknown bone", fixtureWith(R"("bone": "free")", R"("bone": "foot")")},
        {"bad colour", fixtureWith("ffffff80", "ffffzz80")},
        {"skin for an unknown slot", fixtureWith(R"("lid": {"red")", R"("cap": {"red")")},
        {"region not in the atlas", fixtureWith(R"("path": "trimmed")", R"("path": "purple")")},
        {"number as text", fixtureWith(R"("x": 4, "y": -2)", R"("x": "four", "y": -2)")},
        {"huge number", fixtureWith(R"("x": 4, "y": -2)", R"("x": 4e30, "y": -2)")},
        {"timeline for an unknown bone", fixtureWith(R"("free": {"scale")", R"("tail": {"scale")")},
        {"timeline for an unknown slot", fixtureWith(R"("lid": {"color")", R"("eye": {"color")")},
        {"key times going back", fixtureWith(R"({"time": 1.5, "x": 10)", R"({"time": 0.1, "x": 10)")},
        {"negative time", fixtureWith(R"({"time": 0.5, "x": 0)", R"({"time": -0.5, "x": 0)")},
        {"unknown curve", fixtureWith(R"("curve": "stepped")", R"("curve": "wobbly")")},
        {"curve of three numbers", fixtureWith("[0.25, 0.1, 0.6, 0.9]", "[0.25, 0.1, 0.6]")},
        {"huge curve number", fixtureWith("[0.25, 0.1, 0.6, 0.9]", "[0.25, 1e39, 0.6, 0.9]")},
        {"huge single curve", fixtureWith(R"("curve": "stepped")", R"("curve": 1e39)")},
        {"keys not a list",
         fixtureWith(R"("rotate": [{"time": 0, "angle": 170}, {"time": 1, "angle": -170}])",
                     R"("rotate": {"time": 0})")},
        {"angle as text", fixtureWith(R"("angle": 90)", R"("angle": "ninety")")},
        {"bad key colour", fixtureWith(R"("color": "00ff00ff")", R"("color": "green")")},
        {"nested a hundred thousand deep",
         R"({"bones": )" + std::string(100000, '[') + std::string(100000, ']') + "}"},
    };
    for (const Case& c : cases) {
        int lines = 0;
        SkeletonAnimation* n = load(c.json, lines);
        EXPECT_TRUE(n->isEmpty()) << c.what;
        EXPECT_EQ(lines, 1) << c.what;
        EXPECT_EQ(n->findAnimation("walk"), nullptr) << c.what;
        EXPECT_EQ(n->getSkeletonBounds().size.width, 0) << c.what;
    }
}

TEST_F(SkeletonBrokenTest, MissingFilesGiveAnEmptyNodeAndOneLogLine) {
    struct Case {
        const char* json;
        const char* atlas;
    } cases[] = {{"nowhere.json", "fixture.atlas"}, {"fixture.json", "nowhere.atlas"}, {"", ""}};
    for (const Case& c : cases) {
        render_test::LogCapture logs;
        SkeletonRenderer* n = SkeletonRenderer::createWithFile(c.json, c.atlas);
        EXPECT_TRUE(n->isEmpty()) << c.json << " " << c.atlas;
        EXPECT_EQ(logs.count("twig"), 1) << c.json << " " << c.atlas;
        // Together the two counts say that the single line is the one with this text.
        EXPECT_EQ(logs.count("twig", "is unusable"), 1);
    }
    // A broken atlas with a good skeleton.
    files.dir.write("broken.atlas", "fixture.png\nsize: 64,32\nred\n  xy: 0, 0\n  size: 99, 99\n");
    int lines = 0;
    // The region red is 99 x 99 on a page of 64 x 32, so it cannot fit.
    EXPECT_TRUE(load(kSkeleton, lines, "broken.atlas")->isEmpty());
    EXPECT_EQ(lines, 1);
}

TEST_F(SkeletonBrokenTest, EveryTruncationGivesAnEmptyNode) {
    const std::string full = kSkeleton;
    int tried = 0;
    // Cuts run from the empty text up to one at least two characters short. Only every fifth
    // length is tried, which keeps the number of loads down.
    for (size_t cut = 0; cut + 1 < full.size(); cut += 5) {
        int lines = 0;
        SkeletonAnimation* n = load(full.substr(0, cut), lines);
        EXPECT_TRUE(n->isEmpty()) << "cut at " << cut;
        EXPECT_EQ(lines, 1) << "cut at " << cut;
        ++tried;
    }
    // Guards against a fixture so short that the loop proves little: over 300 cuts, 5 apart, need
    // more than 1500 characters.
    EXPECT_GT(tried, 300);
    int lines = 0;
    // The whole text loads without a log line, so the refusals above come from the cuts.
    EXPECT_FALSE(load(full, lines)->isEmpty());
    EXPECT_EQ(lines, 0);
}

TEST_F(SkeletonBrokenTest, ScrambledFilesNeverCrashAndLogAtMostOnce) {
    const std::string full = kSkeleton;
    const std::string alphabet = "{}[]\":,-.0123456789e \nabxyz";
    // A fixed seed gives the same 400 texts on each run, so a failure can be repeated.
    uint32_t seed = 12345;
    auto next = [&seed]() {
        // Unsigned overflow wraps at 32 bits by definition, which this generator relies on. The
        // low bits of such a sequence repeat after few steps, so the shift throws the lowest 8
        // away.
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    int loaded = 0, refused = 0;
    for (int i = 0; i < 400; ++i) {
        std::string s = full;
        int edits = 1 + int(next() % 3);
        for (int k = 0; k < edits; ++k) s[next() % s.size()] = alphabet[next() % alphabet.size()];
        int lines = 0;
        SkeletonAnimation* n = load(s, lines);
        EXPECT_LE(lines, 1) << s;
        if (n->isEmpty()) {
            ++refused;
            continue;
        }
        ++loaded;
        // Whatever survived must animate and measure safely.
        for (auto& a : n->getSkeletonData()->getAnimations()) {
            n->setAnimation(0, a->getName(), true);
            // Five steps of 0.3 s carry each animation 1.5 s forward before the next one replaces
            // it on track 0.
            for (int f = 0; f < 5; ++f) n->update(0.3f);
        }
        n->getSkeletonBounds();
    }
    // Both outcomes happen, so the fuzzing reaches past the parser.
    EXPECT_GT(loaded, 0);
    EXPECT_GT(refused, 0);
}

}  // namespace
