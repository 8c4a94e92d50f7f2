// Off-screen GL for tests, CI and --headless: EGL on Mesa's surfaceless platform, so it needs
// neither a display server nor a GPU (llvmpipe does the drawing).
#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cmath>
#include <cstring>

#include "engine/base/log.h"
#include "engine/platform/platform_view.h"
#include "engine/render/gl.h"
#include "engine/render/render_context.h"

namespace twig {
namespace {

// One context for the whole process. Textures, programs and render targets are cached in
// process-wide objects; if every headless view had its own context, a view made after the first
// one died would find those names dangling. Views only own their framebuffer.
struct SharedEgl {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    EGLConfig config = nullptr;
    bool tried = false;
};

SharedEgl& shared() {
    static SharedEgl s;
    return s;
}

bool hasExtension(const char* list, const char* name) {
    if (!list) return false;
    size_t n = std::strlen(name);
    for (const char* p = list; (p = std::strstr(p, name)); p += n)
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
    return false;
}

bool startEgl() {
    SharedEgl& s = shared();
    if (s.context != EGL_NO_CONTEXT) return true;
    if (s.tried) return false;
    s.tried = true;

    const char* clientExts = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!hasExtension(clientExts, "EGL_MESA_platform_surfaceless")) {
        log("twig", "headless view: EGL has no surfaceless platform");
        return false;
    }
    EGLDisplay dpy = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (dpy == EGL_NO_DISPLAY) {
        auto getExt =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (getExt) dpy = getExt(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    }
    EGLint major = 0, minor = 0;
    if (dpy == EGL_NO_DISPLAY || !eglInitialize(dpy, &major, &minor)) {
        log("twig", "headless view: cannot open the EGL display (0x%x)", eglGetError());
        return false;
    }
    if (!hasExtension(eglQueryString(dpy, EGL_EXTENSIONS), "EGL_KHR_surfaceless_context")) {
        log("twig", "headless view: EGL_KHR_surfaceless_context missing");
        return false;
    }
    if (!eglBindAPI(EGL_OPENGL_ES_API)) {
        log("twig", "headless view: no OpenGL ES in EGL");
        return false;
    }
    // The window system never sees this context, so the config only has to offer GLES2.
    const EGLint configAttrs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT, EGL_SURFACE_TYPE, 0, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(dpy, configAttrs, &config, 1, &count) || count < 1) {
        log("twig", "headless view: no GLES2 config (0x%x)", eglGetError());
        return false;
    }
    const EGLint contextAttrs[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    EGLContext ctx = eglCreateContext(dpy, config, EGL_NO_CONTEXT, contextAttrs);
    if (ctx == EGL_NO_CONTEXT) {
        log("twig", "headless view: cannot create a GLES2 context (0x%x)", eglGetError());
        return false;
    }
    if (!eglMakeCurrent(dpy, EGL_NO_SURFACE, EGL_NO_SURFACE, ctx)) {
        log("twig", "headless view: cannot make the context current (0x%x)", eglGetError());
        eglDestroyContext(dpy, ctx);
        return false;
    }
    s.display = dpy;
    s.context = ctx;
    s.config = config;
    return true;
}

class HeadlessView : public PlatformView {
public:
    HeadlessView(const std::string& name, Size frame) : PlatformView(name, frame) {}

    bool init() {
        if (!startEgl()) return false;
        makeCurrent();
        width_ = int(std::lround(frame_.width));
        height_ = int(std::lround(frame_.height));
        GLint maxSize = 0;
        glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
        if (width_ <= 0 || height_ <= 0 || width_ > maxSize || height_ > maxSize) {
            log("twig", "headless view: frame %dx%d not possible", width_, height_);
            return false;
        }
        GLint prevFbo = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &prevFbo);
        // Colour only: the 2D runtime never tests depth or stencil, and a target with neither
        // is what lets the rasteriser take its rectangle fast paths (and saves a screen of
        // memory). BGRA is the order a window's surface has, and the one the rasteriser's blit
        // and fill paths are written for; RGBA8, which GLES2 guarantees, where it is missing.
        const char* exts = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
        const bool bgra = hasExtension(exts, "GL_EXT_texture_format_BGRA8888");
        format_ = bgra ? GL_BGRA_EXT : GL_RGBA;
        GLenum status = makeTarget(format_);
        if (status != GL_FRAMEBUFFER_COMPLETE && bgra) status = makeTarget(format_ = GL_RGBA);
        if (status != GL_FRAMEBUFFER_COMPLETE) {
            glBindFramebuffer(GL_FRAMEBUFFER, GLuint(prevFbo));
            log("twig", "headless view: framebuffer incomplete (0x%x)", status);
            return false;
        }
        glViewport(0, 0, width_, height_);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // Its framebuffer goes with the context and is made again in the next one.
        RenderContext::getInstance().addOwner(
            this, [this] { fbo_ = color_ = 0; }, [this] { makeTarget(format_); });
        return true;
    }

    // (Re)makes the screen's texture and framebuffer in a format; the framebuffer stays bound.
    GLenum makeTarget(GLenum format) {
        if (fbo_) glDeleteFramebuffers(1, &fbo_);
        if (color_) glDeleteTextures(1, &color_);
        glGenTextures(1, &color_);
        glBindTexture(GL_TEXTURE_2D, color_);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexImage2D(GL_TEXTURE_2D, 0, GLint(format), width_, height_, 0, format, GL_UNSIGNED_BYTE, nullptr);
        glBindTexture(GL_TEXTURE_2D, 0);
        glGenFramebuffers(1, &fbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_, 0);
        return glCheckFramebufferStatus(GL_FRAMEBUFFER);
    }

    bool isHeadless() const override { return true; }
    bool isOpenGLReady() const override { return fbo_ != 0; }
    void makeCurrent() override {
        SharedEgl& s = shared();
        if (eglGetCurrentContext() != s.context)
            eglMakeCurrent(s.display, EGL_NO_SURFACE, EGL_NO_SURFACE, s.context);
    }
    // Nothing to present; flushing keeps the GPU queue from growing without bound.
    void swapBuffers() override { glFlush(); }
    uint32_t getDefaultFramebuffer() const override { return fbo_; }

    ~HeadlessView() override {
        RenderContext::getInstance().removeOwner(this);
        if (shared().context == EGL_NO_CONTEXT) return;
        makeCurrent();
        GLint bound = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
        if (fbo_ && GLuint(bound) == fbo_) glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (fbo_) glDeleteFramebuffers(1, &fbo_);
        if (color_) glDeleteTextures(1, &color_);
    }

private:
    GLuint fbo_ = 0, color_ = 0;
    GLenum format_ = GL_RGBA;
    int width_ = 0, height_ = 0;
};

}  // namespace

bool replaceHeadlessContext() {
    SharedEgl& s = shared();
    if (s.context == EGL_NO_CONTEXT) return false;
    eglMakeCurrent(s.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(s.display, s.context);
    const EGLint contextAttrs[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    s.context = eglCreateContext(s.display, s.config, EGL_NO_CONTEXT, contextAttrs);
    if (s.context == EGL_NO_CONTEXT) {
        log("twig", "headless view: no new GLES2 context (0x%x)", eglGetError());
        return false;
    }
    return eglMakeCurrent(s.display, EGL_NO_SURFACE, EGL_NO_SURFACE, s.context) == EGL_TRUE;
}

PlatformView* createHeadlessView(const std::string& name, Size framePx) {
    auto* view = new HeadlessView(name, framePx);
    if (!view->init()) {
        delete view;
        return nullptr;
    }
    return view;
}

}  // namespace twig
