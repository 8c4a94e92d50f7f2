// Pictures on the CPU side: PNG reading and writing, and the premultiplied form textures are made
// of. Nothing here touches GL, so the loader thread prepares pictures with it too.
#pragma once
#include <cstddef>
#include <limits>
#include <string>

#include "engine/base/types.h"
#include "engine/render/picture_extent.h"

namespace twig {

// Decodes a PNG file into straight-alpha RGBA rows top-down; false on any error, and before
// decoding anything for a picture over 4096 x 4096 pixels or 8192 on a side.
bool decodePNG(const std::string& bytes, std::string& rgba, int& width, int& height);
// Writes straight-alpha RGBA rows top-down as a PNG file; false on any error.
bool writePNG(const std::string& path, const unsigned char* rgba, int width, int height);

// What a picture holds, found while it is premultiplied: every texel fully opaque (drawn
// without blending), every texel the same (drawn as a flat colour).
struct PictureScan {
    bool opaque = true, uniform = true;
};

// Straight-alpha RGBA into premultiplied (round(c * a / 255)); `bytes` is a multiple of 4.
PictureScan premultiply(const unsigned char* in, unsigned char* out, size_t bytes);

// A picture file made ready for upload: read, decoded, premultiplied and scanned.
struct PreparedPicture {
    enum class Fault { None, NotFound, NotPNG };
    Fault fault = Fault::None;
    int width = 0, height = 0;
    // Rows and columns of copied edge texels around the picture (for a place on a shared page).
    int border = 0;
    // Premultiplied RGBA, (width + 2 border) x (height + 2 border).
    std::string pixels;
    PictureScan scan;
    Rgba8 uniformColor;    // premultiplied, when uniform
    PictureExtent extent;  // in picture pixels (the border not counted)

    bool ok() const { return fault == Fault::None; }
    int paddedWidth() const { return width + 2 * border; }
    int paddedHeight() const { return height + 2 * border; }
    // The picture alone (its border cut off), for a texture of its own.
    std::string withoutBorder() const;
};

// Decodes and premultiplies PNG bytes; pictures no bigger than borderedSide on either side get
// `border` edge texels around them, bigger ones none, and neither do opaque ones bigger than
// borderedOpaqueSide (backgrounds, which get textures of their own). Never logs.
PreparedPicture preparePicture(const std::string& png, int border, int borderedSide,
                               int borderedOpaqueSide = std::numeric_limits<int>::max());

}  // namespace twig
