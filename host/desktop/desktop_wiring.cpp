// Wires the desktop host (share, exit question, network message, links) into the window: its
// notes and questions are drawn over the game by the overlay, never in a blocking message box.
#include <memory>

#include "app/base/host_bridge.h"
#include "engine/base/log.h"
#include "engine/platform/sdl_view.h"
#include "engine/scene/engine.h"
#include "host/desktop/desktop_host.h"
#include "host/desktop/desktop_overlay.h"
#include "host/desktop/options.h"
#include "levels/levels.h"

namespace {
std::unique_ptr<DesktopHost> g_host;
std::unique_ptr<DesktopOverlay> g_overlay;

// The window's callbacks and the returned hooks refer to both arguments, so they must be cleared
// before the overlay goes.
DesktopHostHooks windowHooks(twig::WindowView* window, DesktopOverlay& overlay) {
    DesktopHostHooks hooks = overlayHooks(overlay);
    hooks.quit = [window] { window->setWindowShouldClose(true); };
    window->inputFilter = [&overlay](const twig::WindowInput& in) { return overlay.handle(in); };
    // The shown area is asked for on every present, so the overlay follows a resized window.
    window->onPresent = [window, &overlay](twig::Renderer& r, twig::Size drawable) {
        overlay.draw(r, drawable, window->getShownScreen());
    };
    return hooks;
}
}  // namespace

void installDesktopHost(const DesktopOptions& opt, twig::WindowView* window) {
    DesktopHostOptions options;
    options.offline = opt.offline;
    DesktopHostHooks hooks;
    // Without a window the hooks stay empty and no overlay exists: notes are only logged and the
    // exit question leaves the game running.
    if (window) {
        g_overlay = std::make_unique<DesktopOverlay>();
        hooks = windowHooks(window, *g_overlay);
    }
    g_host = std::make_unique<DesktopHost>(options, hooks);
    setHostBridge(g_host.get());
}

void uninstallDesktopHost(twig::WindowView* window) {
    // The order matters: the bridge lets go of the host before it is destroyed, and the host and
    // the window's callbacks, which refer to the overlay, go before the overlay does.
    setHostBridge(nullptr);
    g_host.reset();
    if (window) {
        window->inputFilter = nullptr;
        window->onPresent = nullptr;
    }
    g_overlay.reset();
}

// The flag lives in the host, so this is false before installing and again after uninstalling.
bool desktopQuitRequested() { return g_host && g_host->quitRequested(); }

void openLevelForDevelopment(int n) {
    // On failure the current scene simply stays.
    if (twig::Scene* level = createLevelScene(n))
        twig::Engine::getInstance().replaceScene(level);
    else
        twig::log("main",
                  "level %d cannot be opened: no such level, or its content file is missing or broken", n);
}
