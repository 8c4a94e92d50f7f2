// GPU textures. Pixels are kept premultiplied by alpha: every sprite draws with (ONE, ONE_MINUS_SRC_ALPHA).
#pragma once
#include <map>
#include <string>

#include "engine/base/ref.h"
#include "engine/base/types.h"

namespace twig {

// Every create() returns an autoreleased object: retain it to keep it past the frame.
class Texture2D : public Ref {
public:
    // RGBA8 straight-alpha pixels, rows top-down; premultiplied on upload.
    static Texture2D* createWithRGBA(const unsigned char* pixels, int width, int height);
    // An empty texture to render into (render targets).
    static Texture2D* createEmpty(int width, int height);
    // Rasterises one line of text with a TTF font (file found on the search path); nullptr and a
    // log line on failure; nullptr without one for empty text. fontSize is in pixels.
    static Texture2D* createWithText(const std::string& text, const std::string& fontFile,
                                     float fontSize, Color3B color);

    // The GL texture name.
    unsigned getName() const { return name_; }
    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    // Size in points (content scale is 1, so equal to the pixel size).
    Size getContentSize() const { return Size(float(width_), float(height_)); }
    // Straight-alpha RGBA of the source image, rows top-down (kept for hit tests and tests).
    const std::string& getSourcePixels() const { return pixels_; }

protected:
    ~Texture2D() override;

private:
    Texture2D() = default;
    unsigned name_ = 0;
    int width_ = 0, height_ = 0;
    std::string pixels_;
};

class TextureCache {
public:
    static TextureCache& getInstance();
    // Loads a PNG found on the search path once and keeps it; a missing or broken file logs a
    // line and returns nullptr (the sprite stays empty), again on every call.
    Texture2D* addImage(const std::string& file);
    Texture2D* getTextureForKey(const std::string& file) const;
    void removeAllTextures();

private:
    std::map<std::string, Texture2D*> textures_;
};

// Decodes a PNG file into straight-alpha RGBA rows top-down; false on any error.
bool decodePNG(const std::string& bytes, std::string& rgba, int& width, int& height);
// Writes straight-alpha RGBA rows top-down as a PNG file; false on any error.
bool writePNG(const std::string& path, const unsigned char* rgba, int width, int height);

}  // namespace twig
