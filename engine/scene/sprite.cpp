#include "engine/scene/sprite.h"

#include "engine/render/program.h"
#include "engine/render/texture.h"

namespace twig {

Sprite* Sprite::createEmpty() {
    auto* s = new Sprite();
    s->autorelease();
    return s;
}

Sprite* Sprite::create(const std::string& file) {
    auto* s = createEmpty();
    s->setTexture(file);
    return s;
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    auto* s = createEmpty();
    s->setTexture(texture);
    return s;
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect) {
    auto* s = createEmpty();
    s->setTexture(texture);
    s->setTextureRect(rect);
    return s;
}

Sprite::~Sprite() {
    safeRelease(texture_);
    safeRelease(program_);
}

void Sprite::setTexture(const std::string& file) {
    file_ = file;
    const SpriteFrame* frame = TextureCache::getInstance().addSpriteFrame(file);
    if (!frame) {
        setTexture(nullptr);
        return;
    }
    SpriteFrame f = *frame;
    setTexture(f.texture);
    setTextureRect(f.rect);
    opaque_ = f.opaque;
    uniform_ = f.uniform;
    uniformColor_ = f.uniformColor;
}

void Sprite::setTexture(Texture2D* texture) {
    if (texture) texture->retain();
    safeRelease(texture_);
    texture_ = texture;
    Size s = texture_ ? texture_->getContentSize() : Size();
    setTextureRect(Rect(0, 0, s.width, s.height));
    opaque_ = texture_ && texture_->isOpaque();
    uniform_ = texture_ && texture_->isUniform();
    uniformColor_ = texture_ ? texture_->getUniformColor() : Color4B();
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

Quad Sprite::makeQuad(const AffineTransform& t, uint8_t opacity) const {
    float tw = texture_ ? float(texture_->getPixelsWide()) : 1;
    float th = texture_ ? float(texture_->getPixelsHigh()) : 1;
    float u0 = rect_.getMinX() / tw, u1 = rect_.getMaxX() / tw;
    // Texture rows are top-down: v of the top edge is the rect's min y.
    float vTop = rect_.getMinY() / th, vBottom = rect_.getMaxY() / th;
    if (flipX_) std::swap(u0, u1);
    if (flipY_) std::swap(vTop, vBottom);
    uint8_t r = uint8_t(color_.r * opacity / 255), g = uint8_t(color_.g * opacity / 255),
            b = uint8_t(color_.b * opacity / 255);
    auto vert = [&](float x, float y, float u, float v) {
        Vec2 p = t.apply(Vec2(x, y));
        return Vertex{p.x, p.y, r, g, b, opacity, u, v};
    };
    float w = size_.width, h = size_.height;
    return Quad{vert(0, 0, u0, vBottom), vert(w, 0, u1, vBottom), vert(0, h, u0, vTop), vert(w, h, u1, vTop)};
}

void Sprite::draw(Renderer& renderer, const AffineTransform& t, uint8_t opacity) {
    if (!texture_ || size_.width <= 0 || size_.height <= 0) return;
    Quad q = makeQuad(t, opacity);
    auto& programs = ProgramCache::getInstance();
    Program* program = getProgram();
    // Only the standard program's result is known here; a program of the game's draws as asked.
    if (program != programs.positionTextureColor() || !renderer.isSavingWork()) {
        renderer.addQuads(texture_, program, blend_, &q, 1);
        return;
    }
    BlendFunc blend = blend_;
    // Blending an opaque picture over the screen changes nothing but the cost.
    if (opaque_ && opacity == 255 && blend == BlendFunc::ALPHA_PREMULTIPLIED)
        blend = BlendFunc::REPLACE;
    if (!uniform_) {
        renderer.addQuads(texture_, program, blend, &q, 1);
        return;
    }
    // A picture of one colour (a dimmer, a plain panel) is that colour times the tint: no
    // texture to sample.
    const Color4B c = uniformColor_;
    for (Vertex* v : {&q.bl, &q.br, &q.tl, &q.tr}) {
        v->r = uint8_t((v->r * c.r + 127) / 255);
        v->g = uint8_t((v->g * c.g + 127) / 255);
        v->b = uint8_t((v->b * c.b + 127) / 255);
        v->a = uint8_t((v->a * c.a + 127) / 255);
    }
    renderer.addQuads(nullptr, programs.positionColor(), blend, &q, 1);
}

}  // namespace twig
