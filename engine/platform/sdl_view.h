// The desktop window: SDL2 with a GLES2 context. No SDL types here, so the host program can hook
// the callbacks without pulling SDL into the game.
//
// The game draws into an off-screen picture of the emulated device screen (the frame size, fixed
// for the run); each swap shows that picture in the window scaled to fit, centred, with bars where
// the aspects differ. Mouse positions go back through the same fit, so a click lands where the
// picture is at any window size, full screen included.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "engine/platform/platform_view.h"

struct SDL_Window;

namespace twig {

class Renderer;
class RenderTarget;

// Where the emulated screen sits in the window: window px = screen px * scale + offset.
struct Letterbox {
    float scale = 1, offsetX = 0, offsetY = 0;
    // The largest centred fit of `screen` inside `window` (both in pixels, origin top-left).
    static Letterbox fit(Size screen, Size window);
    Vec2 toWindow(Vec2 screenPx) const {
        return Vec2(screenPx.x * scale + offsetX, screenPx.y * scale + offsetY);
    }
    Vec2 toScreen(Vec2 windowPx) const {
        return Vec2((windowPx.x - offsetX) / scale, (windowPx.y - offsetY) / scale);
    }
};

// Mouse and keys as the window sees them, before the game does (positions in window pixels,
// origin top-left; keys as the game's key codes).
struct WindowInput {
    enum Kind { MouseDown, MouseMove, MouseUp, KeyDown, KeyUp } kind;
    Vec2 px;
    int key = 0;
};

// Key codes besides kKeyBack that the window reports (SDL's keycodes).
constexpr int kKeyEnter = 13;
constexpr int kKeyFullScreen = 0x40000044;  // F11

class WindowView : public PlatformView {
public:
    // A window showing a screen of screenPx pixels, opened at windowPx window units (the screen
    // size when zero). nullptr and a log line when SDL gives no window, no GLES2 context or no
    // off-screen picture. Autoreleased like every create().
    static WindowView* create(const std::string& name, Size screenPx, bool resizable = true,
                              Size windowPx = Size());

    // Called from pollEvents() on the game thread.
    std::function<void()> onBackground;  // the window was minimised or hidden
    std::function<void()> onForeground;  // it came back after that
    std::function<void()> onQuit;        // the user closed it; windowShouldClose() is true from now
    // Sees every mouse and key event first; true keeps it from the game. A touch in progress is
    // cancelled when the filter takes its next event.
    std::function<bool(const WindowInput&)> inputFilter;
    // Draws over the shown picture, in window pixels (a projection of the drawable's size, origin
    // bottom-left), after the game's frame and its capture: nothing drawn here is in a capture.
    std::function<void(Renderer&, Size drawablePx)> onPresent;

    bool isHeadless() const override { return false; }
    bool isOpenGLReady() const override { return context_ != nullptr; }
    void makeCurrent() override;
    // Shows the game's picture in the window (bars, fit, onPresent) and swaps.
    void swapBuffers() override;
    uint32_t getDefaultFramebuffer() const override;
    // Shown one to one on whole pixels (and drawing straight into the window is on), the game
    // draws into the window's own framebuffer at the screen's place; otherwise into a picture of
    // the screen that each swap shows scaled.
    void placeScreen(Renderer& r) override;
    bool keepsShownFrame(Renderer& r) override;
    // Not swapped, the window goes on showing the frame it was last given.
    bool showsFrameBeforeUntilPresented() const override { return true; }
    bool isDrawingDirect() const { return direct_; }
    // Whether the window's GL context came through EGL (otherwise GLX, on X11).
    bool isThroughEgl() const { return throughEgl_; }
    // Left button down / drag / up become touch 0 at the matching screen pixel; a press on a bar
    // is no touch, a drag that runs onto one stays at the picture's edge. Escape, Backspace and
    // the Android back key are kKeyBack; F11 toggles full screen; any other key reports its SDL
    // keycode (letters and digits are their ASCII codes). Key repeats are dropped.
    void pollEvents() override;
    bool windowShouldClose() const override { return shouldClose_; }
    void setWindowShouldClose(bool close) { shouldClose_ = close; }
    bool isInBackground() const { return background_; }
    SDL_Window* getSDLWindow() const { return window_; }

    void setFullScreen(bool on);
    bool isFullScreen() const { return fullScreen_; }
    // The window's size in window units when it is not full screen (what to open with next time).
    Size getWindowedSize() const { return windowed_; }
    // The drawable in pixels and where the screen sits in it.
    Size getDrawableSize() const { return drawable_; }
    Letterbox getLetterbox() const { return Letterbox::fit(frame_, drawable_); }
    // Where the screen's picture is shown, in drawable pixels (origin top-left).
    Rect getShownScreen() const {
        Letterbox b = getLetterbox();
        return Rect(b.offsetX, b.offsetY, frame_.width * b.scale, frame_.height * b.scale);
    }

protected:
    ~WindowView() override;

private:
    WindowView(const std::string& name, Size frame) : PlatformView(name, frame) {}
    bool init(bool resizable, Size windowPx);
    // The window and its GL context, both or neither.
    bool openWindow(int w, int h, uint32_t flags);
    void toBackground();
    void toForeground();
    void readSizes();
    Vec2 toDrawable(int x, int y) const;
    // Drawable pixels to screen pixels, kept on the picture; false on a bar unless clampToEdge.
    bool toScreen(Vec2 drawablePx, Vec2& screenPx, bool clampToEdge) const;
    void mouse(WindowInput::Kind kind, int x, int y);
    bool canDrawDirect() const;
    bool makeScreenPicture();
    void clearBars();
    void key(bool down, int code);
    bool filter(const WindowInput& in);
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    RenderTarget* screen_ = nullptr;
    Size drawable_, windowUnits_, windowed_;
    bool videoStarted_ = false;
    bool shouldClose_ = false;
    bool background_ = false;
    bool touchDown_ = false;
    bool fullScreen_ = false;
    bool direct_ = false;
    bool throughEgl_ = false;
    // What the last frame queued over the game (onPresent), to know when it changes.
    uint64_t extrasDigest_ = 0;
    bool extrasValid_ = false;
};

}  // namespace twig
