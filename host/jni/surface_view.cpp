#include "host/jni/surface_view.h"

#include <EGL/egl.h>

#include <algorithm>

#include "engine/base/log.h"
#include "engine/render/gl.h"
#include "engine/render/renderer.h"
#include "engine/scene/engine.h"

namespace pw_jni {
namespace {

// The bars beside the game: the desktop window's deep night blue.
constexpr float kBars[3] = {0.07f, 0.08f, 0.13f};

class SurfaceView : public twig::PlatformView {
public:
    SurfaceView(twig::Size frame, uint32_t framebuffer)
        : PlatformView("pebblewick", frame), hostFramebuffer_(framebuffer), surface_(frame) {
        markContext();
    }
    ~SurfaceView() override {
        twig::safeRelease(screen_);
        if (isOwnContext()) glDeleteTextures(1, &marker_);
    }
    bool isHeadless() const override { return false; }
    bool isOpenGLReady() const override { return true; }
    void makeCurrent() override {}
    void swapBuffers() override {
        if (screen_) present();
    }
    // The phone's surface swaps after every frame it asks for itself: a frame drawn with nothing
    // would show whatever its back buffer held.
    bool keepsShownFrame(twig::Renderer&) override { return false; }
    // The screen is the surface itself, or the game's own picture while the surface differs.
    void placeScreen(twig::Renderer& r) override {
        if (r.getDefaultFramebuffer() != getDefaultFramebuffer())
            r.setDefaultFramebuffer(getDefaultFramebuffer(), int(frame_.width), int(frame_.height));
    }
    uint32_t getDefaultFramebuffer() const override {
        return screen_ ? screen_->getFramebuffer() : hostFramebuffer_;
    }

    void resize(twig::Size surface) {
        if (surface.width <= 0 || surface.height <= 0 || surface == surface_) return;
        surface_ = surface;
        const bool same = surface_ == frame_;
        if (!same && !screen_) {
            glBindFramebuffer(GL_FRAMEBUFFER, hostFramebuffer_);
            screen_ = twig::RenderTarget::create(int(frame_.width), int(frame_.height), true);
            if (!screen_) return;  // no picture of its own: it goes on drawing straight to the surface
            screen_->retain();
        } else if (same) {
            twig::safeRelease(screen_);
        }
        placeScreen(twig::Engine::getInstance().getRenderer());
    }

    twig::Size surface() const { return surface_; }

    bool isOwnContext() const {
        return eglGetCurrentContext() == context_ && context_ != EGL_NO_CONTEXT && glIsTexture(marker_);
    }

    // The old context's names mean nothing here; the fit picture, a render target, comes back with
    // the engine's restore.
    void adopt() {
        GLint bound = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
        hostFramebuffer_ = uint32_t(bound);
        markContext();
    }

    // Where the screen sits on the surface: surface px = screen px * scale + offset (origin top-left).
    void fit(float& scale, float& offsetX, float& offsetY) const {
        scale = std::min(surface_.width / frame_.width, surface_.height / frame_.height);
        offsetX = (surface_.width - frame_.width * scale) / 2;
        offsetY = (surface_.height - frame_.height * scale) / 2;
    }

private:
    // glIsTexture holds only for a name once bound, in the context that bound it.
    void markContext() {
        context_ = eglGetCurrentContext();
        GLint was = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &was);
        glGenTextures(1, &marker_);
        glBindTexture(GL_TEXTURE_2D, marker_);
        glBindTexture(GL_TEXTURE_2D, GLuint(was));
    }

    void present() {
        twig::Renderer& r = twig::Engine::getInstance().getRenderer();
        const twig::Size saved = r.getProjectionSize();
        glBindFramebuffer(GL_FRAMEBUFFER, hostFramebuffer_);
        glViewport(0, 0, GLsizei(surface_.width), GLsizei(surface_.height));
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(kBars[0], kBars[1], kBars[2], 1);
        glClear(GL_COLOR_BUFFER_BIT);
        r.setProjectionSize(surface_);
        float scale, ox, oy;
        fit(scale, ox, oy);
        // GL's rows run up from the bottom; the picture's v runs up with y.
        const float left = ox, right = ox + frame_.width * scale;
        const float top = surface_.height - oy, bottom = top - frame_.height * scale;
        auto v = [](float x, float y, float u, float tv) {
            return twig::Vertex{x, y, 255, 255, 255, 255, u, tv};
        };
        twig::Quad q{v(left, bottom, 0, 0), v(right, bottom, 1, 0), v(left, top, 0, 1), v(right, top, 1, 1)};
        r.addQuads(screen_->getTexture(), nullptr,
                   twig::BlendFunc{twig::BlendFactor::One, twig::BlendFactor::Zero}, &q, 1);
        r.render();
        r.setProjectionSize(saved);
    }

    uint32_t hostFramebuffer_;
    twig::Size surface_;
    twig::RenderTarget* screen_ = nullptr;  // the game's own screen while the surface differs
    EGLContext context_ = EGL_NO_CONTEXT;
    GLuint marker_ = 0;
};

}  // namespace

twig::PlatformView* createSurfaceView(int widthPx, int heightPx) {
    if (widthPx <= 0 || heightPx <= 0 || !hasCurrentContext()) return nullptr;
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    auto* view = new SurfaceView(twig::Size(float(widthPx), float(heightPx)), uint32_t(bound));
    return view;
}

void resizeSurface(twig::PlatformView* view, int widthPx, int heightPx) {
    if (auto* s = dynamic_cast<SurfaceView*>(view)) s->resize(twig::Size(float(widthPx), float(heightPx)));
}

bool hasCurrentContext() { return eglGetCurrentContext() != EGL_NO_CONTEXT; }

bool isViewsContext(const twig::PlatformView* view) {
    const auto* s = dynamic_cast<const SurfaceView*>(view);
    return s && s->isOwnContext();
}

void adoptContext(twig::PlatformView* view) {
    if (auto* s = dynamic_cast<SurfaceView*>(view)) s->adopt();
}

bool surfaceToScreen(const twig::PlatformView* view, twig::Vec2 px, twig::Vec2& screen) {
    const auto* s = dynamic_cast<const SurfaceView*>(view);
    if (!s) {
        screen = px;
        return true;
    }
    float scale, ox, oy;
    s->fit(scale, ox, oy);
    screen = twig::Vec2((px.x - ox) / scale, (px.y - oy) / scale);
    const twig::Size f = view->getFrameSize();
    return screen.x >= 0 && screen.y >= 0 && screen.x < f.width && screen.y < f.height;
}

}  // namespace pw_jni
