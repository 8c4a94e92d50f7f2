#include "host/jni/phone_host.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>

#include "app/game_application.h"
#include "app/game_runtime.h"
#include "engine/audio/audio_engine.h"
#include "engine/base/files.h"
#include "engine/base/log.h"
#include "engine/platform/platform_view.h"
#include "engine/scene/engine.h"
#include "host/jni/surface_view.h"

using twig::Engine;

namespace phone_host {
namespace {

constexpr int kHostKeyBack = 4;
constexpr double kLongestStep = 0.25;
// Touch calls waiting for the next frame. A host that keeps sending while no frame is drawn would
// otherwise grow the queue without end; past this the newest touches are dropped.
constexpr size_t kMostQueuedTouches = 1024;

double steadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Shared with the host's other threads: the folders and the queue.
struct Shared {
    std::mutex m;
    std::string resourceDir, writableDir;
    std::vector<std::function<void()>> queue;
    size_t queuedTouches = 0;
    bool droppingTouches = false;
};
Shared& shared() {
    static Shared s;
    return s;
}

// Touched on the GL thread only, once the game runs.
struct GlState {
    std::atomic<std::thread::id> glThread;  // read by any thread that calls in
    std::function<double()> clock = steadySeconds;
    double lastFrame = NAN;
};
GlState& gl() {
    static GlState s;
    return s;
}
std::atomic<bool> g_running{false};
std::atomic<bool> g_paused{false};

void post(std::function<void()> fn) {
    std::lock_guard<std::mutex> lock(shared().m);
    shared().queue.push_back(std::move(fn));
}

std::vector<std::function<void()>> takeQueue() {
    std::vector<std::function<void()>> out;
    std::lock_guard<std::mutex> lock(shared().m);
    out.swap(shared().queue);
    shared().queuedTouches = 0;
    shared().droppingTouches = false;
    return out;
}

// False (and one log line a burst) when the queue already holds as many touches as it may.
bool roomForTouch() {
    std::lock_guard<std::mutex> lock(shared().m);
    if (shared().queuedTouches < kMostQueuedTouches) {
        ++shared().queuedTouches;
        return true;
    }
    if (!shared().droppingTouches) {
        shared().droppingTouches = true;
        twig::log("jni", "more than %d touches waiting for a frame; the newest are dropped",
                  int(kMostQueuedTouches));
    }
    return false;
}

// A host that gets a call wrong tends to get it wrong every frame: each line is said once.
void sayOnce(const std::string& line) {
    static std::mutex m;
    static std::vector<std::string> said;
    std::lock_guard<std::mutex> lock(m);
    if (std::find(said.begin(), said.end(), line) != said.end()) return;
    said.push_back(line);
    twig::log("jni", "%s", line.c_str());
}

// GL work on a thread without the context would draw into nothing, or crash the driver.
bool onGlThread(const char* what) {
    if (std::this_thread::get_id() == gl().glThread) return true;
    sayOnce(std::string(what) + " called off the GL thread; ignored");
    return false;
}

void deliver(TouchPhase phase, const std::vector<TouchPoint>& points) {
    twig::PlatformView* view = Engine::getInstance().getView();
    if (!view || points.empty()) return;
    std::vector<intptr_t> ids;
    std::vector<float> xs, ys;
    const twig::Size screen = view->getFrameSize();
    for (const auto& p : points) {
        // Surface pixels to the game's screen, through the fit of a surface that changed size.
        twig::Vec2 at;
        const bool onScreen = pw_jni::surfaceToScreen(view, twig::Vec2(p.x, p.y), at);
        if (!onScreen && phase == TouchPhase::Began) continue;  // a finger on a bar is nobody's
        ids.push_back(p.id);
        xs.push_back(std::clamp(at.x, 0.0f, screen.width - 1));
        ys.push_back(std::clamp(at.y, 0.0f, screen.height - 1));
    }
    if (ids.empty()) return;
    int n = int(ids.size());
    switch (phase) {
        case TouchPhase::Began:
            view->handleTouchesBegin(n, ids.data(), xs.data(), ys.data());
            break;
        case TouchPhase::Moved:
            view->handleTouchesMove(n, ids.data(), xs.data(), ys.data());
            break;
        case TouchPhase::Ended:
            view->handleTouchesEnd(n, ids.data(), xs.data(), ys.data());
            break;
        case TouchPhase::Cancelled:
            view->handleTouchesCancel(n, ids.data(), xs.data(), ys.data());
            break;
    }
}

}  // namespace

void setFolders(std::string resourceDir, std::string writableDir) {
    std::lock_guard<std::mutex> lock(shared().m);
    shared().resourceDir = std::move(resourceDir);
    shared().writableDir = std::move(writableDir);
}

namespace {

// A surface for a game that is already running. A phone's GL thread can end without the destroy
// reaching us (the activity went, the process stayed), and a new one then starts on a new
// context; a phone waking from sleep makes a new context on the same thread. Either way the game
// goes on where it was, with everything it had on the GL made again.
void surfaceCreatedAgain(int widthPx, int heightPx) {
    if (!pw_jni::hasCurrentContext()) {
        sayOnce("surface created on a thread without a GL context; ignored");
        return;
    }
    twig::PlatformView* view = Engine::getInstance().getView();
    // The thread calling now is the GL thread from here on (a new thread may even have the old
    // one's id).
    gl().glThread = std::this_thread::get_id();
    gl().lastFrame = NAN;  // the time without a GL thread is not a step
    if (pw_jni::isViewsContext(view)) {
        twig::log("jni", "surface %dx%d created again; the game goes on", widthPx, heightPx);
        return;
    }
    twig::log("jni", "surface %dx%d created on a new GL context; the game's pictures are made again", widthPx,
              heightPx);
    Engine& engine = Engine::getInstance();
    engine.loseContext();
    pw_jni::adoptContext(view);
    engine.restoreContext();
    pw_jni::resizeSurface(view, widthPx, heightPx);
}

}  // namespace

void surfaceCreated(int widthPx, int heightPx) {
    if (g_running) {
        surfaceCreatedAgain(widthPx, heightPx);
        return;
    }
    std::string resources, writable;
    {
        std::lock_guard<std::mutex> lock(shared().m);
        resources = shared().resourceDir;
        writable = shared().writableDir;
    }
    // Without a folder of its own the game would write wherever the process happens to stand.
    if (writable.empty() || resources.empty()) {
        twig::log("jni", "surface created before the host named its folders; the game does not start");
        return;
    }
    gl().glThread = std::this_thread::get_id();
    startGame({std::make_shared<twig::FolderSource>(std::vector<std::string>{resources}), writable});
    twig::PlatformView* view = pw_jni::createSurfaceView(widthPx, heightPx);
    if (!view) {
        twig::log("jni", "surface %dx%d has no current GL context; the game does not start", widthPx,
                  heightPx);
        stopGame();
        return;
    }
    launchGame(view);
    gl().lastFrame = NAN;
    g_running = true;
}

void surfaceChanged(int widthPx, int heightPx) {
    if (!g_running || !onGlThread("surface changed")) return;
    twig::PlatformView* view = Engine::getInstance().getView();
    twig::Size now = view->getFrameSize();
    if (now.width != float(widthPx) || now.height != float(heightPx))
        twig::log("jni", "surface is now %dx%d; the game's %.0fx%.0f screen is shown fitted to it", widthPx,
                  heightPx, double(now.width), double(now.height));
    pw_jni::resizeSurface(view, widthPx, heightPx);
}

void drawFrame() {
    if (!g_running || !onGlThread("draw frame")) return;
    for (auto& fn : takeQueue()) fn();
    if (!g_running) return;
    // Paused, a frame the host draws all the same moves no game time.
    if (g_paused) {
        gl().lastFrame = NAN;
        return;
    }
    auto& engine = Engine::getInstance();
    double now = gl().clock();
    double step = std::isnan(gl().lastFrame) ? engine.getFrameInterval() : now - gl().lastFrame;
    gl().lastFrame = now;
    engine.runFrame(float(std::clamp(step, 0.0, kLongestStep)));
}

void destroy() {
    if (!g_running || !onGlThread("destroy")) return;
    takeQueue();  // input for a game that is ending
    stopGame();
    g_running = false;
}

void touches(TouchPhase phase, std::vector<TouchPoint> points) {
    if (!roomForTouch()) return;
    post([phase, points = std::move(points)] { deliver(phase, points); });
}

void keyReleased(int hostKeyCode) {
    // The game listens for the back key only; the host's other keys mean nothing to it.
    if (hostKeyCode != kHostKeyBack) return;
    post([] {
        if (twig::PlatformView* view = Engine::getInstance().getView()) {
            view->handleKeyPressed(twig::kKeyBack);
            view->handleKeyReleased(twig::kKeyBack);
        }
    });
}

void pause() {
    // At once, on the caller's thread: a phone draws no frame while paused, so anything left for
    // the next frame would wait for the return (the music played on in the background).
    g_paused = true;
    twig::AudioEngine::getInstance().setOutputPaused(true);
    post([] {
        if (GameApplication* app = pebblewick_application()) app->onBackground();
    });
}

void resume() {
    g_paused = false;
    twig::AudioEngine::getInstance().setOutputPaused(false);
    post([] {
        if (GameApplication* app = pebblewick_application()) app->onForeground();
        gl().lastFrame = NAN;  // the time spent away is not a step
    });
}

bool isRunning() { return g_running; }

void setFrameClock(std::function<double()> seconds) {
    gl().clock = seconds ? std::move(seconds) : steadySeconds;
}

}  // namespace phone_host
