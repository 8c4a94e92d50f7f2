// pebblewick: plays the game in a window on the desktop, with the mouse as the finger and
// Escape/Backspace as the back key. It also stands in for the phone's host activity.
// The options are in host/desktop/option_table.cpp (pebblewick --help).
#include <SDL.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "app/base/globals.h"
#include "app/game_application.h"
#include "app/game_runtime.h"
#include "engine/audio/audio_engine.h"
#include "engine/base/files.h"
#include "engine/base/log.h"
#include "engine/base/safe_file.h"
#include "engine/platform/platform_view.h"
#include "engine/platform/sdl_view.h"
#include "engine/render/picture.h"
#include "engine/scene/engine.h"
#include "engine/scene/scene.h"
#include "host/desktop/desktop_ads.h"
#include "host/desktop/input_script.h"
#include "host/desktop/option_table.h"
#include "host/desktop/options.h"
#include "host/desktop/single_instance.h"

namespace fs = std::filesystem;
using namespace twig;

static std::string findResources(const char* argv0) {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) exe = fs::absolute(argv0);
    fs::path dir = exe.parent_path();
    for (const fs::path& p : {dir / "resources", dir.parent_path() / "share/pebblewick/resources"})
        if (fs::is_directory(p, ec)) return p.string();
    return (dir / "resources").string();
}

// The menu entry's icon on the window too: drawn by the build beside the resources, installed
// under share/icons.
static void showIcon(WindowView& window, const std::string& resources) {
    fs::path res(resources);
    for (const fs::path& p : {res.parent_path() / "icons", res.parent_path().parent_path() / "icons"}) {
        std::ifstream in(p / "hicolor/64x64/apps/pebblewick.png", std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string rgba;
        int w = 0, h = 0;
        if (!in.good() && !in.eof()) continue;
        if (bytes.empty() || !decodePNG(bytes, rgba, w, h)) continue;
        SDL_Surface* icon =
            SDL_CreateRGBSurfaceWithFormatFrom(rgba.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32);
        if (!icon) return;
        SDL_SetWindowIcon(window.getSDLWindow(), icon);
        SDL_FreeSurface(icon);
        return;
    }
    log("main", "no window icon beside %s", resources.c_str());
}

// SIGTERM and SIGINT end the run at the end of the frame, through the same clean exit as closing
// the window, so the store is closed and the status is 0.
static volatile std::sig_atomic_t s_stopSignal = 0;

static void stopOnSignal(int) { s_stopSignal = 1; }

// First thing in main: a signal during start-up (the view alone takes a tenth of a second) ends
// the run the same clean way. SDL leaves a handler that is already there in place. A mask
// inherited from whoever started us must not hold the signals back either.
static void installStopSignals() {
    struct sigaction sa = {};
    sa.sa_handler = stopOnSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGTERM);
    sigaddset(&stops, SIGINT);
    sigprocmask(SIG_UNBLOCK, &stops, nullptr);
}

// The frame loop: events, one frame, pacing, until the window closes, the player leaves, a stop
// signal comes or the frames asked for have run. True when the screenshot asked for was written.
// The window's program holds its data folder; later launches ask it to come forward.
static SingleInstance* s_instance = nullptr;
static WindowView* s_window = nullptr;

static void raiseForAnotherLaunch() {
    if (!s_window) return;
    SDL_RestoreWindow(s_window->getSDLWindow());
    SDL_RaiseWindow(s_window->getSDLWindow());
    log("main", "another launch asked for this window: brought to the front");
}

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
        if (s_instance) s_instance->poll(raiseForAnotherLaunch);
        if (input) input->play(frame, view);
        // Asked for before the last frame runs, so that frame is the one written (also for --frames 1).
        if (opt.frames > 0 && frame == opt.frames - 1 && !opt.screenshot.empty())
            engine.captureScreen(opt.screenshot, [&shotWritten, &opt](bool ok, const std::string& path) {
                shotWritten = ok;
                if (!ok || !opt.quiet)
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

// --quiet keeps the lines that report something going wrong; the rest is the game's chatter.
static bool isWarning(const std::string& line) {
    std::string l;
    for (char c : line) l += char(std::tolower(static_cast<unsigned char>(c)));
    // The ad configuration's result is news, not a fault: offline it is always "Failed".
    if (l == "failed" || l == "succeeded" || l.find(": offline") != std::string::npos) return false;
    for (const char* word :
         {"cannot", "can't", "could not", "not found", "fail", "error", "refus", "invalid", "corrupt", "lost",
          "missing", "damaged", "warning", "unreadable", "no screenshot"})
        if (l.find(word) != std::string::npos) return true;
    return false;
}

static void keepOnlyWarnings() {
    setLogToStderr(false);
    addLogSink([](const std::string& tag, const std::string& line) {
        if (isWarning(line)) std::fprintf(stderr, "[%s] %s\n", tag.c_str(), line.c_str());
    });
}

int main(int argc, char** argv) {
    installStopSignals();
    DesktopOptions opt;
    std::string error;
    if (!parseDesktopOptions(argc, argv, opt, error)) {
        std::fprintf(stderr, "pebblewick: %s\n", error.c_str());
        return 2;
    }
    if (opt.help) {
        std::fputs(helpText().c_str(), stdout);
        return 0;
    }
    if (opt.version) {
        std::printf("pebblewick %s\n", PW_VERSION);
        return 0;
    }
    if (opt.quiet) keepOnlyWarnings();
    // The window's class names the menu entry it belongs to (StartupWMClass, the Wayland app id).
    setenv("SDL_VIDEO_X11_WMCLASS", "pebblewick", 0);
    setenv("SDL_VIDEO_WAYLAND_WMCLASS", "pebblewick", 0);
    if (!opt.notice.empty() && !opt.quiet) std::fprintf(stderr, "pebblewick: %s\n", opt.notice.c_str());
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

    // The data folder is the game's alone: one that another user owns or may write into could
    // hold links planted where the store and the pictures go. One that cannot be had at all (a
    // read-only disk) leaves the game going on in memory, as the store says.
    std::string why;
    if (makePrivateFolder(opt.dataDir, &why) == FolderState::NotPrivate) {
        std::fprintf(
            stderr,
            "pebblewick: will not keep the game's data in %s: %s; name another folder with --data-dir DIR\n",
            opt.dataDir.c_str(), why.c_str());
        return 1;
    }

    // Two windows on one store would each overwrite the other's progress. Headless runs (tests,
    // screenshots) are not players and are left alone.
    SingleInstance instance;
    if (!opt.headless) {
        if (!instance.claim(opt.dataDir)) {
            std::fprintf(stderr,
                         "pebblewick: already running with the data folder %s; its window was asked to come "
                         "to the front\n",
                         opt.dataDir.c_str());
            return 0;
        }
        s_instance = &instance;
    }

    const std::string resources = findResources(argv[0]);
    GameApplication* app =
        startGame({std::make_shared<FolderSource>(std::vector<std::string>{resources}), opt.dataDir});

    PlatformView* view = nullptr;
    WindowView* window = nullptr;
    if (opt.headless) {
        view = createHeadlessView("pebblewick", Size(float(opt.width), float(opt.height)));
    } else {
        // The window keeps the size it was left at, unless a screen size is asked for, and its
        // full-screen state unless --fullscreen or --window says otherwise.
        const WindowState last = loadWindowState(opt.stateDir);
        Size opening = opt.sizeGiven ? Size() : last.size;
        window = WindowView::create("Pebblewick", Size(float(opt.width), float(opt.height)), true, opening);
        view = window;
        s_window = window;
        if (window) {
            showIcon(*window, resources);
            if (opt.fullScreen == 1 || (opt.fullScreen < 0 && last.fullScreen)) window->setFullScreen(true);
            window->onBackground = [app] { app->onBackground(); };
            window->onForeground = [app] { app->onForeground(); };
        }
    }
    if (!view) {
        std::fprintf(stderr, "pebblewick: cannot create a %s view\n", opt.headless ? "headless" : "window");
        return 1;
    }
    installDesktopHost(opt, window);
    installDesktopAds(opt, window);
    // PW_RENDER turns savings off one by one (bench/window_bench.py measures each so).
    std::string renderError;
    const char* renderText = std::getenv("PW_RENDER");
    const RenderOptions render = RenderOptions::fromText(renderText ? renderText : "", &renderError);
    if (!renderError.empty())
        std::fprintf(stderr, "pebblewick: PW_RENDER: not understood: %s\n", renderError.c_str());
    launchGame(view, render);
    if (opt.mute) {
        // For this run only: the switches read off, the stored ones stay as they are until the
        // player presses the sound button.
        isMusicOn = isSoundOn = false;
        AudioEngine::getInstance().setBackgroundMusicVolume(0);
        AudioEngine::getInstance().setEffectsVolume(0);
        log("main", "sound and music off for this run (--mute)");
    }
    if (opt.level > 0) openLevelForDevelopment(opt.level);

    const bool shotWritten = runFrames(*view, opt, opt.input.empty() ? nullptr : &input);
    if (window) saveWindowState(opt.stateDir, {window->getWindowedSize(), window->isFullScreen()});
    // While the window and its GL context are still there: the overlay's pictures go with it.
    uninstallDesktopAds(window);
    uninstallDesktopHost(window);
    s_window = nullptr;
    s_instance = nullptr;
    stopGame();  // also folds the store's log back into settings.sqlite
    if (!opt.screenshot.empty() && opt.frames > 0 && !shotWritten) {
        std::fprintf(stderr, "pebblewick: no screenshot was written to %s\n", opt.screenshot.c_str());
        return 1;
    }
    return 0;
}
