#include "engine/platform/sdl_view.h"

#include <EGL/egl.h>
#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/base/log.h"
#include "engine/render/framebuffer_copy.h"
#include "engine/render/gl.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "engine/scene/engine.h"

namespace twig {

namespace {
// The bars beside the picture: a deep night blue reads as a frame, not as a hole.
constexpr float kBars[3] = {0.07f, 0.08f, 0.13f};
}  // namespace

// The smaller ratio wins, so the whole screen stays visible and the spare room is split evenly. A
// 960x640 screen in a 1920x1080 window gets min(2, 1.6875) = 1.6875, a 1620x1080 picture, and
// offsets of 150 and 0.
Letterbox Letterbox::fit(Size screen, Size window) {
    Letterbox b;
    // An empty size leaves scale 1 and no offset; a scale of 0 would make toScreen() divide by
    // zero.
    if (screen.width <= 0 || screen.height <= 0 || window.width <= 0 || window.height <= 0) return b;
    b.scale = std::min(window.width / screen.width, window.height / screen.height);
    b.offsetX = (window.width - screen.width * b.scale) / 2;
    b.offsetY = (window.height - screen.height * b.scale) / 2;
    return b;
}

WindowView* WindowView::create(const std::string& name, Size screenPx, bool resizable, Size windowPx) {
    auto* view = new WindowView(name, screenPx);
    if (!view->init(resizable, windowPx)) {
        delete view;
        return nullptr;
    }
    return view;
}

// A screen larger than the desktop opens shrunk to fit it, keeping its shape.
static Size openingSize(Size screen) {
    // Display 0 is measured and 8 percent of each direction is left free. For a 1536x2048 screen
    // and 1920x1040 usable, room is min(1.15, 0.467), so the window opens at 717x956. If SDL can't
    // tell the bounds, the screen size is used as it is.
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) return screen;
    float room = std::min(0.92f * float(usable.w) / screen.width, 0.92f * float(usable.h) / screen.height);
    return room >= 1 ? screen : Size(std::floor(screen.width * room), std::floor(screen.height * room));
}

bool WindowView::init(bool resizable, Size windowPx) {
    // On X11, GLX: Mesa's software EGL sends every presented frame through the X socket, where its
    // GLX puts it in shared memory at a fraction of the cost to both sides. SDL takes EGL itself
    // where GLX cannot make a GLES context; SDL_VIDEO_X11_FORCE_EGL=1 in the environment asks for
    // EGL anyway (the environment wins over this default).
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        log("twig", "window: cannot start SDL video: %s", SDL_GetError());
        return false;
    }
    videoStarted_ = true;
    // With no display to reach, SDL falls back on a driver that draws where no one can see: the
    // game would run on with no window, as if it never started. Only when asked for by name.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    const bool unseen = driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0 ||
                                   SDL_strcmp(driver, "evdev") == 0);
    if (unseen && !(asked && SDL_strcasecmp(asked, driver) == 0)) {
        const char* display = SDL_getenv("DISPLAY");
        log("twig",
            "window: cannot open a window: no display answered (DISPLAY=%s), only SDL's unseen \"%s\" driver",
            display ? display : "unset", driver);
        return false;
    }

    const GLContextAttrs& attrs = PlatformView::getGLContextAttrs();
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, attrs.red);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, attrs.green);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, attrs.blue);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, attrs.alpha);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, attrs.depth);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, attrs.stencil);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    if (attrs.multisamplingCount > 0) {
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 1);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, attrs.multisamplingCount);
    }

    Size open = windowPx.width >= 1 && windowPx.height >= 1 ? windowPx : openingSize(frame_);
    int w = int(std::lround(open.width)), h = int(std::lround(open.height));
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN | SDL_WINDOW_ALLOW_HIGHDPI;
    if (resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (!openWindow(w, h, flags)) {
        // GLX may be missing or refuse GLES (no libGL, another vendor): EGL then, unless the
        // environment chose.
        const char* driver = SDL_GetCurrentVideoDriver();
        if (std::getenv(SDL_HINT_VIDEO_X11_FORCE_EGL) || !driver || std::strcmp(driver, "x11") != 0)
            return false;
        log("twig", "window: trying EGL");
        SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
        if (!openWindow(w, h, flags)) return false;
    }
    if (resizable) SDL_SetWindowMinimumSize(window_, 160, 120);
    SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
    throughEgl_ = eglGetCurrentContext() != EGL_NO_CONTEXT;
    log("twig", "window: %s through %s", reinterpret_cast<const char*>(glGetString(GL_VERSION)),
        throughEgl_ ? "EGL" : "GLX");
    // Vsync where the driver offers it; a virtual display may not, which is fine.
    SDL_GL_SetSwapInterval(1);
    readSizes();
    // The first present sets up the driver's way to the display (with GLX in software, a picture
    // shared with the X server as big as the window): done now, in the bars' colour, instead of in
    // the splash's first frame.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, GLsizei(drawable_.width), GLsizei(drawable_.height));
    glClearColor(kBars[0], kBars[1], kBars[2], 1);
    glClear(GL_COLOR_BUFFER_BIT);
    SDL_GL_SwapWindow(window_);
    // The picture of the screen is made when the window first shows it scaled.
    return true;
}

bool WindowView::openWindow(int w, int h, uint32_t flags) {
    window_ = SDL_CreateWindow(name_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!window_) {
        log("twig", "window: cannot create a %dx%d window: %s", w, h, SDL_GetError());
        return false;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        log("twig", "window: no GLES2 context: %s", SDL_GetError());
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        return false;
    }
    return true;
}

bool WindowView::makeScreenPicture() {
    if (screen_) return true;
    // In the window's own pixel order, so a screen shown one to one is a memory copy.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    screen_ = RenderTarget::create(int(std::lround(frame_.width)), int(std::lround(frame_.height)), true);
    if (!screen_) {
        log("twig", "window: no %gx%g picture for the screen", frame_.width, frame_.height);
        return false;
    }
    screen_->retain();
    return true;
}

bool WindowView::canDrawDirect() const {
    if (!Engine::getInstance().getRenderOptions().directToWindow) return false;
    const Rect shown = getShownScreen();
    return shown.size.width == frame_.width && shown.size.height == frame_.height &&
           shown.getMinX() == std::floor(shown.getMinX()) && shown.getMinY() == std::floor(shown.getMinY());
}

void WindowView::placeScreen(Renderer& r) {
    const int w = int(std::lround(frame_.width)), h = int(std::lround(frame_.height));
    // Without a picture of its own the window can only draw straight into itself.
    direct_ = canDrawDirect() || !makeScreenPicture();
    // A new framebuffer lets go of the frame copy: only when it is one.
    auto use = [&](unsigned fbo) {
        if (r.getDefaultFramebuffer() != fbo || r.getFramebufferWidth() != w || r.getFramebufferHeight() != h)
            r.setDefaultFramebuffer(fbo, w, h);
    };
    if (direct_) {
        const Rect shown = getShownScreen();
        use(0);
        // Window framebuffers keep their rows top-down on the drivers we run on: the frame
        // copy holds them so, and both its copies stay memory copies.
        r.setScreenPlace(ScreenPlace{int(shown.getMinX()), int(drawable_.height - shown.getMaxY()), true});
    } else {
        use(screen_->getFramebuffer());
        r.setScreenPlace(ScreenPlace{});
    }
}

bool WindowView::keepsShownFrame(Renderer& r) {
    // What onPresent would draw this frame, queued and dropped again: the window can keep its
    // picture only when that is what it drew last time, at the same size and place.
    const size_t mark = r.queuedCommands();
    const Size saved = r.getProjectionSize();
    r.setProjectionSize(drawable_);
    if (onPresent) onPresent(r, drawable_);
    uint64_t digest = 0;
    bool valid = r.queueDigest(digest, mark);
    r.dropQueuedFrom(mark);
    r.setProjectionSize(saved);
    const Rect shown = getShownScreen();
    const float place[5] = {shown.getMinX(), shown.getMinY(), drawable_.width, drawable_.height,
                            direct_ ? 1.0f : 0.0f};
    for (float v : place) {
        uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        digest = (digest ^ bits) * 1099511628211ull;
    }
    valid = valid && !background_;
    const bool same = valid && extrasValid_ && digest == extrasDigest_;
    extrasDigest_ = digest;
    extrasValid_ = valid;
    return same;
}

void WindowView::clearBars() {
    // The bars only; the screen between them is the frame's.
    const Rect shown = getShownScreen();
    const int W = int(drawable_.width), H = int(drawable_.height);
    const int x0 = int(shown.getMinX()), x1 = int(shown.getMaxX());
    const int y0 = int(drawable_.height - shown.getMaxY()), y1 = int(drawable_.height - shown.getMinY());
    const int bars[4][4] = {
        {0, 0, x0, H}, {x1, 0, W - x1, H}, {x0, 0, x1 - x0, y0}, {x0, y1, x1 - x0, H - y1}};
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(kBars[0], kBars[1], kBars[2], 1);
    glEnable(GL_SCISSOR_TEST);
    for (const auto& b : bars) {
        if (b[2] <= 0 || b[3] <= 0) continue;
        glScissor(b[0], b[1], b[2], b[3]);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glDisable(GL_SCISSOR_TEST);
}

WindowView::~WindowView() {
    makeCurrent();
    safeRelease(screen_);
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(window_);
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void WindowView::readSizes() {
    int ww = 0, wh = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GL_GetDrawableSize(window_, &dw, &dh);
    if (ww > 0 && wh > 0) windowUnits_ = Size(float(ww), float(wh));
    if (dw > 0 && dh > 0) drawable_ = Size(float(dw), float(dh));
    bool maximized = (SDL_GetWindowFlags(window_) & SDL_WINDOW_MAXIMIZED) != 0;
    if (!fullScreen_ && !maximized && ww > 0 && wh > 0) windowed_ = windowUnits_;
}

void WindowView::makeCurrent() {
    if (window_ && context_) SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
}

uint32_t WindowView::getDefaultFramebuffer() const { return screen_ ? screen_->getFramebuffer() : 0; }

void WindowView::swapBuffers() {
    if (!window_) return;
    Renderer& r = Engine::getInstance().getRenderer();
    const Size saved = r.getProjectionSize();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, GLsizei(drawable_.width), GLsizei(drawable_.height));
    r.setProjectionSize(drawable_);
    if (direct_ || !screen_) {
        // The frame is in the window already.
        clearBars();
        if (onPresent) onPresent(r, drawable_);
        r.render();
        r.setProjectionSize(saved);
        SDL_GL_SwapWindow(window_);
        return;
    }

    // Window pixels have their origin top-left, GL's bottom-left; a render target's row 0 is its
    // bottom, so the picture's v runs up with y.
    const Rect shown = getShownScreen();
    const float left = shown.getMinX(), right = shown.getMaxX();
    const float top = drawable_.height - shown.getMinY(), bottom = drawable_.height - shown.getMaxY();
    const int w = screen_->getWidth(), h = screen_->getHeight();
    // Shown one to one on whole pixels, the screen is copied rather than drawn.
    const bool oneToOne = shown.size.width == float(w) && shown.size.height == float(h) &&
                          left == std::floor(left) && bottom == std::floor(bottom);
    const bool bars = left > 0 || bottom > 0 || right < drawable_.width || top < drawable_.height;
    if (bars || !oneToOne) {
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(kBars[0], kBars[1], kBars[2], 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    if (!oneToOne || !copyFramebuffer(screen_->getFramebuffer(), 0, 0, 0, w, h, int(left), int(bottom))) {
        auto v = [](float x, float y, float u, float tv) { return Vertex{x, y, 255, 255, 255, 255, u, tv}; };
        Quad q{v(left, bottom, 0, 0), v(right, bottom, 1, 0), v(left, top, 0, 1), v(right, top, 1, 1)};
        r.addQuads(screen_->getTexture(), nullptr, BlendFunc{BlendFactor::One, BlendFactor::Zero}, &q, 1);
    }
    if (onPresent) onPresent(r, drawable_);
    r.render();
    r.setProjectionSize(saved);
    SDL_GL_SwapWindow(window_);
}

void WindowView::setFullScreen(bool on) {
    if (!window_ || on == fullScreen_) return;
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        log("twig", "window: full screen %s refused: %s", on ? "on" : "off", SDL_GetError());
        return;
    }
    fullScreen_ = on;
    readSizes();
}

void WindowView::toBackground() {
    if (background_) return;
    background_ = true;
    // A drag cut short by minimising must not leave the game holding a picture.
    if (touchDown_) {
        touchDown_ = false;
        intptr_t id = 0;
        float x = 0, y = 0;
        handleTouchesCancel(1, &id, &x, &y);
    }
    if (onBackground) onBackground();
}

void WindowView::toForeground() {
    if (!background_) return;
    background_ = false;
    if (onForeground) onForeground();
}

Vec2 WindowView::toDrawable(int x, int y) const {
    // Mouse events come in window units; the drawable may have more pixels (high density).
    return Vec2(windowUnits_.width > 0 ? float(x) * drawable_.width / windowUnits_.width : float(x),
                windowUnits_.height > 0 ? float(y) * drawable_.height / windowUnits_.height : float(y));
}

bool WindowView::toScreen(Vec2 drawablePx, Vec2& screenPx, bool clampToEdge) const {
    Vec2 s = getLetterbox().toScreen(drawablePx);
    bool inside = s.x >= 0 && s.y >= 0 && s.x < frame_.width && s.y < frame_.height;
    s.x = std::clamp(s.x, 0.0f, frame_.width - 1);
    s.y = std::clamp(s.y, 0.0f, frame_.height - 1);
    screenPx = s;
    return inside || clampToEdge;
}

bool WindowView::filter(const WindowInput& in) {
    if (!inputFilter || !inputFilter(in)) return false;
    if (touchDown_) {
        touchDown_ = false;
        intptr_t id = 0;
        float x = 0, y = 0;
        handleTouchesCancel(1, &id, &x, &y);
    }
    return true;
}

void WindowView::mouse(WindowInput::Kind kind, int x, int y) {
    const Vec2 px = toDrawable(x, y);
    if (filter(WindowInput{kind, px})) return;
    const intptr_t id = 0;
    Vec2 s;
    switch (kind) {
        case WindowInput::MouseDown:
            if (touchDown_ || background_ || !toScreen(px, s, false)) return;
            touchDown_ = true;
            handleTouchesBegin(1, &id, &s.x, &s.y);
            break;
        case WindowInput::MouseMove:
            if (!touchDown_) return;
            toScreen(px, s, true);
            handleTouchesMove(1, &id, &s.x, &s.y);
            break;
        case WindowInput::MouseUp:
            if (!touchDown_) return;
            touchDown_ = false;
            toScreen(px, s, true);
            handleTouchesEnd(1, &id, &s.x, &s.y);
            break;
        default:
            break;
    }
}

void WindowView::key(bool down, int code) {
    if (code == kKeyFullScreen) {
        if (down) setFullScreen(!fullScreen_);
        return;
    }
    if (filter(WindowInput{down ? WindowInput::KeyDown : WindowInput::KeyUp, Vec2(), code})) return;
    if (down)
        handleKeyPressed(code);
    else
        handleKeyReleased(code);
}

static int gameKeyCode(SDL_Keycode k) {
    switch (k) {
        case SDLK_ESCAPE:
        case SDLK_BACKSPACE:
        case SDLK_AC_BACK:
            return kKeyBack;
        // The main Enter key already has code 13 and passes through the default case, so both keys
        // report the same.
        case SDLK_KP_ENTER:
            return kKeyEnter;
        default:
            return int(k);
    }
}

void WindowView::pollEvents() {
    if (!window_) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                if (!shouldClose_) {
                    shouldClose_ = true;
                    if (onQuit) onQuit();
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT)
                    mouse(e.type == SDL_MOUSEBUTTONDOWN ? WindowInput::MouseDown : WindowInput::MouseUp,
                          e.button.x, e.button.y);
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.state & SDL_BUTTON_LMASK) mouse(WindowInput::MouseMove, e.motion.x, e.motion.y);
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                if (!e.key.repeat) key(e.type == SDL_KEYDOWN, gameKeyCode(e.key.keysym.sym));
                break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_MINIMIZED:
                    case SDL_WINDOWEVENT_HIDDEN:
                        toBackground();
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_SHOWN:
                    case SDL_WINDOWEVENT_MAXIMIZED:
                        toForeground();
                        readSizes();
                        extrasValid_ = false;
                        break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        readSizes();
                        break;
                    case SDL_WINDOWEVENT_EXPOSED:
                        // What the window showed may be gone: the next frame is drawn and shown.
                        extrasValid_ = false;
                        break;
                    default:
                        break;
                }
                break;
            default:
                break;
        }
    }
}

PlatformView* createWindowView(const std::string& name, Size framePx, bool resizable) {
    return WindowView::create(name, framePx, resizable);
}

}  // namespace twig
