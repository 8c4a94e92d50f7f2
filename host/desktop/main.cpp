// pebblewick: plays the game in a window on the desktop, with the mouse as the finger and
// Escape/Backspace as the back key. It also stands in for the phone's host activity.
//   pebblewick [--size WxH] [--data-dir DIR] [--headless] [--offline] [--level N]
//              [--frames N] [--screenshot FILE] [--input FILE] [--version]
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "app/game_application.h"
#include "app/game_runtime.h"
#include "engine/base/files.h"
#include "engine/base/log.h"
#include "engine/platform/platform_view.h"
#include "engine/platform/sdl_view.h"
#include "engine/scene/engine.h"
#include "engine/scene/scene.h"
#include "host/desktop/desktop_ads.h"
#include "host/desktop/input_script.h"
#include "host/desktop/options.h"

namespace fs = std::filesystem;
using namespace twig;

static std::string findResources(const char* argv0) {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) exe = fs::absolute(argv0);
    fs::path dir = exe.parent_path();
    for (fs::path p : {dir / "resources", dir.parent_path() / "share/pebblewick/resources"})
        if (fs::is_directory(p, ec)) return p.string();
    return (dir / "resources").string();
}

// SIGTERM and SIGINT end the run at the end of the frame, through the same clean exit as closing
// the window, so the store is closed and the status is 0.
static volatile std::sig_atomic_t s_stopSignal = 0;

static void stopOnSignal(int) { s_stopSignal = 1; }

static void installStopSignals() {
    struct sigaction sa = {};
    sa.sa_handler = stopOnSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
}

// The frame loop: events, one frame, pacing, until the window closes, the player leaves, a stop
// signal comes or the frames asked for have run. True when the screenshot asked for was written.
static bool runFrames(PlatformView& view, const DesktopOptions& opt, InputScript* input) {
    auto& engine = Engine::getInstance();
    const float dt = 1.0f / 60;
    const auto start = std::chrono::steady_clock::now();
    auto next = start;
    long frame = 0;
    bool shotWritten = false;
    // Counted frames (tests, screenshots) run as fast as they can on virtual time; everything else
    // runs in real time, headless too, instead of spinning every core.
    const bool paced = !(opt.headless && opt.frames > 0);
    // A run of --frames steps exactly 1/60 s a frame; otherwise each frame advances by the time
    // it really took.
    const bool realTime = opt.frames <= 0;
    while (!view.windowShouldClose() && !desktopQuitRequested() && !s_stopSignal) {
        view.pollEvents();
        if (input) input->play(frame, view);
        // Asked for before the last frame runs, so that frame is the one written (also for --frames 1).
        if (opt.frames > 0 && frame == opt.frames - 1 && !opt.screenshot.empty())
            engine.captureScreen(opt.screenshot, [&shotWritten](bool ok, const std::string& path) {
                shotWritten = ok;
                std::fprintf(stderr, "pebblewick: screenshot %s %s\n", path.c_str(),
                             ok ? "written" : "failed");
            });
        if (realTime)
            engine.runFrameAt(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        else
            engine.runFrame(dt);
        ++frame;
        if (opt.frames > 0 && frame >= opt.frames) break;
        if (paced) {
            // At most 60 frames a second.
            next += std::chrono::microseconds(16667);
            auto now = std::chrono::steady_clock::now();
            if (next > now)
                std::this_thread::sleep_until(next);
            else if (now - next > std::chrono::milliseconds(250))
                next = now;  // fell far behind (a debugger, a busy machine): do not race to catch up
        }
    }
    return shotWritten;
}

int main(int argc, char** argv) {
    DesktopOptions opt;
    std::string error;
    if (!parseDesktopOptions(argc, argv, opt, error)) {
        std::fprintf(stderr, "pebblewick: %s\n%s", error.c_str(), desktopUsage());
        return 2;
    }
    if (opt.help) {
        std::fputs(desktopUsage(), stdout);
        return 0;
    }
    if (opt.version) {
        std::printf("pebblewick %s\n", PW_VERSION);
        return 0;
    }
    if (!opt.notice.empty()) std::fprintf(stderr, "pebblewick: %s\n", opt.notice.c_str());
    InputScript input;
    if (!opt.input.empty() && !input.load(opt.input, error)) {
        std::fprintf(stderr, "pebblewick: %s\n", error.c_str());
        return 2;
    }

    // A screenshot named on the command line is where the user stands, not in the data folder
    // (the capture puts relative names there).
    if (!opt.screenshot.empty()) {
        std::error_code ec;
        fs::path abs = fs::absolute(opt.screenshot, ec);
        if (!ec) opt.screenshot = abs.string();
    }

    GameApplication* app = startGame(
        {std::make_shared<FolderSource>(std::vector<std::string>{findResources(argv[0])}), opt.dataDir});

    PlatformView* view = nullptr;
    WindowView* window = nullptr;
    if (opt.headless) {
        view = createHeadlessView("pebblewick", Size(float(opt.width), float(opt.height)));
    } else {
        // The window keeps the size it was left at, unless a screen size is asked for.
        Size opening = opt.sizeGiven ? Size() : loadWindowSize(opt.dataDir);
        window = WindowView::create("Pebblewick", Size(float(opt.width), float(opt.height)), true, opening);
        view = window;
        if (window) {
            window->onBackground = [app] { app->onBackground(); };
            window->onForeground = [app] { app->onForeground(); };
        }
    }
    if (!view) {
        std::fprintf(stderr, "pebblewick: cannot create a %s view\n", opt.headless ? "headless" : "window");
        return 1;
    }
    installStopSignals();  // after the view: SDL puts in handlers of its own when it starts
    installDesktopHost(opt, window);
    installDesktopAds(opt, window);
    launchGame(view);
    if (opt.level > 0) openLevelForDevelopment(opt.level);

    const bool shotWritten = runFrames(*view, opt, opt.input.empty() ? nullptr : &input);
    if (window) saveWindowSize(opt.dataDir, window->getWindowedSize());
    // While the window and its GL context are still there: the overlay's pictures go with it.
    uninstallDesktopAds(window);
    uninstallDesktopHost(window);
    stopGame();  // also folds the store's log back into settings.sqlite
    if (!opt.screenshot.empty() && opt.frames > 0 && !shotWritten) {
        std::fprintf(stderr, "pebblewick: no screenshot was written to %s\n", opt.screenshot.c_str());
        return 1;
    }
    return 0;
}
