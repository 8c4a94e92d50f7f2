// GPU textures. Pixels are kept premultiplied by alpha: every sprite draws with (ONE, ONE_MINUS_SRC_ALPHA).
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/base/ref.h"
#include "engine/base/types.h"
#include "engine/render/picture.h"
// Textures are mostly had through the cache: who makes one by name finds it here too.
#include "engine/render/picture_cache.h"
#include "engine/render/picture_extent.h"
#include "engine/render/picture_loader.h"

namespace twig {

// Every create() returns an object nothing owns yet: retain it to keep it past the frame.
class Texture : public Ref {
public:
    // RGBA8 straight-alpha pixels, rows top-down; premultiplied on upload.
    static Texture* createWithRGBA(const unsigned char* pixels, int width, int height);
    // Pixels already premultiplied, with what a scan of them found (the extent is measured
    // when not given).
    // The pixels are kept (to make the texture again after the GL context is lost) unless
    // keepPixels is false: the picture cache remembers the file instead.
    static Texture* createPremultiplied(const unsigned char* pixels, int width, int height, PictureScan scan,
                                        Rgba8 uniformColor, const PictureExtent* extent = nullptr,
                                        bool keepPixels = true);
    // The largest side a texture may have: ours, or less where the GL takes less.
    static int getMaxSide();
    // An empty texture to render into (render targets).
    static Texture* createEmpty(int width, int height);
    // Rasterises one line of text with a TTF font (file found on the search path); nullptr and a
    // log line on failure; nullptr without one for empty text. fontSize is in pixels.
    static Texture* createWithText(const std::string& text, const std::string& fontFile, float fontSize,
                                   Rgb8 color);

    // The GL texture name.
    unsigned getName() const { return name_; }
    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    // Size in points: the pixel size over the content scale, the pixels a point takes (2 for a
    // picture of the sharp set, so that it shows at the size of its everyday twin).
    Size getContentSize() const {
        return Size(float(width_) / contentScale_, float(height_) / contentScale_);
    }
    float getContentScale() const { return contentScale_; }
    void setContentScale(float pixelsPerPoint) { contentScale_ = pixelsPerPoint > 0 ? pixelsPerPoint : 1; }
    // What the upload found, so sprites can skip work the rasteriser would do for nothing:
    // every texel fully opaque (no blending needed), or every texel the same (a flat colour).
    bool isOpaque() const { return opaque_; }
    bool isUniform() const { return uniform_; }
    // The one premultiplied colour of a uniform texture.
    Rgba8 getUniformColor() const { return uniformColor_; }
    // Where the picture shows and where it is opaque (pictures only; a render target's texture
    // counts as showing everywhere).
    const PictureExtent& getExtent() const { return extent_; }
    // GPU memory the pixels take (no CPU copy is kept; a uniform picture is one texel).
    size_t getBytes() const { return uniform_ ? 4 : size_t(width_) * size_t(height_) * 4; }
    // Reads the texture back from the GPU: premultiplied RGBA rows in texture order (top-down
    // for pictures), a uniform picture at its full size. For tests and tools; false when the
    // read fails.
    bool readPixels(std::string& rgba) const;
    // Changes whenever the texels or their sampling change (an upload, a draw into it): what a
    // copy of pixels drawn from it must check. No two textures share one.
    uint64_t getVersion() const { return version_; }
    void markChanged();
    // The GL context went: the name is forgotten (not deleted). remakeGL() makes the texture
    // again in the current context from what it remembers: its file or its pixels (a texture
    // drawn into comes back empty, and its version changes).
    void forgetGL() { name_ = 0; }
    void remakeGL();
    // Whether remakeGL() brings back every texel (false for a texture only drawn into).
    bool remembersItsTexels() const { return uniform_ || !parts_.empty(); }

protected:
    ~Texture() override;

private:
    friend class PictureCache;
    Texture();
    // What the texels were made of, to make them again: a picture file (decoded with `shape`,
    // its border cut off or kept) or pixels (premultiplied rows), put at (x, y).
    struct Part {
        std::string file;
        PictureLoader::Shape shape;
        bool cutBorder = false;
        std::shared_ptr<const std::string> pixels;
        int x = 0, y = 0, width = 0, height = 0;
    };
    std::vector<Part> parts_;
    // A bigger empty texture in place of this one, this one's texels copied to its top-left
    // corner: what shows texels by their place (sprites, whose texture coordinates follow the
    // size) shows the same. False, and the texture as it was, when the copy cannot be made.
    bool growTo(int width, int height);
    unsigned name_ = 0;
    uint64_t version_ = 0;
    int width_ = 0, height_ = 0;
    float contentScale_ = 1;
    bool opaque_ = false, uniform_ = false;
    Rgba8 uniformColor_;
    PictureExtent extent_;
};

}  // namespace twig
