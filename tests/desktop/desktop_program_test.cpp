// The pebblewick program itself, run as a user runs it: options, the data folder and the
// screenshot of the last frame.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/programs.h"

namespace fs = std::filesystem;
using pw_test::readFile;

namespace {

fs::path scratchDir(const std::string& name) { return pw_test::scratchDir("program", name); }

// Runs the program with these arguments (in folder `cwd` when given) and returns its exit status
// (-1 when it did not exit). What it prints (both streams) goes to `output` when given.
int run(const std::vector<std::string>& args, const fs::path& cwd = {}, const fs::path& output = {}) {
    std::vector<std::string> all = {PW_DESKTOP_PROGRAM};
    all.insert(all.end(), args.begin(), args.end());
    pid_t pid = fork();
    if (pid == 0) {
        if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(125);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("EGL_PLATFORM", "surfaceless", 1);
        const char* out = output.empty() ? "/dev/null" : output.c_str();
        if (!freopen(out, "w", stdout) || dup2(fileno(stdout), fileno(stderr)) < 0) _exit(126);
        pw_test::execOrExit(all);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Width and height from a PNG's header; (0, 0) when the file is not a PNG.
std::pair<int, int> pngSize(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    unsigned char h[24] = {};
    if (!in.read(reinterpret_cast<char*>(h), sizeof h) || h[1] != 'P' || h[2] != 'N' || h[3] != 'G')
        return {0, 0};
    auto be = [&](int at) { return (h[at] << 24) | (h[at + 1] << 16) | (h[at + 2] << 8) | h[at + 3]; };
    return {be(16), be(20)};
}

struct ShotCase {
    int frames;
    const char* size;
    int w, h;
};

class DesktopProgramShot : public ::testing::TestWithParam<ShotCase> {};

TEST_P(DesktopProgramShot, WritesTheLastFrameAtTheEmulatedSizeAndKeepsTheStoreInTheDataDir) {
    const ShotCase& c = GetParam();
    fs::path dir = scratchDir("shot" + std::to_string(c.frames));
    fs::path shot = dir / "shot.png";
    std::vector<std::string> args = {"--headless",  "--frames",   std::to_string(c.frames), "--screenshot",
                                     shot.string(), "--data-dir", (dir / "data").string()};
    if (c.size) args.insert(args.end(), {"--size", c.size});
    EXPECT_EQ(run(args), 0);
    EXPECT_EQ(pngSize(shot), std::make_pair(c.w, c.h));
    EXPECT_TRUE(fs::exists(dir / "data" / "settings.sqlite"));
}

INSTANTIATE_TEST_SUITE_P(Cases, DesktopProgramShot,
                         ::testing::Values(ShotCase{1, nullptr, 1136, 640}, ShotCase{2, nullptr, 1136, 640},
                                           ShotCase{20, "2340x1080", 2340, 1080},
                                           ShotCase{3, "1080x1920", 1920, 1080}),
                         [](const auto& info) { return "Frames" + std::to_string(info.param.frames); });

TEST(DesktopProgram, APortraitSizeIsTheSameScreenTurnedToLandscapeSaidOnce) {
    fs::path dir = scratchDir("portrait");
    EXPECT_EQ(
        run({"--headless", "--frames", "2", "--size", "1080x1920", "--data-dir", (dir / "data").string()}, {},
            dir / "out.txt"),
        0);
    std::string out = readFile(dir / "out.txt");
    const std::string said = "1080x1920 is shown as 1920x1080";
    ASSERT_NE(out.find(said), std::string::npos) << out;
    EXPECT_EQ(out.find(said, out.find(said) + 1), std::string::npos) << "said once";
    // A landscape size is taken as it is, without a word.
    EXPECT_EQ(
        run({"--headless", "--frames", "2", "--size", "1920x1080", "--data-dir", (dir / "data").string()}, {},
            dir / "out2.txt"),
        0);
    EXPECT_EQ(readFile(dir / "out2.txt").find("shown as"), std::string::npos);
}

TEST(DesktopProgram, VersionPrintsTheVersionAndStartsNothing) {
    fs::path dir = scratchDir("version");
    EXPECT_EQ(run({"--version", "--data-dir", (dir / "data").string()}, {}, dir / "out.txt"), 0);
    EXPECT_EQ(readFile(dir / "out.txt"), std::string("pebblewick ") + PW_VERSION + "\n");
    EXPECT_FALSE(fs::exists(dir / "data" / "settings.sqlite"));
}

TEST(DesktopProgram, AnInputScriptPlaysTheGameAndABadOneIsAUsageError) {
    fs::path dir = scratchDir("input");
    std::ofstream(dir / "back.input") << "# the back key once the menu is up\n\n420 back\n";
    EXPECT_EQ(run({"--headless", "--frames", "440", "--input", (dir / "back.input").string(), "--data-dir",
                   (dir / "data").string()},
                  {}, dir / "out.txt"),
              0);
    // The menu's back key asks the host to confirm leaving; headless, there is no one to ask.
    EXPECT_NE(readFile(dir / "out.txt").find("Exit dialog: no window to ask in"), std::string::npos);
    for (const char* bad : {"12 jump 1 2\n", "12 down 5\n", "x down 1 2\n", "-3 back\n", "12 up 1 2 3\n"}) {
        std::ofstream(dir / "bad.input") << bad;
        EXPECT_EQ(run({"--headless", "--frames", "2", "--input", (dir / "bad.input").string(), "--data-dir",
                       (dir / "data").string()},
                      {}, dir / "bad.txt"),
                  2)
            << bad;
        EXPECT_NE(readFile(dir / "bad.txt").find("bad.input:1: not a step"), std::string::npos) << bad;
    }
    EXPECT_EQ(run({"--headless", "--frames", "2", "--input", (dir / "missing.input").string()}), 2);
}

TEST(DesktopProgram, AScreenshotNamedWithoutAFolderLandsWhereTheProgramRuns) {
    fs::path dir = scratchDir("relative");
    fs::create_directories(dir / "here");
    EXPECT_EQ(run({"--headless", "--frames", "2", "--screenshot", "shot.png", "--data-dir",
                   (dir / "data").string()},
                  dir / "here"),
              0);
    EXPECT_EQ(pngSize(dir / "here" / "shot.png"), std::make_pair(1136, 640));
    EXPECT_FALSE(fs::exists(dir / "data" / "shot.png"));
}

TEST(DesktopProgram, AScreenshotThatCannotBeWrittenIsAFailure) {
    fs::path dir = scratchDir("unwritable");
    fs::path shot = dir / "no-such-folder" / "shot.png";
    EXPECT_NE(run({"--headless", "--frames", "2", "--screenshot", shot.string(), "--data-dir",
                   (dir / "data").string()}),
              0);
    EXPECT_FALSE(fs::exists(shot));
}

TEST(DesktopProgram, BadOptionsStopWithAUsageError) {
    const std::vector<std::vector<std::string>> bad = {
        {"--size", "10x10"}, {"--size", "wide"}, {"--size"},  {"--frames", "0"},
        {"--level", "13"},   {"--level", "2a"},  {"--bogus"},
    };
    for (auto& args : bad) {
        std::string shown;
        for (auto& a : args) shown += a + " ";
        EXPECT_EQ(run(args), 2) << shown;
        std::vector<std::string> withVersion = args;
        withVersion.insert(withVersion.begin(), "--version");
        EXPECT_EQ(run(withVersion), 2) << "a bad option is an error also with --version: " << shown;
    }
}

}  // namespace
