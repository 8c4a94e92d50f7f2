#include "engine/render/frame_cache.h"

#include <algorithm>
#include <cstring>

#include "engine/base/log.h"
#include "engine/render/framebuffer_copy.h"
#include "engine/render/gl.h"

namespace twig {

FrameCache::~FrameCache() { dropCopyTarget(); }

// GL objects of its own rather than a render target: a renderer may go at any time, and a
// render target's deletion waits for the end of a frame.
void FrameCache::dropCopyTarget() {
    if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
    if (texture_) glDeleteTextures(1, &texture_);
    framebuffer_ = texture_ = 0;
    width_ = height_ = 0;
}

bool FrameCache::available() { return canCopyFramebuffers(); }

size_t FrameCache::getBytes() const { return size_t(width_) * size_t(height_) * 4; }

bool FrameCache::makeCopyTarget() {
    const Screen& screen = planner_.screen();
    if (texture_ && width_ == screen.width && height_ == screen.height) return true;
    dropCopyTarget();
    if (screen.width <= 0 || screen.height <= 0) return false;
    // The screen's own pixel order, so both copies are plain memory copies.
    glBindFramebuffer(GL_FRAMEBUFFER, screen.framebuffer);
    GLint format = GL_RGBA;
    glGetIntegerv(GL_IMPLEMENTATION_COLOR_READ_FORMAT, &format);
    if (format != GL_BGRA_EXT) format = GL_RGBA;
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexImage2D(GL_TEXTURE_2D, 0, format, screen.width, screen.height, 0, GLenum(format), GL_UNSIGNED_BYTE,
                 nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, screen.framebuffer);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        log("twig", "frame copy of %dx%d pixels refused (0x%x)", screen.width, screen.height, status);
        dropCopyTarget();
        return false;
    }
    width_ = screen.width;
    height_ = screen.height;
    return true;
}

void FrameCache::capture(size_t count) {
    planner_.copied(0);
    if (count == 0 || !available() || !makeCopyTarget()) return;
    const Screen& screen = planner_.screen();
    if (copyFramebuffer(screen.framebuffer, framebuffer_, screen.x, screen.y, width_, height_, 0, 0,
                        screen.reversed))
        planner_.copied(count);
    else
        log("twig", "frame copy: the GL refused to copy the screen");
    glBindFramebuffer(GL_FRAMEBUFFER, screen.framebuffer);
}

bool FrameCache::captureBox(int x, int y, int w, int h) {
    if (w <= 0 || h <= 0) return true;
    const Screen& screen = planner_.screen();
    // Rows reversed, the box's rows land mirrored in the copy.
    const int toY = screen.reversed ? height_ - y - h : y;
    const bool ok = framebuffer_ && copyFramebuffer(screen.framebuffer, framebuffer_, screen.x + x,
                                                    screen.y + y, w, h, x, toY, screen.reversed);
    glBindFramebuffer(GL_FRAMEBUFFER, screen.framebuffer);
    if (ok) return true;
    log("twig", "frame copy: the GL refused to mend the copy");
    drop();
    return false;
}

bool FrameCache::restore() {
    if (!planner_.holdsAny() || !framebuffer_) return false;
    const Screen& screen = planner_.screen();
    if (copyFramebuffer(framebuffer_, screen.framebuffer, 0, 0, width_, height_, screen.x, screen.y,
                        screen.reversed))
        return true;
    log("twig", "frame copy: the GL refused to copy it back");
    drop();
    return false;
}

void FrameCache::forgetGL() {
    framebuffer_ = texture_ = 0;
    width_ = height_ = 0;
    planner_.reset();
}

}  // namespace twig
