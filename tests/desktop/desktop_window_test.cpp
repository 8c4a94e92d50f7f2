// The pebblewick program in a real window on a virtual X display (Xvfb), played with xdotool and
// looked at with ImageMagick's import, as a tester at a Linux desktop would: the exit question over
// the running game, SIGTERM, clicks in a resized window, the size kept across runs.
// Every wait below is a generous limit for a slow machine, never a timing check.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/render/texture.h"
#include "tests/support/files.h"
#include "tests/support/programs.h"
#include "tests/support/virtual_display.h"

namespace fs = std::filesystem;
using pw_test::readFile;

namespace {

bool waitUntil(const std::function<bool()>& pred, double limitSeconds = 60) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(limitSeconds);
    while (std::chrono::steady_clock::now() < end) {
        if (pred()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return pred();
}

// Starts a program (no shell) with extra environment, its output to `out` (or /dev/null).
pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& env,
            const fs::path& out = {}) {
    pid_t pid = fork();
    if (pid == 0) {
        for (auto& e : env) putenv(const_cast<char*>(e.c_str()));
        const char* o = out.empty() ? "/dev/null" : out.c_str();
        if (!freopen(o, "w", stdout) || dup2(fileno(stdout), fileno(stderr)) < 0) _exit(126);
        pw_test::execOrExit(args);
    }
    return pid;
}

// Exit status once it has ended by itself (-1 when it had to be killed after the limit).
int reap(pid_t pid, double limitSeconds = 30) {
    int status = 0;
    bool done = waitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, limitSeconds);
    if (!done) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool alive(pid_t pid) { return waitpid(pid, nullptr, WNOHANG) == 0; }

using Display = pw_test::VirtualDisplay;
const auto* const kDisplay = ::testing::AddGlobalTestEnvironment(new Display("1600x1000x24"));

// What a program printed on standard output, or "" when it failed.
std::string output(const std::vector<std::string>& args) {
    fs::path out = fs::temp_directory_path() / ("pebblewick-window-cmd-" + std::to_string(getpid()));
    pid_t pid = spawn(args, {"DISPLAY=" + Display::name()}, out);
    int status = reap(pid);
    std::string text = readFile(out);
    fs::remove(out);
    return status == 0 ? text : "";
}

void xdotool(const std::vector<std::string>& args) {
    std::vector<std::string> all = {"xdotool"};
    all.insert(all.end(), args.begin(), args.end());
    output(all);
}

struct Picture {
    std::string rgba;
    int w = 0, h = 0;
    // Share of the pixels of a box (origin top-left) within `tol` of a colour on every channel.
    double share(int x0, int y0, int x1, int y1, int r, int g, int b, int tol = 40) const {
        int near = 0, all = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x, ++all) {
                const unsigned char* p =
                    reinterpret_cast<const unsigned char*>(rgba.data()) + (size_t(y) * w + x) * 4;
                near += std::abs(p[0] - r) <= tol && std::abs(p[1] - g) <= tol && std::abs(p[2] - b) <= tol;
            }
        return all ? double(near) / all : 0;
    }
    bool operator==(const Picture& o) const { return w == o.w && h == o.h && rgba == o.rgba; }
};

// The game as a player starts it, in a scratch data folder of its own.
struct Game {
    fs::path dir;
    fs::path log;
    pid_t pid = -1;
    std::string window;

    // With `small`, and no --size in `extra`, the screen is 568 x 320.
    Game(const std::string& name, const std::vector<std::string>& extra, bool fresh = true, bool small = true,
         const std::vector<std::string>& moreEnv = {}) {
        dir = fs::temp_directory_path() / ("pebblewick-window-" + std::to_string(getpid())) / name;
        if (fresh) fs::remove_all(dir);
        fs::create_directories(dir);
        log = dir / ("run" + std::to_string(runs++) + ".log");
        std::vector<std::string> args = {PW_DESKTOP_PROGRAM, "--data-dir", (dir / "data").string()};
        // A small screen of the design shape by default: the same layout, a quarter of the pixels.
        if (small && std::find(extra.begin(), extra.end(), "--size") == extra.end())
            args.insert(args.end(), {"--size", "568x320"});
        args.insert(args.end(), extra.begin(), extra.end());
        // The X11, D-Bus and Mesa libraries of a real window leave allocations at exit that the
        // sanitiser build's leak checker reports; the game's own are checked by the headless runs.
        std::vector<std::string> env = {"DISPLAY=" + Display::name(), "SDL_AUDIODRIVER=dummy",
                                        "ASAN_OPTIONS=detect_leaks=0"};
        env.insert(env.end(), moreEnv.begin(), moreEnv.end());
        pid = spawn(args, env, log);
        waitUntil([&] {
            // --all: xdotool's default is any one of the conditions, which finds another game's
            // window before this one has even started.
            std::string ids =
                output({"xdotool", "search", "--all", "--pid", std::to_string(pid), "--name", "Pebblewick"});
            window = ids.substr(0, ids.find('\n'));
            return !window.empty() || !alive(pid);
        });
    }
    ~Game() {
        if (pid > 0 && alive(pid)) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    static inline int runs = 0;

    int said(const std::string& text) const {
        std::string all = readFile(log);
        int n = 0;
        for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) ++n;
        return n;
    }
    void key(const std::string& k) { xdotool({"key", "--window", window, k}); }
    void click(int x, int y) {
        xdotool({"mousemove", "--window", window, std::to_string(x), std::to_string(y)});
        xdotool({"click", "1"});
    }
    void resize(int w, int h) {
        xdotool({"windowsize", window, std::to_string(w), std::to_string(h)});
        waitUntil([&] { return size() == std::make_pair(w, h); });
    }
    std::pair<int, int> size() {
        std::string g = output({"xdotool", "getwindowgeometry", "--shell", window});
        int w = 0, h = 0;
        size_t a = g.find("WIDTH="), b = g.find("HEIGHT=");
        if (a != std::string::npos) w = std::atoi(g.c_str() + a + 6);
        if (b != std::string::npos) h = std::atoi(g.c_str() + b + 7);
        return {w, h};
    }
    Picture shot() {
        fs::path f = dir / "shot.png";
        fs::remove(f);
        output({"import", "-window", window, f.string()});
        Picture p;
        twig::decodePNG(readFile(f), p.rgba, p.w, p.h);
        return p;
    }
    // Clicks at (x, y) until `shown` holds: the splash takes a few seconds before the menu is up.
    bool clickUntil(int x, int y, const std::function<bool(const Picture&)>& shown) {
        return waitUntil(
            [&] {
                click(x, y);
                return waitUntil([&] { return shown(shot()); }, 0.5);
            },
            240);
    }
    // Presses a key until `shown` holds.
    bool keyUntil(const std::string& k, const std::function<bool(const Picture&)>& shown) {
        return waitUntil(
            [&] {
                key(k);
                return waitUntil([&] { return shown(shot()); }, 0.5);
            },
            240);
    }
    int stop() {
        kill(pid, SIGTERM);
        int status = reap(pid);
        pid = -1;
        return status;
    }
};

// Where the screen is shown in a window: window px = screen px * scale + offset (by hand).
struct Fit {
    double scale = 1, x = 0, y = 0;
};

// The question's card is cream; the grown-ups' gate, which the more-apps icon opens, has a teal
// header. Both are looked for on the 568 x 320 screen, placed in the window by `f`.
bool questionShown(const Picture& p, Fit f = {}) {
    return p.share(int(f.x + 200 * f.scale), int(f.y + 165 * f.scale), int(f.x + 368 * f.scale),
                   int(f.y + 168 * f.scale), 255, 250, 236, 12) > 0.8;
}
bool gateShown(const Picture& p, Fit f = {}) {
    // The teal title band, left of the words.
    return p.share(int(f.x + 130 * f.scale), int(f.y + 62 * f.scale), int(f.x + 190 * f.scale),
                   int(f.y + 66 * f.scale), 45, 186, 186, 20) > 0.6;
}

TEST(DesktopWindow, TheExitQuestionIsDrawnOverTheRunningGameEscapeStaysEnterLeaves) {
    Game game("question", {});
    ASSERT_FALSE(game.window.empty()) << readFile(game.log);
    // The menu's back key asks; before the menu is up it does nothing.
    auto shown = [](const Picture& p) { return questionShown(p); };
    ASSERT_TRUE(game.keyUntil("Escape", shown));
    Picture a = game.shot();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_FALSE(a == game.shot()) << "the game stopped drawing under the question";
    int noes = game.said("answered no");
    game.key("Escape");
    ASSERT_TRUE(waitUntil([&] { return game.said("answered no") == noes + 1; }));
    EXPECT_TRUE(waitUntil([&] { return !questionShown(game.shot()); }));
    EXPECT_TRUE(alive(game.pid));
    ASSERT_TRUE(game.keyUntil("Escape", shown));
    game.key("Return");
    EXPECT_EQ(reap(game.pid), 0);
    game.pid = -1;
    EXPECT_EQ(game.said("answered yes"), 1);
}

// How much of the question's card is written in its dark ink (the question and nothing else is).
double inkOnTheCard(const Picture& p) { return p.share(150, 100, 418, 145, 74, 46, 32, 60); }

TEST(DesktopWindow, WithNoSystemFontsTheQuestionStillHasItsWordsAndAFailedTextIsNotRetried) {
    // A fontconfig that knows no font at all, as on a system without any installed.
    fs::path conf = fs::temp_directory_path() / ("pebblewick-nofonts-" + std::to_string(getpid()) + ".conf");
    std::ofstream(conf) << "<?xml version=\"1.0\"?>\n<fontconfig><cachedir>" << conf.string()
                        << ".cache</cachedir></fontconfig>\n";
    for (bool fontsMissing : {false, true}) {
        std::vector<std::string> env;
        if (fontsMissing) env.push_back("FONTCONFIG_FILE=" + conf.string());
        Game game(fontsMissing ? "nofonts" : "fonts", {}, true, true, env);
        ASSERT_FALSE(game.window.empty()) << readFile(game.log);
        ASSERT_TRUE(game.keyUntil("Escape", [](const Picture& p) { return questionShown(p); }));
        std::this_thread::sleep_for(std::chrono::milliseconds(600));  // its pop has settled
        EXPECT_GT(inkOnTheCard(game.shot()), 0.02)
            << "no words on the question, fonts missing: " << fontsMissing;
        EXPECT_EQ(game.said("no system font for the notes"), fontsMissing ? 1 : 0);
        std::this_thread::sleep_for(std::chrono::seconds(1));
        // A minute of frames would say a failed font 3600 times; none may fail now, and none twice.
        EXPECT_EQ(game.said("font not found"), 0) << readFile(game.log);
        EXPECT_EQ(game.said("cannot render"), 0);
        game.key("Return");
        EXPECT_EQ(reap(game.pid), 0);
        game.pid = -1;
    }
    fs::remove(conf);
    fs::remove_all(conf.string() + ".cache");
}

TEST(DesktopWindow, TheWindowCarriesTheMenuEntrysClassAndTheIcon) {
    Game game("class", {});
    ASSERT_FALSE(game.window.empty()) << readFile(game.log);
    std::string props = output({"xprop", "-id", game.window, "WM_CLASS", "_NET_WM_ICON"});
    // StartupWMClass=pebblewick in the menu entry matches this window to its launcher.
    EXPECT_NE(props.find("WM_CLASS(STRING) = \"pebblewick\", \"pebblewick\""), std::string::npos) << props;
    EXPECT_NE(props.find("Icon (64 x 64)"), std::string::npos) << props.substr(0, 200);
    EXPECT_EQ(game.said("no window icon"), 0);
    EXPECT_EQ(game.stop(), 0);
}

TEST(DesktopWindow, ASecondLaunchOnTheSameDataFolderBringsTheFirstForwardAndLeaves) {
    Game first("single", {});
    ASSERT_FALSE(first.window.empty()) << readFile(first.log);
    fs::path second = first.dir / "second.log";
    pid_t pid =
        spawn({PW_DESKTOP_PROGRAM, "--data-dir", (first.dir / "data").string(), "--size", "568x320"},
              {"DISPLAY=" + Display::name(), "SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0"}, second);
    EXPECT_EQ(reap(pid), 0);
    EXPECT_NE(readFile(second).find("already running with the data folder"), std::string::npos)
        << readFile(second);
    EXPECT_TRUE(waitUntil([&] { return first.said("brought to the front") == 1; })) << readFile(first.log);
    EXPECT_TRUE(alive(first.pid));
    // Another folder is another player: that one plays.
    Game other("single-other", {});
    EXPECT_FALSE(other.window.empty()) << readFile(other.log);
    EXPECT_NE(other.window, first.window);
    EXPECT_TRUE(alive(other.pid)) << readFile(other.log);
    EXPECT_EQ(other.stop(), 0);
    EXPECT_EQ(first.stop(), 0);
}

TEST(DesktopWindow, FullScreenIsKeptWithTheWindowSizeUntilAWindowIsAskedFor) {
    // The virtual display has no window manager to grow a full-screen window, so what each launch
    // was is read back from the state it keeps: a launch without a word writes back what it read.
    struct Launch {
        std::vector<std::string> args;
        bool fullScreen;
    };
    const Launch launches[] = {{{"--fullscreen"}, true}, {{}, true}, {{"--window"}, false}, {{}, false}};
    bool fresh = true;
    for (const Launch& l : launches) {
        Game game("fullscreen", l.args, fresh);
        fresh = false;
        ASSERT_FALSE(game.window.empty()) << readFile(game.log);
        EXPECT_EQ(game.stop(), 0);
        std::string kept = readFile(game.dir / "data" / "window");
        EXPECT_NE(kept.find(l.fullScreen ? " fullscreen" : " window"), std::string::npos)
            << (l.args.empty() ? "as last time" : l.args[0]) << ": " << kept;
        EXPECT_EQ(kept.rfind("568x320", 0), 0u)
            << "the windowed size stays the one to come back to: " << kept;
    }
}

// A window of another size and a point on its bars, which a window stretched or not scaled would
// put on the more-apps icon at (41, 45) of the screen.
struct Shape {
    int w, h;
    Fit fit;
    int barX, barY;
};

TEST(DesktopWindow, AClickLandsWhereThePictureIsInAResizedWindowTheSizeIsKeptAndSigtermEndsIt) {
    const Shape shapes[] = {
        {1600, 700, {2.1875, 178.75, 0}, 120, 98},  // bars left and right
        {800, 600, {1.40845, 0, 74.65}, 58, 40},    // bars above and below
    };
    {
        Game game("resize", {});
        ASSERT_FALSE(game.window.empty()) << readFile(game.log);
        auto gate = [](Fit f) { return [f](const Picture& p) { return gateShown(p, f); }; };
        ASSERT_TRUE(game.clickUntil(41, 45, gate({})));
        for (const Shape& s : shapes) {
            game.key("Escape");  // the gate's way back
            ASSERT_TRUE(waitUntil([&] { return !gateShown(game.shot(), s.fit) && !gateShown(game.shot()); }));
            game.resize(s.w, s.h);
            // A click on a bar is nobody's.
            game.click(s.barX, s.barY);
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            EXPECT_FALSE(gateShown(game.shot(), s.fit))
                << "a click on the bar reached the game, " << s.w << "x" << s.h;
            // The icon where it is drawn.
            EXPECT_TRUE(game.clickUntil(int(s.fit.x + 41 * s.fit.scale), int(s.fit.y + 45 * s.fit.scale),
                                        gate(s.fit)))
                << s.w << "x" << s.h;
        }
        game.key("Escape");
        ASSERT_TRUE(waitUntil([&] { return !gateShown(game.shot(), shapes[1].fit); }));
        // SIGTERM with the exit question up ends the program as cleanly as the question would.
        ASSERT_TRUE(
            game.keyUntil("Escape", [&](const Picture& p) { return questionShown(p, shapes[1].fit); }));
        EXPECT_EQ(game.stop(), 0);
    }
    // Opened again: the window has the size it was left at, unless a screen size is asked for.
    {
        Game again("resize", {}, false, false);
        ASSERT_FALSE(again.window.empty());
        EXPECT_EQ(again.size(), std::make_pair(800, 600));
        EXPECT_EQ(again.stop(), 0);
    }
    {
        Game sized("resize", {"--size", "1136x640"}, false);
        ASSERT_FALSE(sized.window.empty());
        EXPECT_EQ(sized.size(), std::make_pair(1136, 640));
        EXPECT_EQ(sized.stop(), 0);
    }
}

}  // namespace
