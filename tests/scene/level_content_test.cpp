// A level's content file: what the reader refuses (each fault named, nothing half-read), and a
// level whose file is bad never opens, whichever way it is asked for.
#include "levels/level_content.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/scene/engine.h"
#include "levels/level_one.h"
#include "levels/level_parts.h"
#include "levels/levels.h"
#include "tests/scene/level_support.h"
#include "tests/support/content_override.h"
#include "tests/support/files.h"

using namespace twig;
using namespace pw_level_test;

namespace {

// Breaks a good level file in one place, hands it to the reader and checks that no content comes
// back and that the reason names the fault. The faults are tables of cases, edited mostly through
// replaced(), and the untouched file of level 1 is read once to fix what a good result looks like.
// Other tests write the damaged text over the real resource and ask for the level's scene. There
// the refusal shows as a null scene, a log line with the file's name, and the running scene still
// in place two frames later.
std::string levelOneText() { return pw_test::readFile(PW_TEST_RESOURCES "/level_1.json"); }

// Changes the first match and no later one, so the search text must be long enough to meet the
// intended entry first. When it is not found the test fails here, and the text goes back unedited
// so the caller can run on.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << "the fixture no longer holds " << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// Pins the good values the refused cases start from. Tags go by blocks of eight: items 1 and 8
// both give 10, item 9 gives 20 and item 24 gives 30.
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
    // Item 25 is one past the last of the 24, and the answer for an item in no category is 0.
    EXPECT_EQ(c->categoryTag(25), 0);
    ASSERT_EQ(c->slots.size(), 5u);
    EXPECT_EQ(c->slots[4], Vec2(1040, 95));
    // Targets are indexed by item number, so the last of 24 items sits at 24, while slots count
    // from 0 and the fifth is at 4.
    EXPECT_EQ(c->targetPos[24], Vec2(225, 128));
    EXPECT_EQ(c->ruleFloat("landing_lift", 0), 50);
    // A rule the file lacks gives back the caller's default and is not an error.
    EXPECT_EQ(c->ruleFloat("no.such.rule", -3), -3);
}

struct BadContent {
    const char* name;
    // A function and not a pair of texts, because some cases replace the whole file or cut it in
    // half.
    std::function<std::string(const std::string&)> edit;
    // A fragment of the expected reason, so the wording around it may change without breaking the
    // case.
    const char* says;
};

class LevelContentRefused : public ::testing::TestWithParam<BadContent> {};

TEST_P(LevelContentRefused, WithOneReasonAndNoContent) {
    std::string error;
    // The level asked for stays 1 in every case, which is why a file that calls itself level 2
    // must be refused.
    EXPECT_EQ(LevelContent::parse(1, GetParam().edit(levelOneText()), &error), nullptr);
    EXPECT_NE(error.find(GetParam().says), std::string::npos) << error;
}

// The first cases are not usable JSON objects at all; the later ones stay well-formed and break
// one rule of the content. In the gap case the second category starts at 10 in place of 9 while
// the first still ends at 8, so item 9 belongs to none.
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
                       // Item 9 opens the second category, so a claim to category 1, which ends at
                       // 8, contradicts the ranges given in the same file.
                       return replaced(t, "{\"item\": 9, \"category\": 2", "{\"item\": 9, \"category\": 1");
                   },
                   "range of its category"},
        // A picture pattern is handed to printf: only one %d may be in it.
        BadContent{"pattern_that_reads_a_string",
                   [](const std::string& t) {
                       // The %d stays in the pattern, so the count of numbers is still right and
                       // the added %s is the one thing left to refuse.
                       return replaced(t, "\"Level_1_Panel_Item_%d.png\"", "\"Level_1_%s_Item_%d.png\"");
                   },
                   "only one %d"},
        BadContent{"pattern_without_number",
                   [](const std::string& t) {
                       // The search text runs on into the next key, which ties the edit to the
                       // entry where a pickup key follows the pattern.
                       return replaced(t, "\"Level_1_Main_Item_%d.png\", \"pickup",
                                       "\"Level_1_Main_Item.png\", \"pickup");
                   },
                   "must hold one %d"},
        BadContent{"bin_that_is_no_piece",
                   [](const std::string& t) {
                       // The piece keeps its name basket_1; what changes is the reference to it,
                       // which then points at nothing.
                       return replaced(t, "\"bins\": [\"basket_1\"", "\"bins\": [\"basket_9\"");
                   },
                   "not a piece"},
        BadContent{"target_missing", [](const std::string& t) { return replaced(t, ", [225, 128]]", "]"); },
                   "one point per item"},
        BadContent{"slot_not_a_point",
                   [](const std::string& t) { return replaced(t, "[1040, 95]", "[1040]"); }, "not a point"},
        BadContent{"completion_node_unknown",
                   [](const std::string& t) {
                       // Here too the name is valid text, so the fault shows only when the reader
                       // looks it up.
                       return replaced(t, "\"completion\": \"basket_1\"", "\"completion\": \"nowhere\"");
                   },
                   "\"completion\""}),
    [](const auto& info) { return std::string(info.param.name); });

// Every number a content file gives has a range, and a pattern is only ever a pattern: a theme
// edit or a damaged file is refused by the reader, never overflows, turns into an infinity, a
// colour wrapped into a byte or a printf format.
struct OutOfRange {
    const char* name;
    // Picks the file to damage, because the fields under test are spread over several levels:
    // labels in 11, stage scales in 7, a rule limit in 3.
    int level;
    // Carries neighbouring fields where a value alone is not unique: two entries of level 1 sit at
    // [341, 327], and the "z" after it tells them apart.
    const char* from;
    const char* to;
    const char* says;
};

class LevelContentOutOfRange : public ::testing::TestWithParam<OutOfRange> {};

TEST_P(LevelContentOutOfRange, IsRefusedWithItsReason) {
    const OutOfRange& c = GetParam();
    std::string text =
        pw_test::readFile(std::string(PW_TEST_RESOURCES) + "/level_" + std::to_string(c.level) + ".json");
    std::string error;
    // The number passed in matches the file that was read, so the check on the file's own level
    // number cannot be what refuses it.
    EXPECT_EQ(LevelContent::parse(c.level, replaced(text, c.from, c.to), &error), nullptr);
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
}

// The values sit where a careless conversion would go wrong. 2147483647 is the largest 32-bit int,
// so adding 1 to it would overflow; -2147483649 is one below the smallest. 1e39 is a fine double
// but beyond the largest float, about 3.4e38, and would turn into infinity. A colour of 256 would
// wrap to 0 in a byte.
INSTANTIATE_TEST_SUITE_P(
    Cases, LevelContentOutOfRange,
    ::testing::Values(
        OutOfRange{"category_last_at_the_top_of_int", 1, "\"last\": 8,", "\"last\": 2147483647,",
                   "\"last\" is outside 1 to 1000"},
        OutOfRange{"category_tag_negative", 1, "\"tag\": 20, \"first\"", "\"tag\": -20, \"first\"",
                   "\"tag\" is outside"},
        OutOfRange{"target_scale_huge", 12, "\"target_scale\": 0.75", "\"target_scale\": 1e39",
                   "\"target_scale\" is outside"},
        OutOfRange{"piece_far_beyond_float", 1, "\"pos\": [341, 327], \"z\": 0, \"tag\": 10",
                   "\"pos\": [1e39, 327], \"z\": 0, \"tag\": 10", "\"pos\" is outside the field"},
        OutOfRange{"piece_at_minus_1e308", 1, "\"pos\": [499, 120], \"z\": 0",
                   "\"pos\": [499, -1e308], \"z\": 0", "\"pos\" is outside the field"},
        OutOfRange{"panel_far_out", 1, "\"pos\": [1039, 310]", "\"pos\": [1039, 310000]",
                   "outside the field"},
        OutOfRange{"target_far_out", 1, "[225, 128]]", "[225, 1e30]]", "a target is outside the field"},
        OutOfRange{"piece_z_huge", 1, "\"pos\": [341, 327], \"z\": 2",
                   "\"pos\": [341, 327], \"z\": 2000000000", "\"z\" is outside"},
        OutOfRange{"drag_scale_zero", 1, "\"pickup_scale\": 1.0", "\"pickup_scale\": 0",
                   "\"pickup_scale\" is outside"},
        OutOfRange{"label_colour_below_int", 11, "[109, 38, 19]", "[-2147483649, 38, 19]",
                   "\"colour\" needs three"},
        OutOfRange{"label_colour_above_a_byte", 11, "[109, 38, 19]", "[109, 256, 19]",
                   "\"colour\" needs three"},
        OutOfRange{"label_size_huge", 11, "\"size\": 40", "\"size\": 40000", "\"size\" is outside"},
        OutOfRange{"rule_point_beyond_float", 11, "\"show_pos\": [588, 443]", "\"show_pos\": [588, 1e39]",
                   "a number in \"rules\" is outside"},
        OutOfRange{"rule_limit_at_minus_1e308", 3, "\"max_x\": 972", "\"max_x\": -1e308",
                   "a number in \"rules\" is outside"},
        OutOfRange{"board_item_reading_a_string", 7, "\"Level_7_Main_Item_%d.png\"", "\"%s..%n\"",
                   "may hold only one %d"},
        OutOfRange{"board_item_with_two_numbers", 7, "\"Level_7_Main_Item_%d.png\"", "\"Level_%d_%d.png\"",
                   "must hold one %d"},
        OutOfRange{"stage_scale_negative", 7, "[1.0, 0.8, 0.6]", "[1.0, -0.8, 0.6]",
                   "\"scales\" holds a bad scale"}),
    [](const auto& info) { return std::string(info.param.name); });

// A pattern becomes a name by replacing its one %d: what else it holds is never read as a format.
TEST(LevelContent, APictureNameIsMadeWithoutPrintf) {
    EXPECT_EQ(level_parts::formatted("Level_%d_Bg.png", 7), "Level_7_Bg.png");
    // The other percent signs come through untouched, and 12 takes the place of %d alone.
    EXPECT_EQ(level_parts::formatted("%s%n%d%x", 12), "%s%n12%x");
    // The result is 301 characters long and must come back whole, which a short fixed buffer could
    // not do.
    EXPECT_EQ(level_parts::formatted(std::string(300, 'a') + "%d", 3), std::string(300, 'a') + "3");
}

// Takes a pattern the reader refuses through the whole opening path, to show that the refusal
// reaches the game as a null scene and a log line.
TEST(LevelContent, ALevelWithAPrintfPatternInItsRulesDoesNotOpen) {
    GameDriver g;
    startLevelOne(g);
    Scene* running = g.scene();
    // The override lasts as long as this object, so it has to be alive when the scene is asked
    // for.
    pw_test::ResourceOverride files;
    files.write("level_7.json", replaced(pw_test::readFile(PW_TEST_RESOURCES "/level_7.json"),
                                         "\"Level_7_Main_Item_%d.png\"", "\"%s..%n\""));
    EXPECT_EQ(createLevelScene(7), nullptr);
    EXPECT_TRUE(
        g.logContains("Level content level_7.json: a pattern in \"rules\" may hold only one %d; the level "
                      "does not open"));
    // Two frames give a wrongly queued scene change the time to show itself before the scenes are
    // compared.
    g.step(2);
    EXPECT_EQ(g.scene(), running);
}

// What a level needs of its content beyond the reader's checks: the same refusal, the same line.
struct LevelNeeds {
    const char* name;
    int level;
    const char* from;
    const char* to;
    // The whole reason and not a fragment, because the test builds the complete log line around
    // it.
    const char* says;
};

class LevelContentLacking : public ::testing::TestWithParam<LevelNeeds> {};

// These edits leave a file the reader has no quarrel with, so the refusal has to come from the
// level's own demands, in the same form of log line.
TEST_P(LevelContentLacking, TheLevelDoesNotOpenAndSaysWhy) {
    const LevelNeeds& c = GetParam();
    GameDriver g;
    startLevelOne(g);
    Scene* running = g.scene();
    const std::string file = "level_" + std::to_string(c.level) + ".json";
    pw_test::ResourceOverride files;
    files.write(file, replaced(pw_test::readFile(std::string(PW_TEST_RESOURCES) + "/" + file), c.from, c.to));
    EXPECT_EQ(createLevelScene(c.level), nullptr);
    EXPECT_TRUE(g.logContains("Level content " + file + ": " + c.says + "; the level does not open"));
    g.step(2);
    EXPECT_EQ(g.scene(), running);
}

// Both an empty slot list and one that is a single slot short are tried, so a check for "any slots
// at all" would not pass. Renaming board_2 leaves the number of pieces as it was and breaks the
// lookup by name.
INSTANTIATE_TEST_SUITE_P(
    Cases, LevelContentLacking,
    ::testing::Values(LevelNeeds{"stage_without_slots", 7, "\"slots\": [[402, 87], [580, 87], [750, 87]]",
                                 "\"slots\": []", "level 7 needs a slot for each of its three items"},
                      LevelNeeds{"stage_with_two_slots", 7, "[[402, 87], [580, 87], [750, 87]]",
                                 "[[402, 87], [580, 87]]",
                                 "level 7 needs a slot for each of its three items"},
                      LevelNeeds{"stage_without_its_middle_board", 7, "\"name\": \"board_2\"",
                                 "\"name\": \"board_9\"", "level 7 needs the pieces board_1 to board_3"}),
    [](const auto& info) { return std::string(info.param.name); });

// However the level is asked for (the level select, the replay, the desktop's --level), a bad
// file means no scene, one log line naming the file, and the running scene stays.
TEST(LevelContent, ALevelWhoseFileIsMissingOrBrokenDoesNotOpen) {
    GameDriver g;
    Level_One* level = startLevelOne(g);
    Scene* running = g.scene();
    {
        // The inner block ends the override, so that the last check finds the real file again.
        pw_test::ResourceOverride files;
        // Renaming the key leaves valid JSON with a required entry gone.
        files.write("level_1.json", replaced(levelOneText(), "\"unlocks\"", "\"unlocked\""));
        EXPECT_EQ(createLevelScene(1), nullptr);
        // The layer's own create() must refuse as well, since it can be called without going
        // through createLevelScene().
        EXPECT_EQ(Level_One::create(), nullptr);
        EXPECT_TRUE(
            g.logContains("Level content level_1.json: \"unlocks\" is missing; the level does not open"));
    }
    EXPECT_EQ(LevelContent::load(99), nullptr);
    EXPECT_TRUE(g.logContains("Level content level_99.json: cannot be read; the level does not open"));
    g.step(2);
    EXPECT_EQ(g.scene(), running);
    // The same layer object as at the start, so the level was not quietly rebuilt either.
    EXPECT_EQ(g.findLayer<Level_One>(), level);
    // With its file back, the level opens again.
    EXPECT_NE(createLevelScene(1), nullptr);
}

}  // namespace
