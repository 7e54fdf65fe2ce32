/*
 * Plain value types for 2D layout and colour, with the arithmetic that places and tests them. Vec2
 * and Size build up Rect, and AffineTransform maps points and rectangles between coordinate
 * spaces. Transforms compose right to left, so a chain reads from the outer space inwards. Nothing
 * here allocates or holds shared state.
 */
#pragma once
// Points, sizes, rectangles, colours and 2D affine transforms in design units (origin bottom-left, y up).
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace eng {

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    Vec2& operator+=(Vec2 o) { x += o.x; y += o.y; return *this; }
    Vec2& operator-=(Vec2 o) { x -= o.x; y -= o.y; return *this; }
    // Exact comparison of the floats, with no tolerance: values reached by different arithmetic
    // may differ in the last bit.
    constexpr bool operator==(const Vec2& o) const = default;
    float length() const { return std::sqrt(x * x + y * y); }
    float distance(Vec2 o) const { return (*this - o).length(); }
};

struct Size {
    float width = 0, height = 0;
    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    constexpr Size operator*(float s) const { return {width * s, height * s}; }
    constexpr bool operator==(const Size& o) const = default;
};

struct Rect {
    Vec2 origin;
    Size size;
    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr Rect(Vec2 o, Size s) : origin(o), size(s) {}
    constexpr float getMinX() const { return origin.x; }
    constexpr float getMaxX() const { return origin.x + size.width; }
    constexpr float getMidX() const { return origin.x + size.width * 0.5f; }
    constexpr float getMinY() const { return origin.y; }
    constexpr float getMaxY() const { return origin.y + size.height; }
    constexpr float getMidY() const { return origin.y + size.height * 0.5f; }
    /// Inclusive on all edges.
    constexpr bool containsPoint(Vec2 p) const {
        // With a negative width or height no point passes; a rectangle of zero size still contains
        // its origin.
        return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
    }
    constexpr bool intersectsRect(const Rect& r) const {
        // Touching edges count as overlap: x ranges 0..10 and 10..15 intersect, because 10 < 10 is
        // false.
        return !(getMaxX() < r.getMinX() || r.getMaxX() < getMinX() || getMaxY() < r.getMinY() ||
                 r.getMaxY() < getMinY());
    }
    constexpr bool operator==(const Rect& o) const = default;
};

struct Color3B {
    uint8_t r = 255, g = 255, b = 255;
    constexpr Color3B() = default;
    constexpr Color3B(uint8_t r_, uint8_t g_, uint8_t b_) : r(r_), g(g_), b(b_) {}
    constexpr bool operator==(const Color3B& o) const = default;
    // Declared here but defined after the struct, since a constexpr object of this type needs the
    // type to be complete.
    static const Color3B WHITE, BLACK, RED, GREEN, BLUE;
};
inline constexpr Color3B Color3B::WHITE{255, 255, 255};
inline constexpr Color3B Color3B::BLACK{0, 0, 0};
inline constexpr Color3B Color3B::RED{255, 0, 0};
inline constexpr Color3B Color3B::GREEN{0, 255, 0};
inline constexpr Color3B Color3B::BLUE{0, 0, 255};

struct Color4B {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    constexpr Color4B() = default;
    constexpr Color4B(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}
    // Not explicit, so a Color3B converts by itself where a Color4B is expected, opaque unless an
    // alpha is given.
    constexpr Color4B(Color3B c, uint8_t a_ = 255) : r(c.r), g(c.g), b(c.b), a(a_) {}
    constexpr bool operator==(const Color4B& o) const = default;
};

/// Row form: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct AffineTransform {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    static constexpr AffineTransform identity() { return {}; }
    constexpr Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    /// this applied after `inner`: result(p) = this(inner(p)).
    constexpr AffineTransform operator*(const AffineTransform& inner) const {
        // The order of the factors matters. A shift by 10 times a scale by 2 takes x = 3 to 3 * 2
        // + 10 = 16; the scale times the shift takes it to (3 + 10) * 2 = 26.
        return {a * inner.a + c * inner.b,  b * inner.a + d * inner.b,
                a * inner.c + c * inner.d,  b * inner.c + d * inner.d,
                a * inner.tx + c * inner.ty + tx, b * inner.tx + d * inner.ty + ty};
    }
    AffineTransform inverse() const {
        float det = a * d - b * c;
        // A transform that flattens the plane has no inverse; the identity is returned, so callers
        // get no sign of failure.
        if (det == 0) return {};
        float id = 1.0f / det;
        // The translation is undone in the inverted axes. For scale 2 and tx 10, det is 4, the new
        // a is 0.5 and the new tx is -20 * 0.25 = -5, so 10 maps back to 0.
        return {d * id, -b * id, -c * id, a * id, (c * ty - d * tx) * id, (b * tx - a * ty) * id};
    }
    /// Bounding box of a rectangle after the transform.
    Rect applyToRect(const Rect& r) const {
        // All four corners are needed, as a turn can make any of them the extreme one. Under a
        // quarter turn (a 0, b 1, c -1, d 0) a 4 by 2 rectangle at the origin becomes x -2..0, y
        // 0..4.
        Vec2 p[4] = {apply({r.getMinX(), r.getMinY()}), apply({r.getMaxX(), r.getMinY()}),
                     apply({r.getMinX(), r.getMaxY()}), apply({r.getMaxX(), r.getMaxY()})};
        float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
        for (const Vec2& q : p) {
            minX = std::min(minX, q.x); maxX = std::max(maxX, q.x);
            minY = std::min(minY, q.y); maxY = std::max(maxY, q.y);
        }
        return {minX, minY, maxX - minX, maxY - minY};
    }
    /// Upright, mirrored or turned by quarter turns: rectangles stay rectangles along the axes.
    constexpr bool isAxisAligned() const { return (b == 0 && c == 0) || (a == 0 && d == 0); }
};

} // namespace eng
