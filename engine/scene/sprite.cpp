#include "engine/scene/sprite.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/base/ref_ptr.h"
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
    Size s = texture_ ? texture_->getContentSize() : Size();
    setTextureRect(Rect(0, 0, s.width, s.height));
    opaque_ = texture_ && texture_->isOpaque();
    uniform_ = texture_ && texture_->isUniform();
    uniformColor_ = texture_ ? texture_->getUniformColor() : Rgba8();
    extent_ = texture_ ? texture_->getExtent() : PictureExtent();
}

void Sprite::setTextureRect(const Rect& rect) {
    rect_ = rect;
    setContentSize(rect.size);
}

void Sprite::setProgram(Program* p) {
    if (p) p->retain();
    safeRelease(program_);
    program_ = p;
}

Program* Sprite::getProgram() const {
    return program_ ? program_ : ProgramCache::getInstance().positionTextureColor();
}

namespace {

bool isEmpty(const Rect& r) { return r.size.width <= 0 || r.size.height <= 0; }

Rect intersection(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.getMinX(), b.getMinX()), x1 = std::min(a.getMaxX(), b.getMaxX());
    const float y0 = std::max(a.getMinY(), b.getMinY()), y1 = std::min(a.getMaxY(), b.getMaxY());
    return x1 > x0 && y1 > y0 ? Rect(x0, y0, x1 - x0, y1 - y0) : Rect();
}

// Whether a fully transparent source leaves the target as it was under this blend: its colour
// and alpha are zero, so only the destination factor is left, and it must be one.
bool transparentChangesNothing(BlendFunc b) {
    return b.dst == BlendFactor::One || b.dst == BlendFactor::OneMinusSrcAlpha ||
           b.dst == BlendFactor::OneMinusSrcColor;
}

// An opaque middle is drawn apart when it is big: each piece costs a quad, the middle a draw.
bool worthDrawingApart(const Rect& inside, const Rect& shown) {
    const float area = inside.size.width * inside.size.height;
    return !isEmpty(inside) && area >= float(kOpaqueInsideMinTexels) &&
           area >= shown.size.width * shown.size.height / 4;
}

// An unblended middle is its own draw; worth it where it hides more than a layer below it (a
// popup over the level), not over a background alone.
bool hidesLayers(const Renderer& renderer, const Quad& inside) {
    const float x0 = std::min({inside.bl.x, inside.br.x, inside.tl.x, inside.tr.x});
    const float x1 = std::max({inside.bl.x, inside.br.x, inside.tl.x, inside.tr.x});
    const float y0 = std::min({inside.bl.y, inside.br.y, inside.tl.y, inside.tr.y});
    const float y1 = std::max({inside.bl.y, inside.br.y, inside.tl.y, inside.tr.y});
    const double area = double(x1 - x0) * (y1 - y0);
    return renderer.queuedAreaUnder(Rect(x0, y0, x1 - x0, y1 - y0)) >= 2 * area;
}

// The parts of `outer` around `inner` (which lies inside it): the bands above and below, then
// left and right of it between them. Returns how many have any area.
int rimAround(const Rect& outer, const Rect& inner, Rect out[4]) {
    const Rect parts[4] = {
        Rect(outer.getMinX(), outer.getMinY(), outer.size.width, inner.getMinY() - outer.getMinY()),
        Rect(outer.getMinX(), inner.getMaxY(), outer.size.width, outer.getMaxY() - inner.getMaxY()),
        Rect(outer.getMinX(), inner.getMinY(), inner.getMinX() - outer.getMinX(), inner.size.height),
        Rect(inner.getMaxX(), inner.getMinY(), outer.getMaxX() - inner.getMaxX(), inner.size.height),
    };
    int n = 0;
    for (const Rect& p : parts)
        if (!isEmpty(p)) out[n++] = p;
    return n;
}

}  // namespace

Quad Sprite::makeQuad(const AffineTransform& t, uint8_t opacity) const { return makeQuad(t, opacity, rect_); }

Quad Sprite::makeQuad(const AffineTransform& t, uint8_t opacity, const Rect& texels) const {
    const float tw = texture_ ? float(texture_->getPixelsWide()) : 1;
    const float th = texture_ ? float(texture_->getPixelsHigh()) : 1;
    // Points of the sprite a texel spans (the content size may stretch the picture).
    const float sx = rect_.size.width > 0 ? size_.width / rect_.size.width : 0;
    const float sy = rect_.size.height > 0 ? size_.height / rect_.size.height : 0;
    // Texture rows are top-down, the sprite's y goes up: its top edge shows the rect's min y.
    const float left = flipX_ ? texels.getMaxX() : texels.getMinX();
    const float right = flipX_ ? texels.getMinX() : texels.getMaxX();
    const float bottom = flipY_ ? texels.getMinY() : texels.getMaxY();
    const float top = flipY_ ? texels.getMaxY() : texels.getMinY();
    const uint8_t r = uint8_t(color_.r * opacity / 255), g = uint8_t(color_.g * opacity / 255),
                  b = uint8_t(color_.b * opacity / 255);
    auto vert = [&](float tx, float ty) {
        const float x = (flipX_ ? rect_.getMaxX() - tx : tx - rect_.getMinX()) * sx;
        const float y = (flipY_ ? ty - rect_.getMinY() : rect_.getMaxY() - ty) * sy;
        Vec2 p = t.apply(Vec2(x, y));
        return Vertex{p.x, p.y, r, g, b, opacity, tx / tw, ty / th};
    };
    return Quad{vert(left, bottom), vert(right, bottom), vert(left, top), vert(right, top)};
}

void Sprite::draw(Renderer& renderer, const AffineTransform& t, uint8_t opacity) {
    if (!texture_ || size_.width <= 0 || size_.height <= 0) return;
    Program* program = getProgram();
    // Only the standard program's result is known here; a program of the game's draws as asked.
    if (program != ProgramCache::getInstance().positionTextureColor() || !renderer.isSavingWork()) {
        Quad q = makeQuad(t, opacity);
        renderer.addQuads(texture_, program, blend_, &q, 1);
        return;
    }
    BlendFunc blend = blend_;
    // Blending an opaque picture over the screen changes nothing but the cost.
    if (opaque_ && opacity == 255 && blend == BlendFunc::ALPHA_PREMULTIPLIED) blend = BlendFunc::REPLACE;
    if (blend == BlendFunc::REPLACE && !uniform_ && drawFromScreenCopy(renderer, t, opacity)) return;
    drawShown(renderer, t, opacity, blend);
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

void Sprite::drawShown(Renderer& renderer, const AffineTransform& t, uint8_t opacity, BlendFunc blend) {
    // Transparent margins change no pixel: only the texels that show reach the rasteriser.
    Rect shown = rect_;
    if (transparentChangesNothing(blend)) {
        shown = intersection(rect_, extent_.visible);
        if (isEmpty(shown)) return;
    }
    auto submit = [&](const Rect* parts, int n, BlendFunc how) {
        Quad quads[4];
        for (int i = 0; i < n; ++i) quads[i] = makeQuad(t, opacity, parts[i]);
        if (!uniform_) {
            renderer.addQuads(texture_, getProgram(), how, quads, size_t(n));
            return;
        }
        // A picture of one colour (a dimmer, a plain panel) is that colour times the tint: no
        // texture to sample.
        const Rgba8 c = uniformColor_;
        for (int i = 0; i < n; ++i)
            for (Vertex* v : {&quads[i].bl, &quads[i].br, &quads[i].tl, &quads[i].tr}) {
                v->r = uint8_t((v->r * c.r + 127) / 255);
                v->g = uint8_t((v->g * c.g + 127) / 255);
                v->b = uint8_t((v->b * c.b + 127) / 255);
                v->a = uint8_t((v->a * c.a + 127) / 255);
            }
        renderer.addQuads(nullptr, ProgramCache::getInstance().positionColor(), how, quads, size_t(n));
    };
    // A big picture's opaque middle hides what is below it whatever the tint: drawn unblended,
    // and only its rim blended.
    const Rect inside = blend == BlendFunc::ALPHA_PREMULTIPLIED && opacity == 255 && !uniform_
                            ? intersection(shown, extent_.opaqueInside)
                            : Rect();
    if (!worthDrawingApart(inside, shown) || !hidesLayers(renderer, makeQuad(t, opacity, inside))) {
        submit(&shown, 1, blend);
        return;
    }
    // The middle first: the rim then joins what follows on the same page in one draw.
    Rect rim[4];
    submit(&inside, 1, BlendFunc::REPLACE);
    submit(rim, rimAround(shown, inside, rim), blend);
}

}  // namespace twig
