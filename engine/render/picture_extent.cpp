#include "engine/render/picture_extent.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace twig {
namespace {

constexpr int kBlock = 16;

inline uint8_t alphaAt(const unsigned char* rgba, size_t stride, int x, int y) {
    return rgba[size_t(y) * stride + size_t(x) * 4 + 3];
}

// The bounds of the texels with any alpha, as [x0, x1) x [y0, y1); false when there are none.
// Reads the transparent margins and a texel or two of each row, not the whole picture.
bool visibleBounds(const unsigned char* rgba, int w, int h, size_t stride, int& x0, int& y0, int& x1,
                   int& y1) {
    auto rowShows = [&](int y) {
        for (int x = 0; x < w; ++x)
            if (alphaAt(rgba, stride, x, y)) return true;
        return false;
    };
    y0 = 0;
    while (y0 < h && !rowShows(y0)) ++y0;
    if (y0 == h) return false;
    y1 = h;
    while (!rowShows(y1 - 1)) --y1;
    x0 = w, x1 = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = 0; x < x0; ++x)
            if (alphaAt(rgba, stride, x, y)) {
                x0 = x;
                break;
            }
        for (int x = w - 1; x >= x1; --x)
            if (alphaAt(rgba, stride, x, y)) {
                x1 = x + 1;
                break;
            }
    }
    return true;
}

// Whether every texel of the block at (bx, by) is opaque.
bool blockOpaque(const unsigned char* rgba, size_t stride, int bx, int by) {
    uint32_t all = 0xffffffffu;
    for (int y = by * kBlock; y < (by + 1) * kBlock; ++y) {
        const unsigned char* row = rgba + size_t(y) * stride + size_t(bx) * kBlock * 4;
        for (int k = 0; k < kBlock; ++k) {
            uint32_t texel;
            std::memcpy(&texel, row + k * 4, 4);
            all &= texel;
        }
    }
    return (all >> 24) == 0xff;
}

// The largest rectangle of opaque blocks, in blocks; false when there is none.
bool largestOpaqueBlocks(const unsigned char* rgba, size_t stride, int bw, int bh, int& bx, int& by, int& w,
                         int& h) {
    std::vector<int> height(size_t(bw) + 1, 0);  // a zero past the end closes every run
    std::vector<int> stack;
    int best = 0;
    for (int row = 0; row < bh; ++row) {
        for (int col = 0; col < bw; ++col)
            height[size_t(col)] = blockOpaque(rgba, stride, col, row) ? height[size_t(col)] + 1 : 0;
        // Largest rectangle under the histogram of opaque runs ending at this row.
        stack.clear();
        for (int col = 0; col <= bw; ++col) {
            while (!stack.empty() && height[size_t(stack.back())] >= height[size_t(col)]) {
                const int top = height[size_t(stack.back())];
                stack.pop_back();
                const int left = stack.empty() ? 0 : stack.back() + 1;
                if (top * (col - left) > best) {
                    best = top * (col - left);
                    bx = left, w = col - left, h = top, by = row - top + 1;
                }
            }
            stack.push_back(col);
        }
    }
    return best > 0;
}

}  // namespace

PictureExtent measureExtent(const unsigned char* rgba, int width, int height, size_t stride, bool opaque) {
    PictureExtent e;
    const Rect whole(0, 0, float(width), float(height));
    if (opaque) {
        e.visible = e.opaqueInside = whole;
        return e;
    }
    int x0, y0, x1, y1;
    if (!visibleBounds(rgba, width, height, stride, x0, y0, x1, y1)) return e;
    x0 = std::max(0, x0 - 1), y0 = std::max(0, y0 - 1);
    x1 = std::min(width, x1 + 1), y1 = std::min(height, y1 + 1);
    e.visible = Rect(float(x0), float(y0), float(x1 - x0), float(y1 - y0));

    if (width * height < kOpaqueInsideMinTexels) return e;
    int bx = 0, by = 0, bw = 0, bh = 0;
    if (!largestOpaqueBlocks(rgba, stride, width / kBlock, height / kBlock, bx, by, bw, bh)) return e;
    e.opaqueInside =
        Rect(float(bx * kBlock + 1), float(by * kBlock + 1), float(bw * kBlock - 2), float(bh * kBlock - 2));
    return e;
}

}  // namespace twig
