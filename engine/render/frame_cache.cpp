/*
 * Copies pixels between the screen and two textures of its size: copy_ for the quads a frame
 * starts with, under_ for what lies below a dimmer. planner_ keeps the matching record of which
 * quads those pixels show, and the two must change together. plan comes first in a frame, since it
 * sets the screen the copies read and write. The whole-screen captures empty their record before
 * copying and fill it only on success, so a refused copy is never drawn from.
 */
#include "engine/render/frame_cache.h"

#include <algorithm>
#include <cstring>

#include "engine/base/log.h"
#include "engine/render/framebuffer_copy.h"
#include "engine/render/gl.h"

namespace twig {

FrameCache::~FrameCache() {
    dropTarget(copy_);
    dropTarget(under_);
}

// GL objects of its own rather than a render target: a renderer may go at any time, and a
// render target's deletion waits for the end of a frame.
void FrameCache::dropTarget(Target& t) {
    // Resetting the target makes a second call harmless and takes its size out of getBytes.
    if (t.framebuffer) glDeleteFramebuffers(1, &t.framebuffer);
    if (t.texture) glDeleteTextures(1, &t.texture);
    t = Target();
}

bool FrameCache::available() { return canCopyFramebuffers(); }

// Four bytes a pixel: a 1920 x 1080 copy takes 8,294,400, and twice that with the one under a
// dimmer.
size_t FrameCache::getBytes() const {
    return (size_t(copy_.width) * size_t(copy_.height) + size_t(under_.width) * size_t(under_.height)) * 4;
}

FrameCache::Plan FrameCache::plan(std::vector<Entry> now, const Screen& screen) {
    Plan p = planner_.plan(std::move(now), screen);
    // The planner has already moved its record of the under copy to the frame copy, so the
    // textures must follow; swapping them moves no pixels.
    if (p.fromUnder) std::swap(copy_, under_);
    // The copy under a dimmer takes as much memory as the frame copy: only while it may serve.
    if (!planner_.holdsUnder() && p.underAt == 0) dropTarget(under_);
    return p;
}

bool FrameCache::makeTarget(Target& t) {
    const Screen& screen = planner_.screen();
    if (t.texture && t.width == screen.width && t.height == screen.height) return true;
    dropTarget(t);
    if (screen.width <= 0 || screen.height <= 0) return false;
    // The screen's own pixel order, so both copies are plain memory copies.
    glBindFramebuffer(GL_FRAMEBUFFER, screen.framebuffer);
    // The read format is asked of the bound framebuffer, hence the screen's binding just before.
    // Any answer but BGRA falls back to RGBA.
    GLint format = GL_RGBA;
    glGetIntegerv(GL_IMPLEMENTATION_COLOR_READ_FORMAT, &format);
    if (format != GL_BGRA_EXT) format = GL_RGBA;
    glGenTextures(1, &t.texture);
    glBindTexture(GL_TEXTURE_2D, t.texture);
    glTexImage2D(GL_TEXTURE_2D, 0, format, screen.width, screen.height, 0, GLenum(format), GL_UNSIGNED_BYTE,
                 nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &t.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.texture, 0);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    // Bound back before the status is tested, so both ways out leave the screen as the target.
    glBindFramebuffer(GL_FRAMEBUFFER, screen.framebuffer);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        log("twig", "frame copy of %dx%d pixels refused (0x%x)", screen.width, screen.height, status);
        dropTarget(t);
        return false;
    }
    // The size is stored only for a complete framebuffer, as the early return above takes a
    // matching size to mean a usable copy.
    t.width = screen.width;
    t.height = screen.height;
    return true;
}

bool FrameCache::captureInto(Target& t) {
    if (!available() || !makeTarget(t)) return false;
    const Screen& screen = planner_.screen();
    const bool ok = copyFramebuffer(screen.framebuffer, t.framebuffer, screen.x, screen.y, t.width, t.height,
                                    0, 0, screen.reversed);
    if (!ok) log("twig", "frame copy: the GL refused to copy the screen");
    glBindFramebuffer(GL_FRAMEBUFFER, screen.framebuffer);
    return ok;
}

void FrameCache::capture(size_t count) {
    planner_.copied(0);
    if (count > 0 && captureInto(copy_)) planner_.copied(count);
}

void FrameCache::captureStill() {
    planner_.copied(0);
    if (captureInto(copy_)) planner_.copiedStill();
}

bool FrameCache::captureUnder(size_t count) {
    planner_.copiedUnder(0);
    if (count == 0 || !captureInto(under_)) return false;
    planner_.copiedUnder(count);
    return true;
}

// An empty box counts as mended. With reversed rows and a copy 100 high, a box at y 10 and 20 high
// lands at 100 - 10 - 20 = 70.
bool FrameCache::captureBox(int x, int y, int w, int h) {
    if (w <= 0 || h <= 0) return true;
    const Screen& screen = planner_.screen();
    // Rows reversed, the box's rows land mirrored in the copy.
    const int toY = screen.reversed ? copy_.height - y - h : y;
    const bool ok = copy_.framebuffer && copyFramebuffer(screen.framebuffer, copy_.framebuffer, screen.x + x,
                                                         screen.y + y, w, h, x, toY, screen.reversed);
    glBindFramebuffer(GL_FRAMEBUFFER, screen.framebuffer);
    if (ok) return true;
    log("twig", "frame copy: the GL refused to mend the copy");
    // The copy no longer matches its record, so the planner forgets everything and the next frame
    // starts from nothing held.
    drop();
    return false;
}

bool FrameCache::capturePart(size_t count, int w, int h, Rect undrawn) {
    planner_.copied(0);
    // The order matters: captureBox needs the framebuffer and height that makeTarget sets up.
    if (count == 0 || !available() || !makeTarget(copy_) || !captureBox(0, 0, w, h)) return false;
    planner_.copiedOutside(count, undrawn);
    return true;
}

bool FrameCache::restore() {
    if (!planner_.holdsAny() || !copy_.framebuffer) return false;
    const Screen& screen = planner_.screen();
    if (copyFramebuffer(copy_.framebuffer, screen.framebuffer, 0, 0, copy_.width, copy_.height, screen.x,
                        screen.y, screen.reversed))
        return true;
    log("twig", "frame copy: the GL refused to copy it back");
    drop();
    return false;
}

void FrameCache::forgetGL() {
    // The old names mean nothing in a new context, where deleting them could hit new objects with
    // the same numbers.
    copy_ = Target();
    under_ = Target();
    planner_.reset();
}

}  // namespace twig
