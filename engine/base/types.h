// Small value types shared by the whole runtime.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace twig {

// Plain geometry and colour values, with exact float equality on the vector, size and rectangle
// types. Rect is a Vec2 origin plus a Size and works out its edges on each call, so no stored edge
// can go stale. AffineTransform maps points through apply, and its concat, inverse and applyToRect
// all follow from that one formula. Default colours are white, opaque where they carry alpha, and
// a default transform is the identity.
struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr bool operator==(Vec2 o) const { return x == o.x && y == o.y; }
    constexpr bool operator!=(Vec2 o) const { return !(*this == o); }
    float length() const { return std::sqrt(x * x + y * y); }
    float distance(Vec2 o) const { return (*this - o).length(); }
};

struct Size {
    float width = 0, height = 0;
    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    constexpr bool operator==(Size o) const { return width == o.width && height == o.height; }
    constexpr bool operator!=(Size o) const { return !(*this == o); }
};

// Axis-aligned rectangle; edges are closed, so rectangles that only touch intersect.
struct Rect {
    Vec2 origin;
    Size size;
    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    float getMinX() const { return origin.x; }
    float getMaxX() const { return origin.x + size.width; }
    float getMinY() const { return origin.y; }
    float getMaxY() const { return origin.y + size.height; }
    float getMidX() const { return origin.x + size.width / 2; }
    float getMidY() const { return origin.y + size.height / 2; }
    bool containsPoint(Vec2 p) const {
        return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
    }
    bool intersectsRect(const Rect& r) const {
        // Two rectangles miss each other only if one ends strictly before the other begins on some
        // axis. For x spans 0..10 and 10..20 the test 10 < 10 fails, so they count as
        // intersecting.
        return !(getMaxX() < r.getMinX() || r.getMaxX() < getMinX() || getMaxY() < r.getMinY() ||
                 r.getMaxY() < getMinY());
    }
    bool equals(const Rect& r) const { return origin == r.origin && size == r.size; }
};

struct Rgb8 {
    uint8_t r = 255, g = 255, b = 255;
};

struct Rgba8 {
    uint8_t r = 255, g = 255, b = 255, a = 255;
};

struct RgbaF {
    float r = 1, g = 1, b = 1, a = 1;
};

// 2D affine transform: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct AffineTransform {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // this applied after `inner`: result(p) = this(inner(p)).
    AffineTransform concat(const AffineTransform& inner) const {
        // Order matters. A move by (5, 0) concat a scale by 2 takes x = 3 to 2 * 3 + 5 = 11;
        // swapped, it gives 2 * (3 + 5) = 16.
        AffineTransform r;
        r.a = a * inner.a + c * inner.b;
        r.b = b * inner.a + d * inner.b;
        r.c = a * inner.c + c * inner.d;
        r.d = b * inner.c + d * inner.d;
        r.tx = a * inner.tx + c * inner.ty + tx;
        r.ty = b * inner.tx + d * inner.ty + ty;
        return r;
    }
    AffineTransform inverse() const {
        float det = a * d - b * c;
        // A zero determinant flattens the plane and cannot be undone; the identity is returned
        // instead of dividing by zero.
        if (det == 0) return {};
        float id = 1.0f / det;
        AffineTransform r;
        r.a = d * id;
        r.b = -b * id;
        r.c = -c * id;
        r.d = a * id;
        // The offset is undone through the inverted linear part. With a = d = 2 and tx = 6, det is
        // 4 and the new tx is -2 * 6 / 4 = -3, so x = 10 goes back to 5 - 3 = 2.
        r.tx = (c * ty - d * tx) * id;
        r.ty = (b * tx - a * ty) * id;
        return r;
    }
    Rect applyToRect(const Rect& r) const {
        // All four corners are mapped because a rotation or mirroring can make any of them the
        // extreme one. A quarter turn (a = 0, b = 1, c = -1, d = 0) takes Rect(0, 0, 4, 2) to
        // Rect(-2, 0, 2, 4).
        Vec2 p[4] = {apply({r.getMinX(), r.getMinY()}), apply({r.getMaxX(), r.getMinY()}),
                     apply({r.getMinX(), r.getMaxY()}), apply({r.getMaxX(), r.getMaxY()})};
        float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
        for (auto& q : p) {
            minX = std::min(minX, q.x);
            maxX = std::max(maxX, q.x);
            minY = std::min(minY, q.y);
            maxY = std::max(maxY, q.y);
        }
        return Rect(minX, minY, maxX - minX, maxY - minY);
    }
};

}  // namespace twig
