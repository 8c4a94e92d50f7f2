// A level's content file: what the reader refuses (each fault named, nothing half-read), and a
// level whose file is bad never opens, whichever way it is asked for.
#include "levels/level_content.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/scene/engine.h"
#include "levels/level_one.h"
#include "levels/levels.h"
#include "tests/scene/level_support.h"
#include "tests/support/content_override.h"
#include "tests/support/files.h"

using namespace twig;
using namespace pw_level_test;

namespace {

std::string levelOneText() { return pw_test::readFile(PW_TEST_RESOURCES "/level_1.json"); }

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << "the fixture no longer holds " << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

TEST(LevelContent, TheShippedFileOfLevelOneReadsAsItsTableSays) {
    std::string error;
    auto c = LevelContent::parse(1, levelOneText(), &error);
    ASSERT_NE(c, nullptr) << error;
    EXPECT_EQ(c->itemCount(), 24);
    EXPECT_EQ(c->unlockKey, "Is_Level_Open_2");
    EXPECT_EQ(c->drop, DropStyle::FlyToTarget);
    EXPECT_EQ(c->categoryTag(1), 10);
    EXPECT_EQ(c->categoryTag(8), 10);
    EXPECT_EQ(c->categoryTag(9), 20);
    EXPECT_EQ(c->categoryTag(24), 30);
    EXPECT_EQ(c->categoryTag(25), 0);
    ASSERT_EQ(c->slots.size(), 5u);
    EXPECT_EQ(c->slots[4], Vec2(1040, 95));
    EXPECT_EQ(c->targetPos[24], Vec2(225, 128));
    EXPECT_EQ(c->ruleFloat("landing_lift", 0), 50);
    EXPECT_EQ(c->ruleFloat("no.such.rule", -3), -3);
}

struct BadContent {
    const char* name;
    std::function<std::string(const std::string&)> edit;
    const char* says;
};

class LevelContentRefused : public ::testing::TestWithParam<BadContent> {};

TEST_P(LevelContentRefused, WithOneReasonAndNoContent) {
    std::string error;
    EXPECT_EQ(LevelContent::parse(1, GetParam().edit(levelOneText()), &error), nullptr);
    EXPECT_NE(error.find(GetParam().says), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, LevelContentRefused,
    ::testing::Values(
        BadContent{"empty", [](const std::string&) { return std::string(); }, "not JSON"},
        BadContent{"cut_short", [](const std::string& t) { return t.substr(0, t.size() / 2); }, "not JSON"},
        BadContent{"a_list", [](const std::string&) { return std::string("[1, 2]"); }, "not a JSON object"},
        BadContent{"another_levels_file",
                   [](const std::string& t) { return replaced(t, "\"level\": 1", "\"level\": 2"); },
                   "file of level 2"},
        BadContent{
            "unknown_drop_style",
            [](const std::string& t) { return replaced(t, "\"drop\": \"fly\"", "\"drop\": \"bounce\""); },
            "\"drop\""},
        BadContent{"gap_between_categories",
                   [](const std::string& t) { return replaced(t, "\"first\": 9", "\"first\": 10"); }, "gap"},
        BadContent{"item_twice",
                   [](const std::string& t) { return replaced(t, "{\"item\": 2,", "{\"item\": 1,"); },
                   "listed twice"},
        BadContent{"item_in_another_category",
                   [](const std::string& t) {
                       return replaced(t, "{\"item\": 9, \"category\": 2", "{\"item\": 9, \"category\": 1");
                   },
                   "range of its category"},
        // A picture pattern is handed to printf: only one %d may be in it.
        BadContent{"pattern_that_reads_a_string",
                   [](const std::string& t) {
                       return replaced(t, "\"Level_1_Panel_Item_%d.png\"", "\"Level_1_%s_Item_%d.png\"");
                   },
                   "only one %d"},
        BadContent{"pattern_without_number",
                   [](const std::string& t) {
                       return replaced(t, "\"Level_1_Main_Item_%d.png\", \"pickup",
                                       "\"Level_1_Main_Item.png\", \"pickup");
                   },
                   "must hold one %d"},
        BadContent{"bin_that_is_no_piece",
                   [](const std::string& t) {
                       return replaced(t, "\"bins\": [\"basket_1\"", "\"bins\": [\"basket_9\"");
                   },
                   "not a piece"},
        BadContent{"target_missing", [](const std::string& t) { return replaced(t, ", [225, 128]]", "]"); },
                   "one point per item"},
        BadContent{"slot_not_a_point",
                   [](const std::string& t) { return replaced(t, "[1040, 95]", "[1040]"); }, "not a point"},
        BadContent{"completion_node_unknown",
                   [](const std::string& t) {
                       return replaced(t, "\"completion\": \"basket_1\"", "\"completion\": \"nowhere\"");
                   },
                   "\"completion\""}),
    [](const auto& info) { return std::string(info.param.name); });

// However the level is asked for (the level select, the replay, the desktop's --level), a bad
// file means no scene, one log line naming the file, and the running scene stays.
TEST(LevelContent, ALevelWhoseFileIsMissingOrBrokenDoesNotOpen) {
    GameDriver g;
    Level_One* level = startLevelOne(g);
    Scene* running = g.scene();
    {
        pw_test::ResourceOverride files;
        files.write("level_1.json", replaced(levelOneText(), "\"unlocks\"", "\"unlocked\""));
        EXPECT_EQ(createLevelScene(1), nullptr);
        EXPECT_EQ(Level_One::create(), nullptr);
        EXPECT_TRUE(
            g.logContains("Level content level_1.json: \"unlocks\" is missing; the level does not open"));
    }
    EXPECT_EQ(LevelContent::load(99), nullptr);
    EXPECT_TRUE(g.logContains("Level content level_99.json: cannot be read; the level does not open"));
    g.step(2);
    EXPECT_EQ(g.scene(), running);
    EXPECT_EQ(g.findLayer<Level_One>(), level);
    // With its file back, the level opens again.
    EXPECT_NE(createLevelScene(1), nullptr);
}

}  // namespace
