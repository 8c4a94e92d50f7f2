// The game in a web page: the page (page.js) mounts the store's folder from the browser's
// persistent storage and calls pw_web_start; from then on the browser's animation frames drive the
// game. The store's folder is written back to persistent storage after every change, and the page
// tells when that is done (a write counts as saved only then).
#include <dirent.h>
#include <emscripten/emscripten.h>
#include <sys/stat.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/game_application.h"
#include "app/game_runtime.h"
#include "engine/base/log.h"
#include "engine/base/resource_files.h"
#include "engine/platform/web_view.h"
#include "engine/render/render_options.h"
#include "engine/render/renderer.h"
#include "engine/scene/engine.h"
#include "host/web/web_ads.h"
#include "host/web/web_host.h"

// The engine's GL rebuild after a lost context (engine/render/render_context.h) is newer than
// this host; until it is there, a restored context reloads the page.
#if __has_include("engine/render/render_context.h")
#define PW_ENGINE_REMAKES_GL 1
#else
#define PW_ENGINE_REMAKES_GL 0
#endif
#include "levels/levels.h"

using twig::Engine;

namespace {

constexpr const char* kDataDir = "/data";
constexpr const char* kResourcesDir = "/resources";

twig::WebView* g_view = nullptr;
std::unique_ptr<WebHost> g_host;
double g_start = 0;
std::string g_storeSignature;

// clang-format off
EM_JS(void, pw_page_store_changed, (), { Module.pebblewickPage.storeChanged(); });
EM_JS(void, pw_page_first_frame, (), { Module.pebblewickPage.firstFrame(); });
EM_JS(void, pw_page_reload, (), { location.reload(); });
EM_JS(void, pw_page_paused, (int paused), { Module.pebblewickPage.paused(!!paused); });
// The page's "?render=copies=1,..." (the renderer's savings, for measuring), or "".
EM_JS(char*, pw_page_render, (), {
    const r = new URLSearchParams(location.search).get("render") || "";
    const n = lengthBytesUTF8(r) + 1;
    const p = _malloc(n);
    stringToUTF8(r, p, n);
    return p;
});
// clang-format on

// What the store's folder holds now: names, sizes and change times. A new value means a write
// the browser's storage has not got yet.
std::string storeSignature() {
    std::string sig;
    DIR* d = opendir(kDataDir);
    if (!d) return sig;
    while (dirent* e = readdir(d)) {
        std::string path = std::string(kDataDir) + "/" + e->d_name;
        struct stat st;
        if (e->d_name[0] == '.' || stat(path.c_str(), &st) != 0) continue;
        sig += path + ":" + std::to_string(st.st_size) + ":" + std::to_string(st.st_mtim.tv_sec) + "." +
               std::to_string(st.st_mtim.tv_nsec) + ";";
    }
    closedir(d);
    return sig;
}

void checkStore() {
    std::string sig = storeSignature();
    if (sig == g_storeSignature) return;
    g_storeSignature = std::move(sig);
    pw_page_store_changed();
}

}  // namespace

// The game's own time per frame and the time between frames (milliseconds), for the benchmark.
std::vector<double> g_frameWork, g_frameGaps;
// Of those frames, how many started from the copy of the unchanged bottom layers.
size_t g_framesFromCopy = 0;

namespace {

void frame() {
    static bool first = true;
    static double last = 0;
    if (!g_view || g_view->paused()) return;
    const double begin = emscripten_get_now();
    Engine::getInstance().runFrameAt(begin / 1000.0 - g_start);
    presentWebAds();
    if (g_frameWork.size() < 100000) {
        g_frameWork.push_back(emscripten_get_now() - begin);
        if (Engine::getInstance().getRenderer().getStats().quadsFromCopy > 0) ++g_framesFromCopy;
        if (last > 0) g_frameGaps.push_back(begin - last);
    }
    last = begin;
    if (first) {
        first = false;
        pw_page_first_frame();
    }
    checkStore();
}

}  // namespace

// The page is ready: the store's folder is mounted (persistent or not) and the fonts are known.
// `level` (the page's "?level=N", for development and the pictures) opens that level at once.
extern "C" EMSCRIPTEN_KEEPALIVE int pw_web_start(int level) {
    GameApplication* app =
        startGame({std::make_shared<twig::FolderSource>(std::vector<std::string>{kResourcesDir}), kDataDir});
    g_view = twig::WebView::create("pebblewick", "#screen");
    if (!g_view) return 0;
    g_view->onBackground = [app] {
        pw_page_paused(1);
        app->onBackground();
    };
    g_view->onForeground = [app] {
        pw_page_paused(0);
        app->onForeground();
    };
#if PW_ENGINE_REMAKES_GL
    // The browser may take the GL context away (a tab in the background, a driver reset): the
    // engine keeps the scene going without drawing and makes every GL object again on the new one.
    g_view->onContextLost = [] { Engine::getInstance().loseContext(); };
    g_view->onContextRestored = [] { Engine::getInstance().restoreContext(); };
#else
    // An engine that cannot make its GL objects again: the game starts again from the saved store.
    g_view->onContextRestored = [] { pw_page_reload(); };
#endif
    g_host = std::make_unique<WebHost>();
    setHostBridge(g_host.get());
    if (installWebAds(g_host.get())) g_view->backKeyFilter = webAdsTakeKey;
    char* asked = pw_page_render();
    std::string renderError;
    const twig::RenderOptions render = twig::RenderOptions::fromText(asked, &renderError);
    std::free(asked);
    if (!renderError.empty()) twig::log("web", "?render: not understood: %s", renderError.c_str());
    launchGame(g_view, render);
    if (level > 0) {
        if (twig::Scene* scene = createLevelScene(level))
            Engine::getInstance().replaceScene(scene);
        else
            twig::log("web", "level %d cannot be opened", level);
    }
    g_storeSignature = storeSignature();
    g_start = emscripten_get_now() / 1000.0;
    emscripten_set_main_loop(frame, 0, 0);
    return 1;
}

// Whether a lost context is survived in place (for the browser tests).
extern "C" EMSCRIPTEN_KEEPALIVE int pw_web_remakes_gl() { return PW_ENGINE_REMAKES_GL; }

// The page asks for the store to be folded and closed before it goes (pagehide).
extern "C" EMSCRIPTEN_KEEPALIVE void pw_web_check_store() { checkStore(); }

int main() {
    twig::log("web", "Pebblewick %s", PW_VERSION);
    return 0;  // the page calls pw_web_start when the store's folder is ready
}
