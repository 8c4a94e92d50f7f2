// The desktop window: SDL2 with a GLES2 context. No SDL types here, so the host program can hook
// the callbacks without pulling SDL into the game.
#pragma once
#include <functional>
#include <string>

#include "engine/platform/gl_view.h"

struct SDL_Window;

namespace twig {

class WindowGLView : public GLView {
public:
    // A window of framePx pixels (the drawable may differ on high-density screens; the frame size
    // is the drawable's). nullptr and a log line when SDL gives no window or no GLES2 context.
    // Autoreleased like every create().
    static WindowGLView* create(const std::string& name, Size framePx, bool resizable = false);

    // Called from pollEvents() on the game thread.
    std::function<void()> onBackground;  // the window was minimised or hidden
    std::function<void()> onForeground;  // it came back after that
    std::function<void()> onQuit;        // the user closed it; windowShouldClose() is true from now
    std::function<void(Size)> onResize;  // new frame size in pixels (resizable windows)

    bool isHeadless() const override { return false; }
    bool isOpenGLReady() const override { return context_ != nullptr; }
    void makeCurrent() override;
    void swapBuffers() override;
    // Left button down / drag / up become touch 0 at the mouse position in frame pixels (origin
    // top-left). Escape, Backspace and the Android back key are kKeyBack; any other key reports
    // its SDL keycode (letters and digits are their ASCII codes). Key repeats are dropped.
    void pollEvents() override;
    bool windowShouldClose() const override { return shouldClose_; }
    void setWindowShouldClose(bool close) { shouldClose_ = close; }
    bool isInBackground() const { return background_; }
    SDL_Window* getSDLWindow() const { return window_; }

protected:
    ~WindowGLView() override;

private:
    WindowGLView(const std::string& name, Size frame) : GLView(name, frame) {}
    bool init(bool resizable);
    void toBackground();
    void toForeground();
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool videoStarted_ = false;
    bool shouldClose_ = false;
    bool background_ = false;
    bool touchDown_ = false;
};

}  // namespace twig
