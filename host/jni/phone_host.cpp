#include "host/jni/phone_host.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>

#include "app/game_application.h"
#include "app/game_runtime.h"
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

double steadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Shared with the host's other threads: the folders and the queue.
struct Shared {
    std::mutex m;
    std::string resourceDir, writableDir;
    std::vector<std::function<void()>> queue;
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

void post(std::function<void()> fn) {
    std::lock_guard<std::mutex> lock(shared().m);
    shared().queue.push_back(std::move(fn));
}

std::vector<std::function<void()>> takeQueue() {
    std::vector<std::function<void()>> out;
    std::lock_guard<std::mutex> lock(shared().m);
    out.swap(shared().queue);
    return out;
}

// GL work on a thread without the context would draw into nothing, or crash the driver.
bool onGlThread(const char* what) {
    if (std::this_thread::get_id() == gl().glThread) return true;
    twig::log("jni", "%s called off the GL thread; ignored", what);
    return false;
}

void deliver(TouchPhase phase, const std::vector<TouchPoint>& points) {
    twig::PlatformView* view = Engine::getInstance().getView();
    if (!view || points.empty()) return;
    std::vector<intptr_t> ids;
    std::vector<float> xs, ys;
    for (const auto& p : points) {
        ids.push_back(p.id);
        xs.push_back(p.x);
        ys.push_back(p.y);
    }
    int n = int(points.size());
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

void surfaceCreated(int widthPx, int heightPx) {
    if (g_running) {
        // Same process, same context (the test host); a phone that lost its context would have
        // to reload every texture here, which the runtime cannot do yet.
        if (onGlThread("surface created"))
            twig::log("jni", "surface %dx%d created again; the game goes on", widthPx, heightPx);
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
    twig::Size now = Engine::getInstance().getView()->getFrameSize();
    if (now.width != float(widthPx) || now.height != float(heightPx))
        twig::log("jni", "surface is now %dx%d; the layout stays as launched (%.0fx%.0f)", widthPx, heightPx,
                  double(now.width), double(now.height));
}

void drawFrame() {
    if (!g_running || !onGlThread("draw frame")) return;
    for (auto& fn : takeQueue()) fn();
    if (!g_running) return;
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
    post([] {
        if (GameApplication* app = pebblewick_application()) app->onBackground();
    });
}

void resume() {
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
