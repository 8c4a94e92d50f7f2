#include "engine/scene/sprite.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/base/ref_ptr.h"
#include "engine/render/frame_plan.h"
#include "engine/render/program.h"
#include "engine/render/texture.h"

namespace twig {

Sprite* Sprite::createEmpty() {
    auto* s = new Sprite();
    return s;
}

Sprite* Sprite::create(const std::string& file) {
    auto* s = createEmpty();
    s->setTexture(file);
    return s;
}

Sprite* Sprite::createWithTexture(Texture* texture) {
    auto* s = createEmpty();
    s->setTexture(texture);
    return s;
}

Sprite* Sprite::createWithTexture(Texture* texture, const Rect& rect) {
    auto* s = createEmpty();
    s->setTexture(texture);
    s->setTextureRect(rect);
    return s;
}

Sprite::~Sprite() {
    safeRelease(texture_);
    safeRelease(program_);
    safeRelease(screenCopy_);
}

void Sprite::setTexture(const std::string& file) {
    file_ = file;
    const PicturePlace* frame = PictureCache::getInstance().getPicture(file);
    if (!frame) {
        setTexture(nullptr);
        return;
    }
    PicturePlace f = *frame;
    setTexture(f.texture);
    texelsPerPoint_ = f.scale;
    setTextureRect(f.rect);
    opaque_ = f.opaque;
    uniform_ = f.uniform;
    uniformColor_ = f.uniformColor;
    extent_ = f.extent;
}

void Sprite::setTexture(Texture* texture) {
    if (texture) texture->retain();
    safeRelease(texture_);
    texture_ = texture;
    texelsPerPoint_ = texture_ ? texture_->getContentScale() : 1;
    setTextureRect(texture_ ? Rect(0, 0, float(texture_->getPixelsWide()), float(texture_->getPixelsHigh()))
                            : Rect());
    opaque_ = texture_ && texture_->isOpaque();
    uniform_ = texture_ && texture_->isUniform();
    uniformColor_ = texture_ ? texture_->getUniformColor() : Rgba8();
    extent_ = texture_ ? texture_->getExtent() : PictureExtent();
}

void Sprite::setTextureRect(const Rect& rect) {
    rect_ = rect;
    setContentSize(Size(rect.size.width / texelsPerPoint_, rect.size.height / texelsPerPoint_));
}

void Sprite::setProgram(Program* p) {
    if (p) p->retain();
    safeRelease(program_);
    program_ = p;
}

Program* Sprite::getProgram() const {
    return program_ ? program_ : ProgramCache::getInstance().positionTextureColor();
}

Quad Sprite::makeQuad(const AffineTransform& t, uint8_t opacity) const { return makeQuad(t, opacity, rect_); }

Quad Sprite::makeQuad(const AffineTransform& t, uint8_t opacity, const Rect& texels) const {
    return pictureQuad(pictureDraw(t, opacity), texels);
}

PictureDraw Sprite::pictureDraw(const AffineTransform& t, uint8_t opacity) const {
    PictureDraw p;
    p.transform = t;
    p.size = size_;
    p.rect = rect_;
    if (texture_) p.textureSize = Size(float(texture_->getPixelsWide()), float(texture_->getPixelsHigh()));
    p.flipX = flipX_;
    p.flipY = flipY_;
    p.color = color_;
    p.opacity = opacity;
    p.blend = blend_;
    p.opaque = opaque_;
    p.uniform = uniform_;
    p.uniformColor = uniformColor_;
    p.extent = extent_;
    return p;
}

void Sprite::draw(Renderer& renderer, const AffineTransform& t, uint8_t opacity) {
    if (!texture_ || size_.width <= 0 || size_.height <= 0) return;
    Program* program = getProgram();
    const bool opaqueOver = opaque_ && opacity == 255 && blend_ == BlendFunc::ALPHA_PREMULTIPLIED;
    if (renderer.isSavingWork() && program == ProgramCache::getInstance().positionTextureColor() &&
        (opaqueOver || blend_ == BlendFunc::REPLACE) && !uniform_ && drawFromScreenCopy(renderer, t, opacity))
        return;
    renderer.addPicture(texture_, program, pictureDraw(t, opacity));
}

bool Sprite::drawFromScreenCopy(Renderer& renderer, const AffineTransform& t, uint8_t opacity) {
    // A background is shrunk or stretched to the screen: every pixel filters four texels of a
    // bigger picture. Drawn once into a target of exactly the screen pixels it covers (the same
    // quad, the same sampling, shifted by whole pixels), it is then one texel a pixel.
    const Size points = renderer.getProjectionSize();
    const int screenW = renderer.getFramebufferWidth(), screenH = renderer.getFramebufferHeight();
    if (t.b != 0 || t.c != 0 || !renderer.isQueuingForScreen() || screenW <= 0 || screenH <= 0 ||
        points.width <= 0 || points.height <= 0)
        return false;
    const Quad q = makeQuad(t, opacity);
    const float sx = float(screenW) / points.width, sy = float(screenH) / points.height;
    // The pixels whose centres the quad covers.
    auto firstPixel = [](float edge, int limit) { return std::clamp(int(std::ceil(edge - 0.5f)), 0, limit); };
    CopyKey key{q,
                texture_,
                firstPixel(std::min(q.bl.x, q.br.x) * sx, screenW),
                firstPixel(std::min(q.bl.y, q.tl.y) * sy, screenH),
                firstPixel(std::max(q.bl.x, q.br.x) * sx, screenW),
                firstPixel(std::max(q.bl.y, q.tl.y) * sy, screenH)};
    const int w = key.x1 - key.x0, h = key.y1 - key.y0;
    const bool big = w > 0 && h > 0 && int64_t(w) * h >= int64_t(screenW) * screenH / 4;
    // Bit for bit on purpose (the key has no padding): the same bits draw the same pixels.
    // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison)
    const bool same = std::memcmp(&key, &copyKey_, sizeof key) == 0;
    copyKey_ = key;
    // A picture that moves is drawn the ordinary way until it stays put for a frame.
    if (!big || !same) {
        copyDrawn_ = false;
        if (!big) safeRelease(screenCopy_);
        return false;
    }
    if (!screenCopy_ || screenCopy_->getWidth() != w || screenCopy_->getHeight() != h) {
        safeRelease(screenCopy_);
        screenCopy_ = retained(RenderTarget::createLikeScreen(renderer, w, h));
        if (!screenCopy_) return false;
        screenCopy_->sampleNearest();
        copyDrawn_ = false;
    }
    // A target made again (the GL context came back) holds nothing until drawn anew.
    if (!copyDrawn_ || screenCopy_->getTexture()->getVersion() != copyVersion_) {
        Quad shifted = q;
        for (Vertex* v : {&shifted.bl, &shifted.br, &shifted.tl, &shifted.tr}) {
            v->x = v->x * sx - float(key.x0);
            v->y = v->y * sy - float(key.y0);
        }
        screenCopy_->begin(renderer);
        renderer.addQuads(texture_, getProgram(), BlendFunc::REPLACE, &shifted, 1);
        screenCopy_->end(renderer);
        // Drawn when the queue runs: a frame whose queue is dropped unseen leaves it to the next.
        renderer.addCustom([self = RefPtr<Sprite>(this), target = RefPtr<RenderTarget>(screenCopy_)] {
            if (self->screenCopy_ != target.get()) return;
            self->copyDrawn_ = true;
            self->copyVersion_ = target->getTexture()->getVersion();
        });
    }
    // The target's row 0 is its bottom.
    auto vert = [&](int x, int y, float u, float v) {
        return Vertex{float(x) / sx, float(y) / sy, 255, 255, 255, 255, u, v};
    };
    const Quad copy{vert(key.x0, key.y0, 0, 0), vert(key.x1, key.y0, 1, 0), vert(key.x0, key.y1, 0, 1),
                    vert(key.x1, key.y1, 1, 1)};
    renderer.addCopy(screenCopy_, copy, key.x0, key.y0);
    return true;
}

}  // namespace twig
