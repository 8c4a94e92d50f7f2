#include "host/jni/surface_view.h"

#include <EGL/egl.h>

#include "engine/render/gl.h"

namespace pw_jni {
namespace {

class SurfaceView : public twig::PlatformView {
public:
    SurfaceView(twig::Size frame, uint32_t framebuffer)
        : PlatformView("pebblewick", frame), framebuffer_(framebuffer) {}
    bool isHeadless() const override { return false; }
    bool isOpenGLReady() const override { return true; }
    void makeCurrent() override {}
    void swapBuffers() override {}
    // The phone's surface swaps after every frame it asks for itself: a frame drawn with nothing
    // would show whatever its back buffer held.
    bool keepsShownFrame(twig::Renderer&) override { return false; }
    uint32_t getDefaultFramebuffer() const override { return framebuffer_; }

private:
    uint32_t framebuffer_;
};

}  // namespace

twig::PlatformView* createSurfaceView(int widthPx, int heightPx) {
    if (widthPx <= 0 || heightPx <= 0 || eglGetCurrentContext() == EGL_NO_CONTEXT) return nullptr;
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    auto* view = new SurfaceView(twig::Size(float(widthPx), float(heightPx)), uint32_t(bound));
    return view;
}

}  // namespace pw_jni
