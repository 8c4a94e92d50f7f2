// A textured quad. A picture that cannot be loaded gives an empty sprite (size 0, draws nothing).
#pragma once
#include <string>

#include "engine/render/frame_plan.h"
#include "engine/render/picture_extent.h"
#include "engine/render/renderer.h"
#include "engine/scene/node.h"

namespace twig {

class Texture;
class Program;

class Sprite : public Node {
public:
    static Sprite* create(const std::string& file);
    static Sprite* createWithTexture(Texture* texture);
    // A sprite showing part of a texture (rect in texture pixels, origin top-left; its size in
    // points is the rect's over the texture's content scale).
    static Sprite* createWithTexture(Texture* texture, const Rect& rect);
    static Sprite* createEmpty();

    // Changes the picture; the content size follows it. A picture by name sits on a texture page
    // it may share with others (getTexture() is the page, getTextureRect() its place there).
    void setTexture(const std::string& file);
    void setTexture(Texture* texture);
    void setTextureRect(const Rect& rect);
    Texture* getTexture() const { return texture_; }
    const Rect& getTextureRect() const { return rect_; }
    const std::string& getFileName() const { return file_; }

    void setBlendFunc(BlendFunc b) { blend_ = b; }
    BlendFunc getBlendFunc() const { return blend_; }
    // The program used to draw; nullptr means the standard textured-sprite program.
    void setProgram(Program* p);
    Program* getProgram() const;
    void setFlippedX(bool f) { flipX_ = f; }
    void setFlippedY(bool f) { flipY_ = f; }

    void draw(Renderer& renderer, const AffineTransform& transform, uint8_t opacity) override;
    // The four corners in world space as the last draw (or now) would place them.
    Quad makeQuad(const AffineTransform& transform, uint8_t opacity) const;
    // The quad of part of the picture: texels (texture pixels, origin top-left) inside the
    // sprite's texture rect, placed where the whole quad shows them.
    Quad makeQuad(const AffineTransform& transform, uint8_t opacity, const Rect& texels) const;

protected:
    Sprite() { anchor_ = Vec2(0.5f, 0.5f); }
    ~Sprite() override;
    Texture* texture_ = nullptr;
    Rect rect_;
    // Texels a point of the picture takes: 2 for a picture of the sharp set, which shows at the
    // size in points of its everyday twin.
    float texelsPerPoint_ = 1;
    std::string file_;
    BlendFunc blend_ = BlendFunc::ALPHA_PREMULTIPLIED;
    Program* program_ = nullptr;
    bool flipX_ = false, flipY_ = false;
    // What the picture holds (see PicturePlace): opaque ones draw without blending, one-colour
    // ones as a flat colour.
    bool opaque_ = false, uniform_ = false;
    Rgba8 uniformColor_;
    // Where the picture shows and where it is opaque, in texture pixels.
    PictureExtent extent_;

private:
    // The picture as this draw places it, for the renderer to plan.
    PictureDraw pictureDraw(const AffineTransform& t, uint8_t opacity) const;
};

}  // namespace twig
