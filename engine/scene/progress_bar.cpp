/*
 * Draws the part of a sprite's picture that a percentage uncovers, as a single quad.
 * getVisibleRect turns percentage, midpoint and change rate into a rectangle, and draw uses it for
 * both the corners and the texture coordinates. The sprite is not a child: it supplies texture,
 * colour, program and blending, while size, transform and opacity are the bar's own.
 */
#include "engine/scene/progress_bar.h"

#include <algorithm>

#include "engine/render/texture.h"

namespace twig {

ProgressBar* ProgressBar::create(Sprite* sprite) {
    auto* p = new ProgressBar();
    p->sprite_ = retained(sprite);
    // Copied once; a later change of the sprite's picture does not resize the bar.
    if (sprite) p->setContentSize(sprite->getContentSize());
    return p;
}

ProgressBar::~ProgressBar() { safeRelease(sprite_); }

void ProgressBar::setPercentage(float p) { percentage_ = std::clamp(p, 0.0f, 100.0f); }

Rect ProgressBar::getVisibleRect() const {
    float alpha = percentage_ / 100.0f;
    // Along an axis with rate 1 the shown extent grows with alpha; with rate 0 it stays whole.
    float hx = ((1 - rate_.x) + alpha * rate_.x) * 0.5f;
    float hy = ((1 - rate_.y) + alpha * rate_.y) * 0.5f;
    // With midpoint (0, 0.5), rate (1, 0) and 25 percent, x spans -0.125 to 0.125 and slides to 0
    // to 0.25, while y stays 0 to 1: the left quarter.
    float minX = midpoint_.x - hx, maxX = midpoint_.x + hx;
    float minY = midpoint_.y - hy, maxY = midpoint_.y + hy;
    // Keep the shown span inside the picture by sliding it back from the edge it crossed.
    if (minX < 0) maxX -= minX, minX = 0;
    if (maxX > 1) minX -= maxX - 1, maxX = 1;
    if (minY < 0) maxY -= minY, minY = 0;
    if (maxY > 1) minY -= maxY - 1, maxY = 1;
    // Sliding back from the far edge can push the near one below 0 when a rate lies outside 0 to
    // 1.
    minX = std::max(minX, 0.0f), minY = std::max(minY, 0.0f);
    return Rect(minX * size_.width, minY * size_.height, (maxX - minX) * size_.width,
                (maxY - minY) * size_.height);
}

void ProgressBar::draw(Renderer& renderer, const AffineTransform& t, uint8_t opacity) {
    if (!sprite_ || !sprite_->getTexture() || percentage_ <= 0) return;
    Rect vis = getVisibleRect();
    // Past this check w and h are not zero, which the divisions below need.
    if (vis.size.width <= 0 || vis.size.height <= 0) return;
    Texture* tex = sprite_->getTexture();
    const Rect& tr = sprite_->getTextureRect();
    float tw = float(tex->getPixelsWide()), th = float(tex->getPixelsHigh());
    float w = size_.width, h = size_.height;
    auto vert = [&](float fx, float fy) {
        Vec2 p = t.apply(Vec2(fx * w, fy * h));
        float u = (tr.getMinX() + fx * tr.size.width) / tw;
        // Node y runs upwards and texture rows downwards, hence 1 - fy.
        float v = (tr.getMinY() + (1 - fy) * tr.size.height) / th;
        Rgb8 c = sprite_->getColor();
        return Vertex{p.x,
                      p.y,
                      uint8_t(c.r * opacity / 255),
                      uint8_t(c.g * opacity / 255),
                      uint8_t(c.b * opacity / 255),
                      opacity,
                      u,
                      v};
    };
    float x0 = vis.getMinX() / w, x1 = vis.getMaxX() / w, y0 = vis.getMinY() / h, y1 = vis.getMaxY() / h;
    Quad q{vert(x0, y0), vert(x1, y0), vert(x0, y1), vert(x1, y1)};
    renderer.addQuads(tex, sprite_->getProgram(), sprite_->getBlendFunc(), &q, 1);
}

}  // namespace twig
