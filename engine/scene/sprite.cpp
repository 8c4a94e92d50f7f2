/*
 * Shows a texture, or a rectangle of one, as a node whose content size follows the picture. Both
 * setTexture overloads settle texture, scale, rectangle and the facts about the picture's content;
 * draw packs these with the node's state into a PictureDraw and leaves the planning to the
 * renderer. The sprite holds a reference to its texture and to its program, if one is set.
 */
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
    // Has to follow setTexture, which resets the rectangle to the whole texture.
    s->setTextureRect(rect);
    return s;
}

Sprite::~Sprite() {
    safeRelease(texture_);
    safeRelease(program_);
}

void Sprite::setTexture(const std::string& file) {
    file_ = file;
    const PicturePlace* frame = PictureCache::getInstance().getPicture(file);
    if (!frame) {
        // Empties the sprite to size 0, while file_ keeps the name that was asked for.
        setTexture(nullptr);
        return;
    }
    // A copy, so the steps below do not depend on the cache's entry staying in place.
    PicturePlace f = *frame;
    // Comes first because it fills every field with the values of the whole page; the lines after
    // it replace them with those of this picture.
    setTexture(f.texture);
    // Set before the rectangle, since setTextureRect divides by it.
    texelsPerPoint_ = f.scale;
    setTextureRect(f.rect);
    opaque_ = f.opaque;
    uniform_ = f.uniform;
    uniformColor_ = f.uniformColor;
    extent_ = f.extent;
}

void Sprite::setTexture(Texture* texture) {
    // Retained before the old one is released, so that passing the current texture again cannot
    // free it in between.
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
    // A 200x100 texel rectangle at 2 texels per point gives a content size of 100x50.
    setContentSize(Size(rect.size.width / texelsPerPoint_, rect.size.height / texelsPerPoint_));
}

// Passing nullptr drops the sprite's own program, and getProgram falls back to the standard one.
void Sprite::setProgram(Program* p) {
    if (p) p->retain();
    safeRelease(program_);
    program_ = p;
}

Program* Sprite::getProgram() const {
    return program_ ? program_ : ProgramCache::getInstance().positionTextureColor();
}

Quad Sprite::makeQuad(const AffineTransform& t, uint8_t opacity) const { return makeQuad(t, opacity, rect_); }

// Built from the same PictureDraw as draw uses, so flips, colour and placement agree with it.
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
    // An empty sprite has no texture and size 0, and stops here.
    if (!texture_ || size_.width <= 0 || size_.height <= 0) return;
    renderer.addPicture(texture_, getProgram(), pictureDraw(t, opacity));
}

}  // namespace twig
