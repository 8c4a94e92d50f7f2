// A bar-type progress display over a sprite: shows the part of the picture given by the
// percentage, growing from the midpoint along the change rate.
#pragma once
#include "engine/scene/sprite.h"

namespace twig {

class ProgressBar : public Node {
public:
    static ProgressBar* create(Sprite* sprite);
    void setPercentage(float p);
    float getPercentage() const { return percentage_; }
    void setMidpoint(Vec2 m) { midpoint_ = m; }
    Vec2 getMidpoint() const { return midpoint_; }
    void setBarChangeRate(Vec2 r) { rate_ = r; }
    Vec2 getBarChangeRate() const { return rate_; }
    Sprite* getSprite() const { return sprite_; }
    // The shown part of the sprite, in the sprite's content coordinates.
    Rect getVisibleRect() const;

    void draw(Renderer& renderer, const AffineTransform& transform, uint8_t opacity) override;

protected:
    ProgressBar() { anchor_ = Vec2(0.5f, 0.5f); }
    ~ProgressBar() override;
    Sprite* sprite_ = nullptr;
    float percentage_ = 0;
    Vec2 midpoint_{0.5f, 0.5f};
    Vec2 rate_{1, 1};
};

}  // namespace twig
