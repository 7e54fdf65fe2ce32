#pragma once
// Filled and outlined shapes kept in node space; each frame they are moved to world space in a buffer that
// only grows when shapes are added, so drawing does not allocate.
#include <vector>

#include "render/Renderer.h"
#include "scene/Node.h"

namespace eng {

class DrawNode : public Node {
public:
    static DrawNode* create();

    /// A filled disc of `radius` design units at `pos`.
    void drawDot(Vec2 pos, float radius, Color4B color);
    /// A line from `from` to `to`, `radius` units to each side (total width 2 x radius).
    void drawSegment(Vec2 from, Vec2 to, float radius, Color4B color);
    /// A one-unit-wide line.
    void drawLine(Vec2 from, Vec2 to, Color4B color);
    /// The outline of the axis-aligned rectangle with corners `origin` and `dest` (one unit wide).
    void drawRect(Vec2 origin, Vec2 dest, Color4B color);
    /// The filled axis-aligned rectangle with corners `origin` and `dest`.
    void drawSolidRect(Vec2 origin, Vec2 dest, Color4B color);
    /// A filled simple polygon (convex or concave, either winding) with an optional border of half-width
    /// `borderWidth`. Fewer than three points draws nothing.
    void drawPolygon(const Vec2* points, int count, Color4B fill, float borderWidth, Color4B border);
    void drawSolidPoly(const Vec2* points, int count, Color4B color);
    void drawTriangle(Vec2 a, Vec2 b, Vec2 c, Color4B color);
    /// A filled circle approximated by `segments` sides, starting at `angle` radians.
    void drawSolidCircle(Vec2 center, float radius, float angle, int segments, Color4B color);
    /// A circle outline (one unit wide), optionally with a line to the centre.
    void drawCircle(Vec2 center, float radius, float angle, int segments, bool lineToCenter, Color4B color);
    /// Forgets every shape.
    void clear();

    /// Shapes as triangles in node space (for stencils and tests).
    const std::vector<RenderVertex>& getVertices() const { return vertices_; }
    const std::vector<int>& getIndices() const { return indices_; }
    /// True, with the rectangle, when the only shape is one solid rectangle (clipping's fast path).
    bool getSingleRect(Rect& out) const;

    void draw(Renderer& renderer, const DrawState& state) override;

private:
    void addTriangle(Vec2 a, Vec2 b, Vec2 c, Color4B color);
    void addQuad(Vec2 a, Vec2 b, Vec2 c, Vec2 d, Color4B color);
    int addVertex(Vec2 p, Color4B color);

    std::vector<RenderVertex> vertices_;
    std::vector<int> indices_;
    std::vector<RenderVertex> worldVertices_;
    bool singleRect_ = false;
    Rect rect_;
};

/// Splits a simple polygon into triangles by ear clipping; appends index triples into `points` to `out`.
/// Either winding; collinear points are tolerated. Returns false (and leaves `out` as it was) when the
/// polygon is degenerate or self-intersecting so that no ear can be found.
bool triangulatePolygon(const Vec2* points, int count, std::vector<int>& out);

} // namespace eng
