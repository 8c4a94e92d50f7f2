// Where a picture shows and where it hides what is below: measured once when it is uploaded, so
// sprites can send the rasteriser only the part of their quad that changes pixels, and draw the
// part that covers everything below without blending.
#pragma once
#include <cstddef>

#include "engine/base/types.h"

namespace twig {

struct PictureExtent {
    // Outside it every texel is fully transparent. A texel wider than the visible texels on
    // every side (as far as the picture goes), since linear filtering lets the edge texels
    // bleed half a texel out. Empty when nothing of the picture shows.
    Rect visible;
    // Inside it every sample is fully opaque: a rectangle of opaque texels kept a texel in from
    // their edge for the same reason. Measured for big pictures only (small ones are not worth
    // a second quad); empty when there is none.
    Rect opaqueInside;
};

// Pictures smaller than this many texels get no opaque rectangle measured.
constexpr int kOpaqueInsideMinTexels = 256 * 256;

// rgba: straight or premultiplied RGBA8 rows top-down, `stride` bytes apart. `opaque`: the
// caller already knows every texel is opaque.
PictureExtent measureExtent(const unsigned char* rgba, int width, int height, size_t stride, bool opaque);

}  // namespace twig
