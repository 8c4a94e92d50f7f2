// The pebblewick program itself, run as a user runs it: options, the data folder and the
// screenshot of the last frame.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/desktop/option_table.h"
#include "tests/support/files.h"
#include "tests/support/programs.h"

namespace fs = std::filesystem;
using pw_test::readFile;

namespace {

fs::path scratchDir(const std::string& name) { return pw_test::scratchDir("program", name); }

// Runs the program with these arguments (in folder `cwd` when given) and returns its exit status
// (-1 when it did not exit). What it prints (both streams) goes to `output` when given.
int run(const std::vector<std::string>& args, const fs::path& cwd = {}, const fs::path& output = {}) {
    // The whole argument list is built before the fork, so the child only has to set up its
    // surroundings and start the program.
    std::vector<std::string> all = {PW_DESKTOP_PROGRAM};
    all.insert(all.end(), args.begin(), args.end());
    pid_t pid = fork();
    if (pid == 0) {
        // The child leaves with _exit, which skips the exit handlers and the buffered output it
        // inherited from the test process. The statuses 125 and 126 differ from the 0 and 2 the
        // tests expect, so a failed setup is not taken for either. The folder changes before the
        // output file is opened, so a relative `output` would be resolved inside `cwd`.
        if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(125);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("EGL_PLATFORM", "surfaceless", 1);
        const char* out = output.empty() ? "/dev/null" : output.c_str();
        // Standard error is made a duplicate of standard output, so both share one file position
        // and their lines follow each other instead of overwriting. Tests that must tell the
        // streams apart use runApart.
        if (!freopen(out, "w", stdout) || dup2(fileno(stdout), fileno(stderr)) < 0) _exit(126);
        // This call must not come back: a child that returned from here would carry on as a second
        // copy of the test process.
        pw_test::execOrExit(all);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
    // A program ended by a signal has no exit status and gives -1, so a crash fails a check for 0
    // and also a check for the usage error 2.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The program's two streams apart, and its exit status.
struct ProgramRun {
    // Stays -1 unless the program was started, waited for and ended by itself.
    int status = -1;
    std::string out, err;
};

// `env` entries are "NAME=value" or a bare "NAME" to take away.
ProgramRun runApart(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
    // Calls share one folder, so the counter keeps their files apart. It goes up only in the
    // second name, which gives both files of a run the same number: out0 with err0, then out1 with
    // err1.
    static int n = 0;
    fs::path dir = scratchDir("apart");
    fs::path out = dir / ("out" + std::to_string(n)), err = dir / ("err" + std::to_string(n++));
    std::vector<std::string> all = {PW_DESKTOP_PROGRAM};
    all.insert(all.end(), args.begin(), args.end());
    pid_t pid = fork();
    if (pid == 0) {
        // These defaults are set before the loop over `env`, so a caller's entry can replace or
        // remove them.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("EGL_PLATFORM", "surfaceless", 1);
        // "NAME=value" sets, a bare "NAME" takes it away.
        for (const std::string& e : env) {
            // putenv keeps the pointer it is given instead of copying the text, so each setting
            // gets a copy of its own that is left allocated until the program replaces this
            // process.
            if (e.find('=') == std::string::npos)
                unsetenv(e.c_str());
            else
                putenv(strdup(e.c_str()));
        }
        if (!freopen(out.c_str(), "w", stdout) || !freopen(err.c_str(), "w", stderr)) _exit(126);
        pw_test::execOrExit(all);
    }
    ProgramRun r;
    int status = 0;
    // The wait has to come before the files are read below, since only then has the program
    // written everything.
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) r.status = WEXITSTATUS(status);
    r.out = readFile(out);
    r.err = readFile(err);
    return r;
}

// Splits at newlines without keeping them. A newline at the very end adds no empty last line, but
// a blank line in the middle counts: "a\n\nb\n" gives "a", "" and "b", and empty text gives no
// lines at all. The tests that count lines rely on this.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        // A last line without a newline still counts. `at` then moves one past the end of the
        // text, which stops the loop.
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

// Width and height from a PNG's header; (0, 0) when the file is not a PNG.
std::pair<int, int> pngSize(const fs::path& p) {
    // The 24 bytes are the 8 of the signature, 8 for the length and type of the first chunk, then
    // 4 each for width and height. A shorter file fails the read and gives (0, 0).
    std::ifstream in(p, std::ios::binary);
    unsigned char h[24] = {};
    if (!in.read(reinterpret_cast<char*>(h), sizeof h) || h[1] != 'P' || h[2] != 'N' || h[3] != 'G')
        return {0, 0};
    // PNG stores numbers with the high byte first. A width of 1136 is the bytes 0, 0, 4, 112, and
    // 4 * 256 + 112 = 1136.
    auto be = [&](int at) { return (h[at] << 24) | (h[at + 1] << 16) | (h[at + 2] << 8) | h[at + 3]; };
    return {be(16), be(20)};
}

// `size` is the --size value, or nullptr to leave the option out and get the default screen. `w`
// and `h` are what the written picture must measure, which for a portrait size is the two sides
// swapped.
struct ShotCase {
    int frames;
    const char* size;
    int w, h;
};

class DesktopProgramShot : public ::testing::TestWithParam<ShotCase> {};

TEST_P(DesktopProgramShot, WritesTheLastFrameAtTheEmulatedSizeAndKeepsTheStoreInTheDataDir) {
    const ShotCase& c = GetParam();
    // The frame count names the folder here and the test case below, so two cases must not use the
    // same count.
    fs::path dir = scratchDir("shot" + std::to_string(c.frames));
    fs::path shot = dir / "shot.png";
    std::vector<std::string> args = {"--headless",  "--frames",   std::to_string(c.frames), "--screenshot",
                                     shot.string(), "--data-dir", (dir / "data").string()};
    // Without a size the option is left out altogether, which is how the 1136 x 640 default gets
    // tested.
    if (c.size) args.insert(args.end(), {"--size", c.size});
    EXPECT_EQ(run(args), 0);
    EXPECT_EQ(pngSize(shot), std::make_pair(c.w, c.h));
    EXPECT_TRUE(fs::exists(dir / "data" / "settings.sqlite"));
}

// One frame is the shortest run allowed, so the picture must already be there after the first. The
// last case asks for 1080x1920 and expects a file 1920 wide and 1080 high.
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
    // The second search starts one character after the first hit, so it finds only a repeat. Both
    // streams are in this file, so a repeat on either would be caught.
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
    // The comparison is exact and covers both streams, so a single extra log line would fail it.
    // The missing store below shows that the run ended before the data folder was put to use.
    EXPECT_EQ(readFile(dir / "out.txt"), std::string("pebblewick ") + PW_VERSION + "\n");
    EXPECT_FALSE(fs::exists(dir / "data" / "settings.sqlite"));
}

TEST(DesktopProgram, AnInputScriptPlaysTheGameAndABadOneIsAUsageError) {
    fs::path dir = scratchDir("input");
    // The comment and the blank line must be accepted and skipped. The key is due at frame 420 and
    // the run lasts 440, which leaves the game some frames to answer it.
    std::ofstream(dir / "back.input") << "# the back key once the menu is up\n\n420 back\n";
    EXPECT_EQ(run({"--headless", "--frames", "440", "--input", (dir / "back.input").string(), "--data-dir",
                   (dir / "data").string()},
                  {}, dir / "out.txt"),
              0);
    // The menu's back key asks the host to confirm leaving; headless, there is no one to ask.
    EXPECT_NE(readFile(dir / "out.txt").find("Exit dialog: no window to ask in"), std::string::npos);
    // Each script breaks one rule: an unknown action, a missing coordinate, a frame that is not a
    // number, a negative frame, and a word too many.
    for (const char* bad : {"12 jump 1 2\n", "12 down 5\n", "x down 1 2\n", "-3 back\n", "12 up 1 2 3\n"}) {
        // The temporary stream closes at the end of this statement, so the script is complete on
        // disk before the program starts. Opening it again empties the file of the previous case.
        std::ofstream(dir / "bad.input") << bad;
        EXPECT_EQ(run({"--headless", "--frames", "2", "--input", (dir / "bad.input").string(), "--data-dir",
                       (dir / "data").string()},
                      {}, dir / "bad.txt"),
                  2)
            << bad;
        EXPECT_NE(readFile(dir / "bad.txt").find("bad.input:1: not a step"), std::string::npos) << bad;
    }
    // A script that is not there gives the same status as one that cannot be understood.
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
    // The parent folder is never created, so the picture has nowhere to go. The test asks only for
    // a status other than 0 and does not fix which one.
    EXPECT_NE(run({"--headless", "--frames", "2", "--screenshot", shot.string(), "--data-dir",
                   (dir / "data").string()}),
              0);
    EXPECT_FALSE(fs::exists(shot));
}

TEST(DesktopProgram, BadOptionsStopWithAUsageError) {
    // The list covers values outside the range, values that are not numbers, a number with a
    // letter after it, an option with its value missing and an unknown option.
    const std::vector<std::vector<std::string>> bad = {
        {"--size", "10x10"}, {"--size", "wide"}, {"--size"},  {"--frames", "0"},
        {"--level", "13"},   {"--level", "2a"},  {"--bogus"},
    };
    for (auto& args : bad) {
        std::string shown;
        for (auto& a : args) shown += a + " ";
        EXPECT_EQ(run(args), 2) << shown;
        std::vector<std::string> withVersion = args;
        // --version goes first on purpose: a parser that acted on it at once would print the
        // version and never see the bad option behind it.
        withVersion.insert(withVersion.begin(), "--version");
        EXPECT_EQ(run(withVersion), 2) << "a bad option is an error also with --version: " << shown;
    }
}

TEST(DesktopProgram, HelpHasOneLineForEveryOptionOfTheTableAndTheKeysAndFiles) {
    ProgramRun r = runApart({"--help"});
    ASSERT_EQ(r.status, 0);
    std::vector<std::string> lines = linesOf(r.out);
    for (const OptionSpec& o : optionTable()) {
        // Lines are counted, not just looked for, so an option that is missing and one that is
        // listed twice both fail.
        int found = 0;
        for (const std::string& l : lines) {
            // The space after the name keeps a longer option that begins with the same letters
            // from matching.
            std::string lead = std::string("  ") + o.name + " ";
            found += l.compare(0, lead.size(), lead) == 0 && l.find(o.help) != std::string::npos;
        }
        EXPECT_EQ(found, 1) << o.name << " in\n" << r.out;
    }
    for (const char* word : {"F11", "Escape", "Backspace", "Enter", "settings.sqlite", "pebblewick/window"})
        EXPECT_NE(r.out.find(word), std::string::npos) << word;
    EXPECT_EQ(r.err, "");
}

TEST(DesktopProgram, TheParserTakesEveryOptionOfTheTableAndNothingElse) {
    // A lower limit on the table, without which an empty or cut one would let the loop below pass
    // with nothing checked.
    ASSERT_GE(optionTable().size(), 18u);
    for (const OptionSpec& o : optionTable()) {
        std::vector<std::string> args = {o.name};
        if (o.value) args.push_back(o.example);
        args.push_back("--help");  // parsed, then nothing starts
        ProgramRun r = runApart(args);
        EXPECT_EQ(r.status, 0) << o.name << ": " << r.err;
        // The second run leaves out --help, because a parser could take that word as the missing
        // value.
        if (o.value) {
            // A value-taking option without its value is an error, not a switch.
            ProgramRun bare = runApart({o.name});
            EXPECT_EQ(bare.status, 2) << o.name;
        }
    }
    // Near misses: wrong case, a letter too many, one dash, an extra hyphen, dashes alone and a
    // bare word. With --help behind them they must still be refused, so help does not hide a bad
    // argument.
    for (const char* near : {"--Size", "--sizes", "-size", "--full-screen", "--", "size"})
        EXPECT_EQ(runApart({near, "--help"}).status, 2) << near;
}

TEST(DesktopProgram, TheManualPageIsWrittenFromTheSameTable) {
    std::string man = readFile(PW_MANPAGE);
    ASSERT_NE(man.find(".TH PEBBLEWICK 6"), std::string::npos);
    for (const OptionSpec& o : optionTable()) {
        std::string name;
        // The page writes each hyphen as a backslash and a hyphen, so --size has to be looked for
        // as \-\-size.
        for (char c : std::string(o.name)) name += c == '-' ? std::string("\\-") : std::string(1, c);
        EXPECT_NE(man.find(".B " + name), std::string::npos) << o.name;
    }
    EXPECT_NE(man.find("F11"), std::string::npos);
}

struct BadCase {
    std::vector<std::string> args;
    const char* said;  // the line names what is allowed
};

TEST(DesktopProgram, ABadValueIsOneLineOnStandardErrorNamingWhatIsAllowedAndStatusTwo) {
    const std::vector<BadCase> cases = {
        {{"--size", "1x1"}, "each side from 240 to 16384"},
        {{"--size", "1136x640junk"}, "not \"1136x640junk\""},
        {{"--size", "x640"}, "WIDTHxHEIGHT"},
        {{"--size", "99999x640"}, "each side from 240 to 16384"},
        {{"--level", "99"}, "from 1 to 12, not \"99\""},
        {{"--level", "0"}, "from 1 to 12"},
        {{"--frames", "-4"}, "from 1 to"},
        {{"--frames", "12abc"}, "not \"12abc\""},
        {{"--bogus"}, "unknown option \"--bogus\""},
        {{"--size"}, "--size needs a value"},
        {{"--ad-fill", "admob=maybe"}, "load, fail or silent"},
        {{"--ad-server", "http://x"}, "https://host[:port]"},
    };
    // Standard output must stay empty and standard error must hold exactly one line, so neither
    // the help text nor a second message may come with the complaint.
    for (const BadCase& c : cases) {
        std::string shown;
        for (auto& a : c.args) shown += a + " ";
        ProgramRun r = runApart(c.args);
        EXPECT_EQ(r.status, 2) << shown;
        EXPECT_EQ(r.out, "") << shown;
        std::vector<std::string> lines = linesOf(r.err);
        ASSERT_EQ(lines.size(), 1u) << shown << ": " << r.err;
        // Searching backwards from position 0 can match only at the start, which makes this a test
        // of how the line begins.
        EXPECT_EQ(lines[0].rfind("pebblewick: ", 0), 0u) << lines[0];
        EXPECT_NE(lines[0].find(c.said), std::string::npos) << shown << ": " << lines[0];
    }
}

struct AdsCase {
    std::vector<std::string> args;
    bool shown;
};

TEST(DesktopProgram, SimulatedAdvertsShowOnlyWhenAskedForAndNeverOffline) {
    const std::vector<AdsCase> cases = {
        {{}, false},
        {{"--demo-ads"}, true},
        {{"--ad-fill", "admob=load:0"}, true},
        {{"--offline", "--demo-ads"}, false},
        {{"--offline", "--ad-fill", "admob=load:0"}, false},
    };
    // The cases share one data folder, so each run starts from the store the one before it left.
    fs::path dir = scratchDir("ads");
    for (const AdsCase& c : cases) {
        // A server that refuses at once: the game falls back to its own order of networks.
        std::vector<std::string> args = {
            "--headless",           "--frames", "900", "--ad-server", "https://127.0.0.1:9", "--data-dir",
            (dir / "data").string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        ProgramRun r = runApart(args);
        std::string shown;
        for (auto& a : c.args) shown += a + " ";
        ASSERT_EQ(r.status, 0) << shown << r.err;
        // The layer asked for its banner every time; only a simulated network can answer.
        EXPECT_NE(r.err.find("Banner Ad Sequence"), std::string::npos) << shown;
        // Comparing with `c.shown` checks both ways: the text must be there when adverts are
        // expected and absent when they are not.
        EXPECT_EQ(r.err.find("banner shown") != std::string::npos, c.shown) << shown << r.err;
        EXPECT_EQ(r.err.find("[desktop-ads]") != std::string::npos, c.shown) << shown;
    }
}

TEST(DesktopProgram, TheAdConfigurationResultIsALogLineOnStandardErrorAndQuietKeepsOnlyWarnings) {
    fs::path dir = scratchDir("quiet");
    std::vector<std::string> args = {"--headless",   "--frames",
                                     "400",          "--offline",
                                     "--screenshot", (dir / "shot.png").string(),
                                     "--data-dir",   (dir / "data").string()};
    ProgramRun loud = runApart(args);
    ASSERT_EQ(loud.status, 0) << loud.err;
    EXPECT_EQ(loud.out, "");
    std::vector<std::string> lines = linesOf(loud.err);
    // std::count compares whole lines, so the result must stand alone on its line and appear
    // exactly once.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "[AdNetwork] Failed"), 1) << loud.err;
    // Shows that a normal run does talk, which gives the empty output of the quiet run below its
    // meaning.
    EXPECT_GT(lines.size(), 3u);

    args.push_back("--quiet");
    ProgramRun quiet = runApart(args);
    ASSERT_EQ(quiet.status, 0) << quiet.err;
    EXPECT_EQ(quiet.out, "");
    EXPECT_EQ(quiet.err, "") << "nothing went wrong, so nothing is said";
    EXPECT_TRUE(fs::exists(dir / "shot.png"));

    // Something that does go wrong is still said: a data folder that is a file.
    std::ofstream(dir / "a-file") << "x";
    // The run still ends with status 0: a store that cannot be opened costs one warning and does
    // not stop the game.
    ProgramRun broken = runApart(
        {"--headless", "--frames", "30", "--quiet", "--offline", "--data-dir", (dir / "a-file").string()});
    EXPECT_EQ(broken.status, 0);
    std::vector<std::string> said = linesOf(broken.err);
    ASSERT_EQ(said.size(), 1u) << broken.err;
    EXPECT_NE(said[0].find("cannot be opened"), std::string::npos) << said[0];
}

// A display number no server listens on, as /proc/net/unix tells (abstract and path sockets).
std::string deadDisplay() {
    // A socket's path ends its line in this list, so the newline in the search keeps X400 from
    // matching X4000. An abstract socket has an @ before the same path and is found too. With
    // nothing on 400 the answer is ":400", and with all 600 numbers taken it is an empty string,
    // which the caller refuses.
    const std::string sockets = readFile("/proc/net/unix");
    for (int n = 400; n < 1000; ++n)
        if (sockets.find("/tmp/.X11-unix/X" + std::to_string(n) + "\n") == std::string::npos)
            return ":" + std::to_string(n);
    return "";
}

struct NoDisplayCase {
    const char* what;
    const char* driver;  // SDL_VIDEODRIVER, or nullptr for none
    int status;
    bool said;  // the program says why it has no window
};

// A window run where no display answers (DISPLAY names a server that is not there, no Wayland):
// the program stops and says so, instead of playing on unseen in SDL's last-resort driver. Asked
// for by name, that driver is the user's choice.
TEST(DesktopProgram, AWindowRunWithNoDisplayStopsAndSaysSoUnlessTheUnseenDriverIsAskedFor) {
    const std::string display = deadDisplay();
    ASSERT_FALSE(display.empty());
    const NoDisplayCase cases[] = {
        {"no display", nullptr, 1, true},
        {"SDL's offscreen driver asked for", "offscreen", 0, false},
    };
    fs::path dir = scratchDir("no-display");
    for (const NoDisplayCase& c : cases) {
        // The bare names are taken out of the environment, so a Wayland session or a driver
        // setting on the machine running the tests cannot decide the result. Only the second case
        // names a driver.
        std::vector<std::string> env = {
            "DISPLAY=" + display, "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR",
            c.driver ? std::string("SDL_VIDEODRIVER=") + c.driver : "SDL_VIDEODRIVER"};
        // SDL's and Mesa's window libraries leave allocations at exit that the sanitiser build's
        // leak checker reports, as in the window tests; the game's own are checked headless.
        if (c.driver) env.emplace_back("ASAN_OPTIONS=detect_leaks=0");
        // There is no --headless here, since the program has to try for a real window. Thirty
        // frames make the run that does get a driver end by itself.
        ProgramRun r = runApart(
            {"--frames", "30", "--offline", "--size", "568x320", "--data-dir", (dir / "data").string()}, env);
        EXPECT_EQ(r.status, c.status) << c.what << "\n" << r.err;
        EXPECT_EQ(r.err.find("no display answered (DISPLAY=" + display + ")") != std::string::npos, c.said)
            << c.what << "\n"
            << r.err;
        if (c.said) {
            EXPECT_NE(r.err.find("pebblewick: cannot create a window view"), std::string::npos) << r.err;
        }
    }
}

TEST(DesktopProgram, MuteLeavesTheStoredSwitchesAsTheyWere) {
    fs::path dir = scratchDir("mute");
    std::vector<std::string> args = {"--headless", "--frames",   "60",
                                     "--offline",  "--data-dir", (dir / "data").string()};
    // The first run, without --mute, creates the store. The second one then has stored switches
    // that it could wrongly change.
    ASSERT_EQ(runApart(args).status, 0);
    args.push_back("--mute");
    ProgramRun r = runApart(args);
    ASSERT_EQ(r.status, 0);
    EXPECT_NE(r.err.find("sound and music off for this run"), std::string::npos);
    // The store still says on for both switches.
    sqlite3* db = nullptr;
    // Opened read-only, SQLite does not create a missing file, so a store that was never written
    // fails here instead of appearing as an empty database.
    ASSERT_EQ(sqlite3_open_v2((dir / "data" / "settings.sqlite").c_str(), &db, SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    for (const char* key : {"isMusicOn", "isSoundOn"}) {
        sqlite3_stmt* st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT value FROM settings WHERE key = ?", -1, &st, nullptr),
                  SQLITE_OK);
        // SQLITE_STATIC tells SQLite not to copy the text, which works because the keys are string
        // literals that outlive the statement.
        sqlite3_bind_text(st, 1, key, -1, SQLITE_STATIC);
        ASSERT_EQ(sqlite3_step(st), SQLITE_ROW) << key;
        EXPECT_EQ(sqlite3_column_int(st, 0), 1) << key;
        // Each statement is finalized before the next is prepared, as sqlite3_close refuses to
        // close a connection that still has one open.
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
}

}  // namespace
