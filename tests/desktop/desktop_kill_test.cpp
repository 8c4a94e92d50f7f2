// The program's ends: SIGTERM and SIGINT close it cleanly in every mode, and a SIGKILL at any
// moment of a run that is unlocking levels loses no unlock it had recorded.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/files.h"
#include "engine/store/user_default.h"
#include "tests/support/files.h"
#include "tests/support/programs.h"

namespace fs = std::filesystem;
using twig::UserDefault;

namespace {

fs::path scratchDir(const std::string& name) { return pw_test::scratchDir("kill", name); }

struct Child {
    pid_t pid = -1;
    int out = -1;  // the child's stdout
};

// Starts a program with its stdout on a pipe and TMPDIR set, stderr silenced.
Child start(const std::vector<std::string>& args, const fs::path& tmpdir) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 1);
        ::close(fds[0]);
        ::close(fds[1]);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("EGL_PLATFORM", "surfaceless", 1);
        setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
        if (!tmpdir.empty()) setenv("TMPDIR", tmpdir.c_str(), 1);
        if (!freopen("/dev/null", "w", stderr)) _exit(126);
        pw_test::execOrExit(args);
    }
    ::close(fds[1]);
    return {pid, fds[0]};
}

// Everything the child wrote until it closed its end (it is dead by then).
std::string drain(int fd) {
    std::string all;
    char buf[4096];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0) all.append(buf, size_t(n));
    ::close(fd);
    return all;
}

// Waits for a line from the child, at most `seconds` (a guard against a hang, not a measure).
bool waitForLine(int fd, const std::string& line, std::string& seen, int seconds) {
    for (int waited = 0; waited < seconds * 10; ++waited) {
        if (seen.find(line + "\n") != std::string::npos) return true;
        pollfd p = {fd, POLLIN, 0};
        if (poll(&p, 1, 100) > 0) {
            char buf[512];
            ssize_t n = read(fd, buf, sizeof buf);
            if (n <= 0) return false;
            seen.append(buf, size_t(n));
        }
    }
    return seen.find(line + "\n") != std::string::npos;
}

class StoreAt {
public:
    explicit StoreAt(const fs::path& dir) : saved_(twig::Files::getInstance().getWritableFolder()) {
        UserDefault::destroyInstance();
        twig::Files::getInstance().setWritableFolder(dir.string());
    }
    ~StoreAt() {
        UserDefault::destroyInstance();
        twig::Files::getInstance().setWritableFolder(saved_);
    }
    UserDefault& operator*() { return UserDefault::getInstance(); }
    UserDefault* operator->() { return &UserDefault::getInstance(); }

private:
    std::string saved_;
};

struct SignalCase {
    const char* name;
    int signal;
};

class DesktopStopSignal : public ::testing::TestWithParam<SignalCase> {};

// Headless without --frames runs in real time until told to stop; it stops cleanly, with the store
// closed (its log folded away) and status 0.
TEST_P(DesktopStopSignal, EndsTheHeadlessRunCleanly) {
    fs::path dir = scratchDir(GetParam().name);
    fs::path data = dir / "data";
    Child c = start({PW_DESKTOP_PROGRAM, "--headless", "--data-dir", data.string()}, {});
    ASSERT_GT(c.pid, 0);
    // The launch has written its defaults once the first-launch marker is on disk.
    bool launched = false;
    for (int i = 0; i < 300 && !launched; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (fs::exists(data / "settings.sqlite")) {
            // The program holds the file open; read it through SQLite as another program would.
            StoreAt store(data);
            launched = store->getBoolForKey("isGameLaunchFirstTime");
        }
    }
    ASSERT_TRUE(launched);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // a few frames of play
    ASSERT_EQ(kill(c.pid, GetParam().signal), 0);
    int status = 0;
    rusage usage = {};
    ASSERT_EQ(wait4(c.pid, &status, 0, &usage), c.pid);
    drain(c.out);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_FALSE(fs::exists(data / "settings.sqlite-wal")) << "the store was not closed";
    EXPECT_TRUE(fs::exists(data / "settings.sqlite"));
    double cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                 double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    std::printf("headless run stopped by %s after %.2f s of processor time\n", GetParam().name, cpu);
}

INSTANTIATE_TEST_SUITE_P(Signals, DesktopStopSignal,
                         ::testing::Values(SignalCase{"SIGTERM", SIGTERM}, SignalCase{"SIGINT", SIGINT}),
                         [](const auto& info) { return std::string(info.param.name); });

// SIGKILLs at random moments of a run that launches and unlocks levels: after each, the store
// opens as sound, every unlock the run had recorded is there, and the first launch is either not
// written at all or written whole.
TEST(DesktopKillTrials, NoRecordedUnlockIsLost) {
    const unsigned seed = std::random_device{}();
    std::printf("kill trials seed %u (replay: PW_KILL_SEED=%u)\n", seed, seed);
    std::fflush(stdout);
    std::mt19937 rng(getenv("PW_KILL_SEED") ? unsigned(std::stoul(getenv("PW_KILL_SEED"))) : seed);
    // 100 by default; the sanitiser build runs fewer (each run is several times slower there).
    const int trials = std::getenv("PW_KILL_TRIALS") ? std::stoi(std::getenv("PW_KILL_TRIALS")) : 100;
    int passed = 0, duringLaunch = 0, unlocksChecked = 0;
    for (int t = 0; t < trials; ++t) {
        SCOPED_TRACE("trial " + std::to_string(t));
        fs::path tmp = scratchDir("trial");
        Child c = start({PW_UNLOCK_RUN}, tmp);
        ASSERT_GT(c.pid, 0);
        std::string seen;
        // Half the kills land at a random moment of the launch, half once levels are unlocking.
        if (t % 2 == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(rng() % 400));
        } else {
            ASSERT_TRUE(waitForLine(c.out, "ready", seen, 120));
            std::this_thread::sleep_for(std::chrono::milliseconds(rng() % 1500));
        }
        ASSERT_EQ(kill(c.pid, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(c.pid, &status, 0), c.pid);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the run ended on its own";
        seen += drain(c.out);
        if (seen.find("ready\n") == std::string::npos) ++duringLaunch;

        fs::path data = tmp / ("pebblewick-test-" + std::to_string(c.pid)) / "0";
        std::set<int> unlocked;
        std::istringstream lines(seen);
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("unlocked ", 0) == 0) unlocked.insert(std::stoi(line.substr(9)));
        bool ok = true;
        if (fs::exists(data)) {
            StoreAt store(data);
            ok &= store->isPersistent();
            for (int n : unlocked) {
                EXPECT_EQ(store->getIntegerForKey("Is_Level_Open_" + std::to_string(n)), 1) << "level " << n;
                ok &= store->getIntegerForKey("Is_Level_Open_" + std::to_string(n)) == 1;
            }
            if (store->getBoolForKey("isGameLaunchFirstTime")) {
                ok &= store->hasKey("isReviewCancle") && store->getBoolForKey("isMusicOn") &&
                      store->getBoolForKey("isSoundOn");
                for (int n = 1; n <= 12; ++n) ok &= store->hasKey("Is_Level_Open_" + std::to_string(n));
                EXPECT_TRUE(ok) << "a first launch written in part";
            }
            for (auto& e : fs::directory_iterator(data)) {
                EXPECT_EQ(e.path().filename().string().find("corrupt"), std::string::npos) << e.path();
                ok &= e.path().filename().string().find("corrupt") == std::string::npos;
            }
        } else {
            ok = unlocked.empty();  // killed before the data folder existed
        }
        unlocksChecked += int(unlocked.size());
        passed += ok;
        fs::remove_all(tmp);
    }
    std::printf("kill trials: %d/%d sound, %d killed during the launch, %d recorded unlocks checked\n",
                passed, trials, duringLaunch, unlocksChecked);
    EXPECT_EQ(passed, trials);
}

}  // namespace
