#include "engine/render/framebuffer_copy.h"

#include <EGL/egl.h>

#include <cstdio>

#include "engine/render/gl.h"

namespace twig {

namespace {

using BlitFn = void (*)(GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLbitfield, GLenum);
constexpr GLenum kReadFramebuffer = 0x8CA8, kDrawFramebuffer = 0x8CA9;  // OpenGL ES 3

// Every context the game makes is on the same driver: asked once.
BlitFn blitFunction() {
    static const BlitFn blit = [] {
        int major = 0;
        const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        // A null string leaves major at 0, and the answer is kept for good, so the first call
        // needs a current context.
        if (version) std::sscanf(version, "OpenGL ES %d", &major);
        return major >= 3 ? reinterpret_cast<BlitFn>(eglGetProcAddress("glBlitFramebuffer")) : nullptr;
    }();
    return blit;
}

}  // namespace

bool canCopyFramebuffers() { return blitFunction() != nullptr; }

bool copyFramebuffer(unsigned from, unsigned to, int x, int y, int w, int h, int toX, int toY,
                     bool rowsReversed) {
    const BlitFn blit = blitFunction();
    if (!blit || w <= 0 || h <= 0) return false;
    GLboolean mask[4];
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDisable(GL_SCISSOR_TEST);
    while (glGetError() != GL_NO_ERROR) {
        // Earlier errors are not the copy's.
    }
    glBindFramebuffer(kReadFramebuffer, from);
    glBindFramebuffer(kDrawFramebuffer, to);
#ifdef __EMSCRIPTEN__
    // A browser clears the screen it has shown at the next clear or draw onto it, and a copy is
    // neither: its clear would land after the copy and wipe it. An empty clear makes it come
    // first. Native GL has no such clear.
    glClear(0);
#endif
    if (rowsReversed)
        blit(x, y, x + w, y + h, toX, toY + h, toX + w, toY, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    else
        blit(x, y, x + w, y + h, toX, toY, toX + w, toY + h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    const bool ok = glGetError() == GL_NO_ERROR;
    glBindFramebuffer(GL_FRAMEBUFFER, to);
    glColorMask(mask[0], mask[1], mask[2], mask[3]);
    if (scissor) glEnable(GL_SCISSOR_TEST);
    return ok;
}

}  // namespace twig
