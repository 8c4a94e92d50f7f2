#include "engine/platform/sdl_view.h"

#include <SDL2/SDL.h>

#include <cmath>

#include "engine/base/log.h"
#include "engine/render/gl.h"

namespace twig {

WindowGLView* WindowGLView::create(const std::string& name, Size framePx, bool resizable) {
    auto* view = new WindowGLView(name, framePx);
    if (!view->init(resizable)) {
        delete view;
        return nullptr;
    }
    view->autorelease();
    return view;
}

bool WindowGLView::init(bool resizable) {
    // Mesa's GLES through GLX is patchy; EGL is the path the phone takes too.
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        log("twig", "window: cannot start SDL video: %s", SDL_GetError());
        return false;
    }
    videoStarted_ = true;

    const GLContextAttrs& attrs = GLView::getGLContextAttrs();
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

    int w = int(std::lround(frame_.width)), h = int(std::lround(frame_.height));
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN | SDL_WINDOW_ALLOW_HIGHDPI;
    if (resizable) flags |= SDL_WINDOW_RESIZABLE;
    window_ = SDL_CreateWindow(name_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w,
                               h, flags);
    if (!window_) {
        log("twig", "window: cannot create a %dx%d window: %s", w, h, SDL_GetError());
        return false;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        log("twig", "window: no GLES2 context: %s", SDL_GetError());
        return false;
    }
    SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
    // Vsync where the driver offers it; a virtual display may not, which is fine.
    SDL_GL_SetSwapInterval(1);
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(window_, &dw, &dh);
    if (dw > 0 && dh > 0) frame_ = Size(float(dw), float(dh));
    glViewport(0, 0, dw, dh);
    return true;
}

WindowGLView::~WindowGLView() {
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(window_);
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void WindowGLView::makeCurrent() {
    if (window_ && context_) SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
}

void WindowGLView::swapBuffers() {
    if (window_) SDL_GL_SwapWindow(window_);
}

void WindowGLView::toBackground() {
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

void WindowGLView::toForeground() {
    if (!background_) return;
    background_ = false;
    if (onForeground) onForeground();
}

void WindowGLView::pollEvents() {
    if (!window_) return;
    // Mouse events come in window units; the frame is in drawable pixels.
    int ww = 1, wh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    const float sx = ww > 0 ? frame_.width / float(ww) : 1;
    const float sy = wh > 0 ? frame_.height / float(wh) : 1;
    const intptr_t id = 0;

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
                if (e.button.button == SDL_BUTTON_LEFT && !touchDown_ && !background_) {
                    touchDown_ = true;
                    float x = float(e.button.x) * sx, y = float(e.button.y) * sy;
                    handleTouchesBegin(1, &id, &x, &y);
                }
                break;
            case SDL_MOUSEMOTION:
                if (touchDown_ && (e.motion.state & SDL_BUTTON_LMASK)) {
                    float x = float(e.motion.x) * sx, y = float(e.motion.y) * sy;
                    handleTouchesMove(1, &id, &x, &y);
                }
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT && touchDown_) {
                    touchDown_ = false;
                    float x = float(e.button.x) * sx, y = float(e.button.y) * sy;
                    handleTouchesEnd(1, &id, &x, &y);
                }
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                if (e.key.repeat) break;
                SDL_Keycode k = e.key.keysym.sym;
                int code = (k == SDLK_ESCAPE || k == SDLK_BACKSPACE || k == SDLK_AC_BACK)
                               ? kKeyBack
                               : int(k);
                if (e.type == SDL_KEYDOWN)
                    handleKeyPressed(code);
                else
                    handleKeyReleased(code);
                break;
            }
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
                        break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED: {
                        int dw = 0, dh = 0;
                        SDL_GL_GetDrawableSize(window_, &dw, &dh);
                        Size s{float(dw), float(dh)};
                        if (dw > 0 && dh > 0 && s != frame_) {
                            frame_ = s;
                            if (onResize) onResize(s);
                        }
                        break;
                    }
                    default:
                        break;
                }
                break;
            default:
                break;
        }
    }
}

GLView* createWindowGLView(const std::string& name, Size framePx, bool resizable) {
    return WindowGLView::create(name, framePx, resizable);
}

}  // namespace twig
