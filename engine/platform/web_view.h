// The browser page's canvas as the game's screen (web build only): a WebGL 2 context on it,
// fingers and the mouse as touches, Escape, Backspace and the browser's back action as the back
// key, the page hidden and shown as background and foreground.
//
// Like a phone, the screen is laid out once: its size in device pixels is the page's size at the
// device pixel ratio when the view is made, the long side across (the game is landscape). Later
// the canvas is only scaled to fit the page, centred, so a resize or a turn never moves the
// game's layout; while the page stands upright, the host shows its "turn your phone" picture.
#pragma once
#include <functional>
#include <string>

#include "engine/platform/platform_view.h"

namespace twig {

class WebView : public PlatformView {
public:
    // The canvas is found by its CSS selector ("#screen"). nullptr and a log line when the
    // browser gives no WebGL 2 context.
    static WebView* create(const std::string& name, const std::string& canvasSelector);
    ~WebView() override;

    bool isHeadless() const override { return false; }
    bool isOpenGLReady() const override { return context_ != 0 && !lost_; }
    void makeCurrent() override;
    void swapBuffers() override {}  // the browser shows the frame when the animation callback ends
    void pollEvents() override;

    // Called on the game thread (the page's only thread) from the browser's events.
    std::function<void()> onBackground;       // the page was hidden, or turned upright
    std::function<void()> onForeground;       // it is shown again, landscape
    std::function<void()> onContextLost;      // no frame may draw until it is restored
    std::function<void()> onContextRestored;  // a new, empty context: everything GL is made again
    // Sees the back key before the game (pressed, released); true when the host took it (a card
    // of its own over the game).
    std::function<bool(bool down)> backKeyFilter;

    bool contextLost() const { return lost_; }
    // Hidden or upright: the host runs no frame then. Without a context frames still run (the
    // engine draws nothing until it is back), so the game's time goes on.
    bool paused() const { return paused_; }
    // True while the page stands upright (portrait); the game is paused then.
    bool upright() const { return upright_; }
    // Fits the canvas to the page again (the host calls it on resize and orientation changes).
    void fitToPage();

    // Browser events (public for the C callbacks; not for the game).
    void touchEvent(int phase, int count, const intptr_t ids[], const float clientX[], const float clientY[]);
    void mouseEvent(int phase, float clientX, float clientY);
    void keyEvent(bool down, const char* key);
    void visibility(bool hidden);
    void contextEvent(bool lost);
    void backAction();

private:
    WebView(std::string name, std::string selector, Size frame, intptr_t context);
    Vec2 toFrame(float clientX, float clientY) const;
    void updatePaused();

    std::string selector_;
    intptr_t context_ = 0;
    bool lost_ = false;
    bool hidden_ = false;
    bool upright_ = false;
    bool paused_ = false;
    bool mouseDown_ = false;
    // Where the canvas stands on the page, in CSS pixels (set by fitToPage).
    float left_ = 0, top_ = 0, cssWidth_ = 1, cssHeight_ = 1;
};

}  // namespace twig
