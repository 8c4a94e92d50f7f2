// The level's picture button captures the screen to "Saved_Image.png" in the data folder: a link
// planted under that name is never written through, and the share does not open on it.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "app/base/globals.h"
#include "levels/level_one.h"
#include "tests/scene/level_support.h"
#include "tests/support/files.h"

namespace fs = std::filesystem;
using namespace pw_level_test;

namespace {

// One way of planting a link. The callback gets the path the capture will use and a folder outside
// the data folder for the link to point into.
struct Planted {
    const char* name;
    std::function<void(const fs::path& file, const fs::path& outside)> plant;
};

class CaptureOverLink : public ::testing::TestWithParam<Planted> {};

TEST_P(CaptureOverLink, LeavesWhatTheLinkPointsAtAlone) {
    GameDriver g;
    Level_One* level = readyLevelOne(g);
    // Brings up the complete popup directly, without playing the level, because the picture button
    // belongs to it.
    level->Create_Level_Complated();
    g.step();
    fs::path outside = pw_test::scratchDir("capture", GetParam().name);
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // link is planted.
    std::ofstream(outside / "theirs.png") << "someone else's file";
    const fs::path file = fs::path(g.dataDir()) / "Saved_Image.png";
    GetParam().plant(file, outside);

    // Clears earlier host calls, so the sharePhoto count is for this tap.
    g.host().clear();
    g.tapWorld(GameDriver::worldCenter(level->Complete_Btn[3]));
    g.step(2);
    EXPECT_EQ(pw_test::readFile(outside / "theirs.png"), "someone else's file");
    EXPECT_FALSE(fs::exists(outside / "made.png")) << "a dangling link's target is not made";
    EXPECT_EQ(g.host().count("sharePhoto"), 0) << "no sheet opens on a link";
    // is_symlink looks at the link itself, so it holds for the dangling case too, where
    // exists(file) would be false.
    EXPECT_TRUE(fs::is_symlink(file)) << "the link is left for the player to see, not followed";
    EXPECT_TRUE(level->Complete_Layer->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Cases, CaptureOverLink,
                         ::testing::Values(Planted{"link_to_a_file",
                                                   [](const fs::path& f, const fs::path& o) {
                                                       fs::create_symlink(o / "theirs.png", f);
                                                   }},
                                           Planted{"dangling_link",
                                                   [](const fs::path& f, const fs::path& o) {
                                                       // Nothing has created made.png, so its appearance
                                                       // would mean the capture wrote through the link.
                                                       fs::create_symlink(o / "made.png", f);
                                                   }}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
