/*
 * Collects shapes as indexed triangles in node space and submits them together as one untextured
 * batch. The shape methods append to vertices_ and indices_ and nothing is dropped until clear(),
 * so shapes accumulate in call order. Outlines are made of segment quads, while filled polygons
 * pass through triangulatePolygon first. draw() leaves the stored vertices untouched and rebuilds
 * worldVertices_ with the current transform and tint. Code that appends triangles must also settle
 * singleRect_, because getSingleRect answers from it.
 */
#include "scene/DrawNode.h"

#include <cmath>

#include "base/Log.h"

namespace eng {
namespace {

// Twice the signed area of triangle o, a, b: positive for a left turn, zero when collinear. For
// (0,0), (1,0), (0,1) it is 1.
float cross(Vec2 o, Vec2 a, Vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

/// True when p lies inside or on triangle abc (counter-clockwise).
bool inTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
    return cross(a, b, p) >= 0 && cross(b, c, p) >= 0 && cross(c, a, p) >= 0;
}

// A zero-length vector comes back as zero instead of dividing by zero; drawSegment tests for that
// result.
Vec2 normalized(Vec2 v) {
    const float len = v.length();
    return len > 0 ? v * (1.0f / len) : Vec2{};
}

} // namespace

bool triangulatePolygon(const Vec2* points, int count, std::vector<int>& out) {
    if (count < 3) return false;
    // The shoelace sum is twice the signed area, and only its sign and zero matter here. The unit
    // square taken counter-clockwise gives 2; points all on one line give 0 and are refused.
    float area = 0;
    for (int i = 0; i < count; ++i) {
        const Vec2 a = points[i], b = points[(i + 1) % count];
        area += a.x * b.y - b.x * a.y;
    }
    if (area == 0) return false;
    // Work counter-clockwise so that an ear is a left turn.
    std::vector<int> ring(count);
    // Clockwise input is reversed through its indices (3, 2, 1, 0 for four points), so the triples
    // written to `out` still refer to the caller's order.
    for (int i = 0; i < count; ++i) ring[i] = area > 0 ? i : count - 1 - i;
    const size_t start = out.size();
    while (ring.size() > 3) {
        bool clipped = false;
        const size_t n = ring.size();
        // Each pass removes one corner and then starts again, because the removal changes the
        // neighbours' angles. The ring shrinks every time, so the outer loop ends.
        for (size_t i = 0; i < n; ++i) {
            const int ia = ring[(i + n - 1) % n], ib = ring[i], ic = ring[(i + 1) % n];
            const Vec2 a = points[ia], b = points[ib], c = points[ic];
            const float turn = cross(a, b, c);
            if (turn < 0) continue; // reflex corner
            if (turn == 0) {        // collinear: drop the middle point, no triangle needed
                ring.erase(ring.begin() + static_cast<long>(i));
                clipped = true;
                break;
            }
            bool blocked = false;
            for (int j : ring) {
                if (j == ia || j == ib || j == ic) continue;
                const Vec2 p = points[j];
                // A different index at the same position as a corner must not block the ear, or an
                // outline that touches itself at a point could get stuck.
                if (p == a || p == b || p == c) continue;
                if (inTriangle(p, a, b, c)) {
                    blocked = true;
                    break;
                }
            }
            if (blocked) continue;
            out.insert(out.end(), {ia, ib, ic});
            ring.erase(ring.begin() + static_cast<long>(i));
            clipped = true;
            break;
        }
        if (!clipped) {
            // Takes back the ears already appended, keeping whatever the caller had in `out`
            // before the call.
            out.resize(start);
            return false;
        }
    }
    // The last three points may be collinear; they then add no triangle, yet the polygon still
    // counts as done.
    if (cross(points[ring[0]], points[ring[1]], points[ring[2]]) != 0) out.insert(out.end(), {ring[0], ring[1], ring[2]});
    return true;
}

DrawNode* DrawNode::create() { return createAutoreleased<DrawNode>(); }

int DrawNode::addVertex(Vec2 p, Color4B color) {
    vertices_.push_back({p, {}, color});
    return static_cast<int>(vertices_.size()) - 1;
}

void DrawNode::addTriangle(Vec2 a, Vec2 b, Vec2 c, Color4B color) {
    singleRect_ = false;
    // A braced list is evaluated left to right, so the indices follow the order a, b, c.
    indices_.insert(indices_.end(), {addVertex(a, color), addVertex(b, color), addVertex(c, color)});
}

void DrawNode::addQuad(Vec2 a, Vec2 b, Vec2 c, Vec2 d, Color4B color) {
    singleRect_ = false;
    const int ia = addVertex(a, color), ib = addVertex(b, color), ic = addVertex(c, color), id = addVertex(d, color);
    // Splits along the diagonal a-c, so the corners must be passed in order around the outline.
    indices_.insert(indices_.end(), {ia, ib, ic, ia, ic, id});
}

void DrawNode::drawDot(Vec2 pos, float radius, Color4B color) { drawSolidCircle(pos, radius, 0, 32, color); }

void DrawNode::drawSegment(Vec2 from, Vec2 to, float radius, Color4B color) {
    const Vec2 dir = normalized(to - from);
    if (dir == Vec2{} || radius <= 0) return;
    // Perpendicular to the line and `radius` long. From (0,0) to (10,0) with radius 2 it is (0,2),
    // giving a quad from y = -2 to y = 2 with flat ends.
    const Vec2 side{-dir.y * radius, dir.x * radius};
    addQuad(from + side, from - side, to - side, to + side, color);
}

void DrawNode::drawLine(Vec2 from, Vec2 to, Color4B color) { drawSegment(from, to, 0.5f, color); }

void DrawNode::drawRect(Vec2 origin, Vec2 dest, Color4B color) {
    const Vec2 corners[4] = {origin, {dest.x, origin.y}, dest, {origin.x, dest.y}};
    for (int i = 0; i < 4; ++i) drawLine(corners[i], corners[(i + 1) % 4], color);
}

void DrawNode::drawSolidRect(Vec2 origin, Vec2 dest, Color4B color) {
    // Must be read before addQuad, which fills indices_ and resets singleRect_.
    const bool first = indices_.empty();
    addQuad(origin, {dest.x, origin.y}, dest, {origin.x, dest.y}, color);
    singleRect_ = first;
    // The corners may come in any order: origin (10,8) and dest (2,3) give x 2, y 3, width 8,
    // height 5.
    rect_ = {std::min(origin.x, dest.x), std::min(origin.y, dest.y), std::fabs(dest.x - origin.x),
             std::fabs(dest.y - origin.y)};
}

void DrawNode::drawSolidPoly(const Vec2* points, int count, Color4B color) {
    drawPolygon(points, count, color, 0, {});
}

void DrawNode::drawPolygon(const Vec2* points, int count, Color4B fill, float borderWidth, Color4B border) {
    if (!points || count < 3) return;
    // A fully transparent fill skips triangulation, but the border below is still drawn. The same
    // holds when triangulation fails.
    if (fill.a > 0) {
        std::vector<int> triangles;
        if (!triangulatePolygon(points, count, triangles)) {
            log("DrawNode::drawPolygon() - polygon of %d points is degenerate or self-intersecting", count);
        } else {
            singleRect_ = false;
            // Triangulation counts from the polygon's first point, so its indices are shifted past
            // the vertices already stored: with base 8, (0,1,2) becomes (8,9,10).
            const int base = static_cast<int>(vertices_.size());
            for (int i = 0; i < count; ++i) addVertex(points[i], fill);
            for (int index : triangles) indices_.push_back(base + index);
        }
    }
    if (borderWidth > 0 && border.a > 0)
        for (int i = 0; i < count; ++i) drawSegment(points[i], points[(i + 1) % count], borderWidth, border);
}

void DrawNode::drawTriangle(Vec2 a, Vec2 b, Vec2 c, Color4B color) { addTriangle(a, b, c, color); }

void DrawNode::drawSolidCircle(Vec2 center, float radius, float angle, int segments, Color4B color) {
    if (segments < 3 || radius <= 0) return;
    singleRect_ = false;
    const int centre = addVertex(center, color);
    const float step = 2.0f * 3.14159265358979f / static_cast<float>(segments);
    for (int i = 0; i < segments; ++i) {
        const float a = angle + step * static_cast<float>(i);
        addVertex({center.x + radius * std::cos(a), center.y + radius * std::sin(a)}, color);
    }
    // A fan around the centre; the modulo joins the last rim vertex to the first. With 4 segments
    // and the centre at 0, the last triangle is (0,4,1).
    for (int i = 0; i < segments; ++i) indices_.insert(indices_.end(), {centre, centre + 1 + i, centre + 1 + (i + 1) % segments});
}

void DrawNode::drawCircle(Vec2 center, float radius, float angle, int segments, bool lineToCenter, Color4B color) {
    if (segments < 3 || radius <= 0) return;
    const float step = 2.0f * 3.14159265358979f / static_cast<float>(segments);
    auto at = [&](int i) {
        const float a = angle + step * static_cast<float>(i);
        return Vec2{center.x + radius * std::cos(a), center.y + radius * std::sin(a)};
    };
    for (int i = 0; i < segments; ++i) drawLine(at(i), at(i + 1), color);
    if (lineToCenter) drawLine(center, at(0), color);
}

void DrawNode::clear() {
    vertices_.clear();
    indices_.clear();
    // With indices_ empty again, the next drawSolidRect can qualify as the single rectangle.
    singleRect_ = false;
}

bool DrawNode::getSingleRect(Rect& out) const {
    if (!singleRect_ || indices_.size() != 6) return false;
    out = rect_;
    return true;
}

void DrawNode::draw(Renderer& renderer, const DrawState& state) {
    if (indices_.empty()) return;
    worldVertices_.resize(vertices_.size()); // grows only when shapes were added
    // The tint is multiplied into copies of the vertex colours with integer division, so 128
    // tinted by 128 gives 64 and repeated frames never darken the stored colours.
    const Color4B tint = state.tint(color_, opacity_);
    for (size_t i = 0; i < vertices_.size(); ++i) {
        const RenderVertex& v = vertices_[i];
        worldVertices_[i] = {state.world.apply(v.position), v.uv,
                             {static_cast<uint8_t>(v.color.r * tint.r / 255), static_cast<uint8_t>(v.color.g * tint.g / 255),
                              static_cast<uint8_t>(v.color.b * tint.b / 255), static_cast<uint8_t>(v.color.a * tint.a / 255)}};
    }
    renderer.drawTriangles(nullptr, worldVertices_.data(), static_cast<int>(worldVertices_.size()), indices_.data(),
                           static_cast<int>(indices_.size()));
}

} // namespace eng
