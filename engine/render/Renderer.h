#pragma once
// Batches every drawable's triangles into SDL_RenderGeometry calls. Callers pass geometry in world design
// units (origin bottom-left); the renderer maps it to device pixels (origin top-left).
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <SDL.h>

#include "math/Geometry.h"

namespace eng {

class Texture;

/// One vertex: position in world design units, texture coordinates in [0, 1], colour with alpha.
struct RenderVertex {
    Vec2 position;
    Vec2 uv;
    Color4B color;
};

/// Kept buffers of the clear's search for the pixels no opaque cover reaches.
struct UncoveredScratch {
    std::vector<int> bands;
    std::vector<std::pair<int, int>> spans;
    std::vector<size_t> open, openAbove; // gaps of this band and of the one above, left to right
};

class Renderer {
public:
    explicit Renderer(SDL_Renderer* sdl);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    SDL_Renderer* getSDLRenderer() const { return sdl_; }

    /// Design units to pixels: px = x * scaleX, py = outputHeight - y * scaleY.
    void setViewport(int outputWidth, int outputHeight, float scaleX, float scaleY);
    int getOutputWidth() const { return outputWidth_; }
    int getOutputHeight() const { return outputHeight_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }

    void beginFrame(Color4B clear);
    void endFrame();

    /// A textured rectangle `size` (local design units) under `world`; `texRect` in texture pixels.
    /// Axis-aligned quads snap their edges to whole device pixels, so neighbouring tiles never show seams.
    /// Upright rectangles of one colour are filled (blended when faded), other upright pictures copied (SDL's
    /// fast paths on the software renderer); turned opaque ones of one colour are untextured triangles with
    /// blending off; only turned, skewed or mirrored pictures go through textured triangles.
    void drawTexturedQuad(Texture* texture, const Rect& texRect, Size size, const AffineTransform& world,
                          Color4B color, bool flipX = false, bool flipY = false);
    /// A solid rectangle `size` under `world`.
    void drawSolidQuad(Size size, const AffineTransform& world, Color4B color);
    /// Arbitrary triangles; vertex positions already in world design units. `texture` may be null.
    void drawTriangles(Texture* texture, const RenderVertex* vertices, int vertexCount, const int* indices,
                       int indexCount);

    /// Restricts drawing to a world rectangle (intersected with any enclosing one) until popped.
    void pushClipRect(const Rect& worldRect);
    void popClipRect();
    /// Redirects drawing into a target texture (created with target access) until popped.
    void pushTarget(Texture* target, Color4B clear, bool clearFirst);
    void popTarget();
    /// Writes transparent pixels over the triangles: punches holes into the current target.
    void eraseTriangles(const RenderVertex* vertices, int vertexCount, const int* indices, int indexCount);

    void flush();

    /// Draw calls issued since beginFrame (benchmarks).
    int getDrawCallCount() const { return drawCalls_; }

private:
    enum class BatchKind { Geometry, Fill };
    void setBatchTexture(SDL_Texture* texture, int blend);
    /// The SDL texture a copy of `texture` draws from, tinted or faded (`modulated`) or not.
    SDL_Texture* copySource(Texture* texture, bool modulated);
    void makeModulatedTwin(Texture* texture);
    void fillRect(const SDL_Rect& rect, Color4B color);
    void addCover(const SDL_Rect& rect);
    void resolveClear();
    static Color4B tintedSolid(const Texture* texture, Color4B color);
    bool copyUpright(Texture* texture, const Rect& texRect, const SDL_Rect& dst, Color4B color);
    /// Draws the part of a scaled copy inside `part`, as copies that all stay inside it.
    bool copyScaledPart(Texture* texture, const SDL_Rect& src, const SDL_Rect& dst, const SDL_Rect& part,
                        Color4B color);
    bool copy(Texture* texture, const SDL_Rect& src, const SDL_Rect& dst, Color4B color);
    bool snappedRect(Size size, const AffineTransform& world, SDL_Rect& out) const;
    /// The quad's corners in pixels (bottom-left, bottom-right, top-right, top-left), on whole pixels when upright.
    void quadCorners(Size size, const AffineTransform& world, Vec2 corners[4]) const;
    /// False when nothing of the quad is inside the frame.
    bool cutUprightToFrame(Vec2 corners[4], Vec2 uvs[4]) const;
    SDL_Rect clipRegion() const;
    void appendQuad(const Vec2 corners[4], const Vec2 uvs[4], Color4B color);
    /// Marks where the next drawable's indices begin, so a refused batch can be drawn again piece by piece.
    void beginDrawable() { drawableStarts_.push_back(static_cast<int>(indices_.size())); }
    /// Cuts the drawable's triangles that reach far past the frame, or that will be split, to the clip region.
    /// False when nothing of the drawable is left.
    bool clipToRegion(size_t firstIndex);
    void splitOversizedTriangles(size_t firstIndex);
    bool drawBatchRange(size_t firstIndex, size_t indexCount);
    void logOnce(const char* where, const char* error);
    Vec2 toPixels(Vec2 world) const;
    void applyClip();

    SDL_Renderer* sdl_;
    int outputWidth_ = 0;
    int outputHeight_ = 0;
    float scaleX_ = 1;
    float scaleY_ = 1;
    BatchKind batchKind_ = BatchKind::Geometry;
    Color4B fillColor_{};
    std::vector<SDL_Rect> fillRects_;
    Color4B clearColor_{};
    bool clearPending_ = false;
    std::vector<SDL_Rect> covers_; // opaque drawings before the clear, in pixels inside the frame
    UncoveredScratch uncovered_;
    std::vector<SDL_Rect> clearRects_;
    SDL_Texture* batchTexture_ = nullptr;
    int batchBlend_ = -1;
    int batchTexels_ = 0; // the larger side of the batch's texture in pixels
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    std::vector<int> drawableStarts_;
    std::vector<std::string> loggedErrors_;
    std::vector<Rect> clipStack_; // pixel rectangles
    struct TargetState {
        SDL_Texture* texture;
        std::vector<Rect> clipStack;
        int outputWidth, outputHeight;
        float scaleX, scaleY;
    };
    std::vector<TargetState> targets_;
    int drawCalls_ = 0;
    unsigned frame_ = 0; // frames begun
};

} // namespace eng
