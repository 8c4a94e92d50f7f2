// Where the desktop program keeps its data, and what it refuses to take for it; a stop signal
// that arrives while it is still starting.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/desktop/options.h"
#include "tests/support/files.h"
#include "tests/support/programs.h"

namespace fs = std::filesystem;

namespace {

// Checks where the desktop program puts its data and window state, and which folders it turns
// down. Some tests call the folder functions directly in the test process, with the environment
// set for the case and put back afterwards. Others start the real program in a child process
// through run(), which hands back its exit status and captured output, and then look at what is on
// disk. The signal test depends on order: the signal is blocked before the fork and sent from
// run()'s callback in the parent.
fs::path scratchDir(const std::string& name) { return pw_test::scratchDir("datafolder", name); }

struct Env {
    std::vector<std::pair<std::string, std::optional<std::string>>> vars;  // nullopt: unset
};

// A refusal by the program shows as its own status, apart from 125 and 126, which the child uses
// when its setup in run() fails before the exec.
struct RunResult {
    int status = -1;  // exit status; -1 when it did not exit by itself
    std::string output;
};

// Runs the program (in `cwd`, with these variables changed) until it exits; a run still going
// after `guardSeconds` is killed and counts as not exiting (a guard against a hang).
RunResult run(const std::vector<std::string>& args, const Env& env, const fs::path& cwd, const fs::path& out,
              const std::function<void(pid_t)>& whileStarting = nullptr, int guardSeconds = 120) {
    std::vector<std::string> all = {PW_DESKTOP_PROGRAM};
    all.insert(all.end(), args.begin(), args.end());
    pid_t pid = fork();
    if (pid == 0) {
        // The child leaves with _exit, so it neither flushes stdio buffers copied from the parent
        // nor runs the test process's exit handlers.
        if (chdir(cwd.c_str()) != 0) _exit(125);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("EGL_PLATFORM", "surfaceless", 1);
        // Applied after the two driver settings, so a case can override those as well. An empty
        // Env leaves the rest of the inherited environment as it is.
        for (const auto& [name, value] : env.vars) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        // stderr is made a duplicate of the reopened stdout, so both share one file offset and
        // messages land in order instead of overwriting each other. This happens after the chdir:
        // a relative `out` would be opened under `cwd` but read back from the parent's own folder.
        if (!freopen(out.c_str(), "w", stdout) || dup2(fileno(stdout), fileno(stderr)) < 0) _exit(126);
        pw_test::execOrExit(all);
    }
    // Runs in the parent straight after the fork, at a moment when the child may not have reached
    // its exec yet.
    if (whileStarting) whileStarting(pid);
    RunResult r;
    int status = 0;
    // Twenty polls of 50 ms make one second, so the default guard of 120 allows 2400 polls.
    // Polling with WNOHANG keeps the parent free to give up; a blocking wait would hang along with
    // the program.
    for (int waited = 0; waited < guardSeconds * 20; ++waited) {
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            // An end by a signal gives -1, the same as a run that hit the guard, so neither can
            // pass for a chosen exit status.
            r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            r.output = pw_test::readFile(out);
            return r;
        }
        usleep(50000);
    }
    kill(pid, SIGKILL);
    // The blocking wait reaps the killed child, so no zombie is left for later tests; r.status
    // keeps its initial -1.
    waitpid(pid, &status, 0);
    r.output = pw_test::readFile(out);
    return r;
}

// The effective user's home from the password database, whatever HOME says. Gives "" when there is
// no entry or no folder in it.
std::string passwordHome() {
    struct passwd* pw = getpwuid(geteuid());
    return pw && pw->pw_dir ? pw->pw_dir : "";
}

// ---- the default folders, as the XDG rules have them

struct DefaultCase {
    const char* name;
    // nullopt means the variable is unset for the case, which is different from set to an unusable
    // value such as "share".
    std::optional<std::string> xdgData, xdgState, home;
    // Functions rather than strings, so passwordHome() is looked up when the test runs and not
    // while the case table is being built.
    std::function<std::string()> data, state;  // expected; "" means none (the program refuses)
};

class DesktopDefaultFolders : public ::testing::TestWithParam<DefaultCase> {
protected:
    void SetUp() override {
        // Only variables that are set get saved; one missing from saved_ is thereby remembered as
        // unset.
        for (const char* v : {"XDG_DATA_HOME", "XDG_STATE_HOME", "HOME"})
            if (const char* s = std::getenv(v)) saved_.emplace_back(v, s);
    }
    void TearDown() override {
        // All three are cleared before the saved ones return, so a variable the case set but the
        // process did not have ends up unset again.
        for (const char* v : {"XDG_DATA_HOME", "XDG_STATE_HOME", "HOME"}) unsetenv(v);
        for (auto& [k, v] : saved_) setenv(k.c_str(), v.c_str(), 1);
    }
    static void set(const char* name, const std::optional<std::string>& v) {
        if (v)
            setenv(name, v->c_str(), 1);
        else
            unsetenv(name);
    }
    std::vector<std::pair<std::string, std::string>> saved_;
};

TEST_P(DesktopDefaultFolders, FollowTheRulesAndNeverFallBackToASharedFolder) {
    const DefaultCase& c = GetParam();
    set("XDG_DATA_HOME", c.xdgData);
    set("XDG_STATE_HOME", c.xdgState);
    set("HOME", c.home);
    EXPECT_EQ(defaultDataDir(), c.data());
    EXPECT_EQ(defaultStateDir(), c.state());
    // rfind with position 0 can match only at the very start, so npos says that the path does not
    // begin with /tmp.
    EXPECT_EQ(defaultDataDir().rfind("/tmp", 0), std::string::npos);
}

// The first two cases give relative XDG values beside a usable HOME: "share" is dropped and the
// result is /home/pat/.local/share/pebblewick. The last two have HOME unset or relative ("pat"),
// so the password entry supplies the home instead.
INSTANTIATE_TEST_SUITE_P(
    Cases, DesktopDefaultFolders,
    ::testing::Values(DefaultCase{"relative_xdg_ignored", "share", "state", "/home/pat",
                                  [] { return std::string("/home/pat/.local/share/pebblewick"); },
                                  [] { return std::string("/home/pat/.local/state/pebblewick"); }},
                      DefaultCase{"dot_relative_xdg_ignored", "./share", "../state", "/home/pat",
                                  [] { return std::string("/home/pat/.local/share/pebblewick"); },
                                  [] { return std::string("/home/pat/.local/state/pebblewick"); }},
                      DefaultCase{"no_home_takes_the_users_own", std::nullopt, std::nullopt, std::nullopt,
                                  [] { return passwordHome() + "/.local/share/pebblewick"; },
                                  [] { return passwordHome() + "/.local/state/pebblewick"; }},
                      DefaultCase{"relative_home_is_no_home", std::nullopt, std::nullopt, "pat",
                                  [] { return passwordHome() + "/.local/share/pebblewick"; },
                                  [] { return passwordHome() + "/.local/state/pebblewick"; }}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the window's state file as a planted link

struct StateLink {
    const char* name;
    bool dangling;
};

class DesktopWindowStateLink : public ::testing::TestWithParam<StateLink> {};

// The link stands at the name the window state is kept under. With a real target, reading through
// it would yield 1600x900 and writing would replace the target's text; with a dangling one,
// writing would create `made`.
TEST_P(DesktopWindowStateLink, IsNeitherReadNorWrittenThrough) {
    fs::path dir = scratchDir(std::string("state_") + GetParam().name);
    fs::create_directories(dir / "state");
    // Set explicitly because create_directories is subject to the umask. Owner-only access leaves
    // the link as the one odd thing in the folder.
    fs::permissions(dir / "state", fs::perms(0700));
    std::ofstream(dir / "theirs") << "1600x900 fullscreen\n";
    fs::create_symlink(dir / (GetParam().dangling ? "made" : "theirs"), dir / "state" / "window");
    WindowState read = loadWindowState((dir / "state").string());
    // A width of 0 stands for no remembered size; following the link to `theirs` would have given
    // 1600.
    EXPECT_EQ(read.size.width, 0) << "nothing is read through the link";
    saveWindowState((dir / "state").string(), {twig::Size(800, 600), false});
    EXPECT_EQ(pw_test::readFile(dir / "theirs"), "1600x900 fullscreen\n");
    EXPECT_FALSE(fs::exists(dir / "made"));
}

INSTANTIATE_TEST_SUITE_P(Cases, DesktopWindowStateLink,
                         ::testing::Values(StateLink{"link_to_a_file", false},
                                           StateLink{"dangling_link", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the program itself

TEST(DesktopDataFolder, ARelativeXdgDataHomeIsIgnored) {
    fs::path dir = scratchDir("relative");
    // Only the working folder is made here, since run() has to chdir into it. The home folder is
    // left for the program to create on its way to settings.sqlite.
    fs::create_directories(dir / "cwd");
    RunResult r = run({"--headless", "--frames", "2"},
                      {{{"HOME", (dir / "home").string()},
                        {"XDG_DATA_HOME", "rel/share"},
                        {"XDG_STATE_HOME", "rel/state"}}},
                      dir / "cwd", dir / "out.txt");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(fs::is_regular_file(dir / "home/.local/share/pebblewick/settings.sqlite"));
    // Both relative values start with "rel", so this one check covers data and state: either would
    // have been created below the working folder.
    EXPECT_FALSE(fs::exists(dir / "cwd/rel"));
}

struct UnsafeFolder {
    const char* name;
    std::function<void(const fs::path& folder)> make;
};

class DesktopUnsafeDataFolder : public ::testing::TestWithParam<UnsafeFolder> {};

TEST_P(DesktopUnsafeDataFolder, IsRefusedWithAClearMessageAndNothingWrittenInIt) {
    fs::path dir = scratchDir(GetParam().name);
    fs::path folder = dir / "data";
    GetParam().make(folder);
    // The folder is named outright with --data-dir, so the refusal applies to a player's explicit
    // choice too, not just to the defaults.
    RunResult r =
        run({"--headless", "--frames", "2", "--data-dir", folder.string()}, {}, dir, dir / "out.txt");
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("will not keep the game's data in " + folder.string()), std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("--data-dir"), std::string::npos) << "says what to do instead";
    // The refusal has to come before the store is opened, as opening it would already leave this
    // file in the folder.
    EXPECT_FALSE(fs::exists(folder / "settings.sqlite"));
}

INSTANTIATE_TEST_SUITE_P(Cases, DesktopUnsafeDataFolder,
                         ::testing::Values(UnsafeFolder{"others_may_write",
                                                        [](const fs::path& f) {
                                                            fs::create_directories(f);
                                                            // The mode is set after creation because the umask
                                                            // would strip the write bits from it. 01777 is what
                                                            // /tmp has: the sticky bit limits deletion, yet
                                                            // anyone may still add files.
                                                            fs::permissions(f, fs::perms(01777));
                                                        }},
                                           UnsafeFolder{"group_may_write",
                                                        [](const fs::path& f) {
                                                            fs::create_directories(f);
                                                            // Others have no access at all here; write
                                                            // permission for the group alone is enough for a
                                                            // refusal.
                                                            fs::permissions(f, fs::perms(0770));
                                                        }}),
                         [](const auto& info) { return std::string(info.param.name); });

// What /tmp/pebblewick made first by another user looks like. Only root can make a folder for
// another user, so only root runs it.
TEST(DesktopDataFolder, AFolderOfAnotherUsersIsRefused) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to give a folder to another user";
    fs::path dir = scratchDir("theirs");
    fs::path folder = dir / "data";
    fs::create_directories(folder);
    // The test is running as root at this point, so 65534 is somebody else's id. If the change
    // failed, the folder would still be the runner's own and the rest would prove nothing, hence
    // the ASSERT.
    ASSERT_EQ(chown(folder.c_str(), 65534, 65534), 0);
    RunResult r =
        run({"--headless", "--frames", "2", "--data-dir", folder.string()}, {}, dir, dir / "out.txt");
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("belongs to another user"), std::string::npos) << r.output;
    EXPECT_FALSE(fs::exists(folder / "settings.sqlite"));
}

// A stop signal already waiting when the program starts (sent while it is still being loaded)
// ends the run cleanly, as one during play does: status 0 and the store closed whole.
class DesktopEarlySignal : public ::testing::TestWithParam<int> {};

TEST_P(DesktopEarlySignal, EndsTheRunCleanly) {
    const int sig = GetParam();
    fs::path dir = scratchDir(std::string("signal") + std::to_string(sig));
    // Held back from fork to exec, so it is there before the program's first line runs.
    sigset_t block, old;
    sigemptyset(&block);
    sigaddset(&block, sig);
    // Has to precede run(): the child inherits this mask at the fork, so the signal stays pending
    // instead of killing it before the exec. Pending signals and the mask both survive an exec.
    sigprocmask(SIG_BLOCK, &block, &old);
    // Finishing this many frames within the 120 second guard would take over 800,000 a second, so
    // a status of 0 means that the signal ended the run.
    RunResult r = run({"--headless", "--frames", "100000000", "--data-dir", (dir / "data").string()}, {}, dir,
                      dir / "out.txt", [&](pid_t child) {
                          // Restores the test process's own mask only; the child has its own copy
                          // from the fork and still holds the signal back.
                          sigprocmask(SIG_SETMASK, &old, nullptr);
                          kill(child, sig);
                      });
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(fs::is_regular_file(dir / "data/settings.sqlite"));
    // SQLite removes the -wal file when the last connection closes properly, so a leftover would
    // mean the store was not closed.
    EXPECT_FALSE(fs::exists(dir / "data/settings.sqlite-wal")) << "the store's log was folded back";
}

INSTANTIATE_TEST_SUITE_P(Signals, DesktopEarlySignal, ::testing::Values(SIGTERM, SIGINT),
                         [](const auto& info) { return info.param == SIGTERM ? "SIGTERM" : "SIGINT"; });

}  // namespace
