#include "engine/render/frame_cache.h"

#include <algorithm>
#include <cstring>

#include "engine/base/log.h"
#include "engine/render/framebuffer_copy.h"
#include "engine/render/gl.h"

namespace twig {

namespace {

// A new copy costs about what drawing a fortieth of the screen does; a sixteenth pays for it in a
// frame or two.
constexpr double kMinGainOfScreen = 1.0 / 16;

}  // namespace

bool FrameCache::Entry::sameAs(const Entry& o) const {
    return std::memcmp(&quad, &o.quad, sizeof quad) == 0 && texture == o.texture &&
           textureVersion == o.textureVersion && program == o.program && blend == o.blend;
}

bool FrameCache::Screen::operator==(const Screen& o) const {
    return framebuffer == o.framebuffer && width == o.width && height == o.height &&
           projection.width == o.projection.width && projection.height == o.projection.height &&
           clear.r == o.clear.r && clear.g == o.clear.g && clear.b == o.clear.b && clear.a == o.clear.a;
}

FrameCache::~FrameCache() {
    if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
    if (texture_) glDeleteTextures(1, &texture_);
}

bool FrameCache::available() { return canCopyFramebuffers(); }

FrameCache::Plan FrameCache::plan(std::vector<Entry> now, const Screen& screen) {
    if (!(screen == screen_)) {
        drop();
        screen_ = screen;
    }
    Plan p;
    const bool hit = !held_.empty() && held_.size() <= now.size() &&
                     std::equal(held_.begin(), held_.end(), now.begin(),
                                [](const Entry& a, const Entry& b) { return a.sameAs(b); });
    if (hit) {
        p.fromCopy = held_.size();
    } else {
        held_.clear();
    }
    // The quads the same as the frame before's are likely to stay so: copy them when that
    // spares enough drawing.
    size_t common = 0;
    while (common < now.size() && common < previous_.size() && now[common].sameAs(previous_[common])) ++common;
    double gain = 0;
    for (size_t i = p.fromCopy; i < common; ++i) gain += now[i].area;
    if (common > p.fromCopy && gain >= kMinGainOfScreen * screen.projection.width * screen.projection.height)
        p.copyAt = common;
    previous_ = std::move(now);
    return p;
}

bool FrameCache::makeCopyTarget() {
    if (texture_ && width_ == screen_.width && height_ == screen_.height) return true;
    if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
    if (texture_) glDeleteTextures(1, &texture_);
    framebuffer_ = texture_ = 0;
    if (screen_.width <= 0 || screen_.height <= 0) return false;
    // The screen's own pixel format, so both copies are plain memory copies.
    GLint format = GL_RGBA;
    glGetIntegerv(GL_IMPLEMENTATION_COLOR_READ_FORMAT, &format);
    if (format != GL_BGRA_EXT) format = GL_RGBA;
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, format, screen_.width, screen_.height, 0, GLenum(format), GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, screen_.framebuffer);
    if (status != GL_FRAMEBUFFER_COMPLETE || glGetError() != GL_NO_ERROR) {
        log("twig", "frame copy of %dx%d pixels refused (0x%x)", screen_.width, screen_.height, status);
        glDeleteFramebuffers(1, &framebuffer_);
        glDeleteTextures(1, &texture_);
        framebuffer_ = texture_ = 0;
        return false;
    }
    width_ = screen_.width;
    height_ = screen_.height;
    return true;
}

void FrameCache::capture(size_t count) {
    held_.clear();
    if (count == 0 || count > previous_.size() || !available() || !makeCopyTarget()) return;
    // Reads are not clipped by the scissor or masked by the colour mask.
    glBindFramebuffer(GL_FRAMEBUFFER, screen_.framebuffer);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, width_, height_);
    held_.assign(previous_.begin(), previous_.begin() + std::ptrdiff_t(count));
}

bool FrameCache::restore() {
    if (held_.empty() || !framebuffer_) return false;
    if (copyFramebuffer(framebuffer_, screen_.framebuffer, 0, 0, width_, height_, 0, 0)) return true;
    log("twig", "frame copy: the GL refused to copy it back");
    drop();
    return false;
}

void FrameCache::drop() {
    held_.clear();
    previous_.clear();
}

}  // namespace twig
