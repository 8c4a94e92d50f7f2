// Wires the desktop host (share, exit question, network message, links) into the window.
#include <SDL.h>

#include <memory>

#include "app/host_bridge.h"
#include "engine/base/log.h"
#include "engine/platform/sdl_view.h"
#include "engine/scene/director.h"
#include "host/desktop/desktop_host.h"
#include "host/desktop/options.h"
#include "levels/levels.h"

namespace {
std::unique_ptr<DesktopHost> g_host;
SDL_Cursor* g_waitCursor = nullptr;

DesktopHostHooks windowHooks(twig::WindowGLView* window) {
    DesktopHostHooks hooks;
    SDL_Window* w = window->getSDLWindow();
    hooks.askYesNo = [w](const std::string& title, const std::string& question) {
        const SDL_MessageBoxButtonData buttons[] = {
            {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "No"},
            {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"},
        };
        SDL_MessageBoxData box{SDL_MESSAGEBOX_INFORMATION, w, title.c_str(), question.c_str(), 2, buttons, nullptr};
        int pressed = 0;
        return SDL_ShowMessageBox(&box, &pressed) == 0 && pressed == 1;
    };
    hooks.showMessage = [w](const std::string& title, const std::string& text) {
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), text.c_str(), w);
    };
    hooks.notify = [w](const std::string& text) {
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, "Pebblewick", text.c_str(), w);
    };
    hooks.loadingIndicator = [](bool on) {
        if (!g_waitCursor) g_waitCursor = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_WAIT);
        SDL_SetCursor(on ? g_waitCursor : SDL_GetDefaultCursor());
    };
    hooks.quit = [window] { window->setWindowShouldClose(true); };
    return hooks;
}
}  // namespace

void installDesktopHost(const DesktopOptions& opt, twig::WindowGLView* window) {
    DesktopHostOptions options;
    options.offline = opt.offline;
    g_host = std::make_unique<DesktopHost>(options, window ? windowHooks(window) : DesktopHostHooks{});
    setHostBridge(g_host.get());
}

void uninstallDesktopHost() {
    setHostBridge(nullptr);
    g_host.reset();
    if (g_waitCursor) SDL_FreeCursor(g_waitCursor);
    g_waitCursor = nullptr;
}

bool desktopQuitRequested() { return g_host && g_host->quitRequested(); }

void openLevelForDevelopment(int n) {
    if (twig::Scene* level = createLevelScene(n))
        twig::Director::getInstance().replaceScene(level);
    else
        twig::log("main", "level %d is not in the game yet", n);
}
