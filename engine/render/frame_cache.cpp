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
    // Bit for bit on purpose (a quad has no padding): the same bits draw the same pixels.
    // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison)
    return std::memcmp(&quad, &o.quad, sizeof quad) == 0 && texture == o.texture &&
           textureVersion == o.textureVersion && program == o.program && blend == o.blend;
}

bool FrameCache::Screen::operator==(const Screen& o) const {
    return framebuffer == o.framebuffer && width == o.width && height == o.height && x == o.x && y == o.y &&
           reversed == o.reversed && projection.width == o.projection.width &&
           projection.height == o.projection.height && clear.r == o.clear.r && clear.g == o.clear.g &&
           clear.b == o.clear.b && clear.a == o.clear.a;
}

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
    while (common < now.size() && common < previous_.size() && now[common].sameAs(previous_[common]))
        ++common;
    double gain = 0;
    for (size_t i = p.fromCopy; i < common; ++i) gain += now[i].area;
    if (common > p.fromCopy && gain >= kMinGainOfScreen * screen.projection.width * screen.projection.height)
        p.copyAt = common;
    previous_ = std::move(now);
    return p;
}

bool FrameCache::makeCopyTarget() {
    if (texture_ && width_ == screen_.width && height_ == screen_.height) return true;
    dropCopyTarget();
    if (screen_.width <= 0 || screen_.height <= 0) return false;
    // The screen's own pixel order, so both copies are plain memory copies.
    glBindFramebuffer(GL_FRAMEBUFFER, screen_.framebuffer);
    GLint format = GL_RGBA;
    glGetIntegerv(GL_IMPLEMENTATION_COLOR_READ_FORMAT, &format);
    if (format != GL_BGRA_EXT) format = GL_RGBA;
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexImage2D(GL_TEXTURE_2D, 0, format, screen_.width, screen_.height, 0, GLenum(format), GL_UNSIGNED_BYTE,
                 nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, screen_.framebuffer);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        log("twig", "frame copy of %dx%d pixels refused (0x%x)", screen_.width, screen_.height, status);
        dropCopyTarget();
        return false;
    }
    width_ = screen_.width;
    height_ = screen_.height;
    return true;
}

void FrameCache::capture(size_t count) {
    held_.clear();
    if (count == 0 || count > previous_.size() || !available() || !makeCopyTarget()) return;
    if (!copyFramebuffer(screen_.framebuffer, framebuffer_, screen_.x, screen_.y, width_, height_, 0, 0,
                         screen_.reversed))
        log("twig", "frame copy: the GL refused to copy the screen");
    else
        held_.assign(previous_.begin(), previous_.begin() + std::ptrdiff_t(count));
    glBindFramebuffer(GL_FRAMEBUFFER, screen_.framebuffer);
}

bool FrameCache::restore() {
    if (held_.empty() || !framebuffer_) return false;
    if (copyFramebuffer(framebuffer_, screen_.framebuffer, 0, 0, width_, height_, screen_.x, screen_.y,
                        screen_.reversed))
        return true;
    log("twig", "frame copy: the GL refused to copy it back");
    drop();
    return false;
}

void FrameCache::forgetGL() {
    framebuffer_ = texture_ = 0;
    width_ = height_ = 0;
    drop();
    screen_ = Screen();
}

void FrameCache::drop() {
    held_.clear();
    previous_.clear();
}

}  // namespace twig
