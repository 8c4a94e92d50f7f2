// The drawing surface of the game: a window, or an off-screen surface when headless.
// It also owns the design resolution: how the 2D design frame is fitted to the device pixels.
#pragma once
#include <cstdint>
#include <string>

#include "engine/base/ref.h"
#include "engine/base/types.h"

namespace twig {

class Renderer;

enum class ResolutionPolicy {
    FIXED_WIDTH,   // the design width fills the screen width; the visible height follows
    FIXED_HEIGHT,  // the design height fills the screen height; the visible width follows
};

struct GLContextAttrs {
    int red = 8, green = 8, blue = 8, alpha = 8, depth = 24, stencil = 8, multisamplingCount = 0;
};

class PlatformView : public Ref {
public:
    static void setGLContextAttrs(const GLContextAttrs& attrs);
    static const GLContextAttrs& getGLContextAttrs();

    const std::string& getViewName() const { return name_; }
    // Size of the surface in device pixels.
    Size getFrameSize() const { return frame_; }
    // Fits the design frame by the policy; afterwards getDesignResolutionSize() is the whole
    // visible area in points (1136 x H*1136/W for a fixed width, and so on).
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    Size getDesignResolutionSize() const { return design_; }
    Size getVisibleSize() const { return design_; }
    ResolutionPolicy getResolutionPolicy() const { return policy_; }
    // Device pixels per point.
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    // View pixels (origin top-left) to GL points (origin bottom-left).
    Vec2 viewToGL(Vec2 viewPx) const;
    Vec2 glToView(Vec2 glPt) const;

    virtual bool isHeadless() const = 0;
    virtual bool isOpenGLReady() const = 0;
    virtual void makeCurrent() = 0;
    virtual void swapBuffers() = 0;
    // Pumps the platform's events into the input entry points below and the application.
    virtual void pollEvents() {}
    virtual bool windowShouldClose() const { return false; }
    // The framebuffer that stands for the screen (an FBO when headless).
    virtual uint32_t getDefaultFramebuffer() const { return 0; }
    // Before each frame: tells the renderer where this frame's screen is (a window may move it
    // between its own framebuffer and a picture of its own as its size changes).
    virtual void placeScreen(Renderer&) {}
    // Asked when a frame would draw the same pixels as the frame before: true when what the view
    // shows can stay as it is with nothing drawn or presented. Called every frame, so a view can
    // follow its own extras (a window's notes over the game).
    virtual bool keepsShownFrame(Renderer&) { return true; }
    // Whether a frame left unpresented leaves the one before on show (a window's front buffer), so
    // that a big frame may be drawn over two ticks. Not so where a half-drawn screen could be seen or
    // read (a page's canvas; a headless view unless told, for the tests of that drawing).
    virtual bool showsFrameBeforeUntilPresented() const { return showsFrameBefore_; }
    void setShowsFrameBeforeUntilPresented(bool on) { showsFrameBefore_ = on; }

    // Input entry points in view pixels, called on the game thread by the platform or by tests.
    void handleTouchesBegin(int num, const intptr_t ids[], const float xs[], const float ys[]);
    void handleTouchesMove(int num, const intptr_t ids[], const float xs[], const float ys[]);
    void handleTouchesEnd(int num, const intptr_t ids[], const float xs[], const float ys[]);
    void handleTouchesCancel(int num, const intptr_t ids[], const float xs[], const float ys[]);
    void handleKeyPressed(int keyCode);
    void handleKeyReleased(int keyCode);

protected:
    PlatformView(std::string name, Size frame) : name_(std::move(name)), frame_(frame) {}
    std::string name_;
    Size frame_;
    Size design_{1136, 640};
    ResolutionPolicy policy_ = ResolutionPolicy::FIXED_WIDTH;
    float scaleX_ = 1, scaleY_ = 1;
    bool showsFrameBefore_ = false;
};

// The back key of the platform (Escape and Backspace on the desktop).
constexpr int kKeyBack = 6;

// A real window (SDL2, GLES2 context through EGL); nullptr and a log line when none can be made.
PlatformView* createWindowView(const std::string& name, Size framePx, bool resizable = false);
// Off-screen: EGL surfaceless context rendering into an FBO of framePx; nullptr on failure.
PlatformView* createHeadlessView(const std::string& name, Size framePx);
// The headless views' GL context destroyed, with everything made on it, and a new one made
// current: what a phone or a browser does to a game (Engine::loseContext before,
// Engine::restoreContext after). False when there is none or no new one can be made.
bool replaceHeadlessContext();

}  // namespace twig
