#include "render/Renderer.h"

#include <algorithm>
#include <cmath>

#include "base/Log.h"
#include "render/Texture.h"

namespace eng {
namespace {

constexpr int kBlendAlpha = 0;
constexpr int kBlendNone = 1; // untextured batches only
constexpr size_t kMaxLoggedErrors = 64;
constexpr size_t kMaxFillRun = 7;
constexpr size_t kMaxCovers = 128;

// SDL's software triangle blitter multiplies a vertex's texel coordinate by the triangle's doubled area in
// half pixels in a 32-bit integer: past 2^31 the product wraps and the blitter reads outside the picture
// (a 576-pixel picture stretched over 740 x 1316 pixels crashed it). Bigger textured triangles are cut in
// four until the product stays a factor of two below the limit.
constexpr double kMaxTexelArea = 1u << 30;

SDL_Color toSDL(Color4B c) { return {c.r, c.g, c.b, c.a}; }

// The cross product is the doubled area in pixels, and the factor 4 converts it to half pixels in
// both directions. For 576 texels over half of a 740 x 1316 rectangle this gives 4 * 576 * 973840
// = 2243727360, above 2^31; one cut leaves a quarter, 560931840, which is under kMaxTexelArea.
double texelArea(int texels, const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c) {
    const double cross = (b.position.x - a.position.x) * (c.position.y - a.position.y) -
                         (b.position.y - a.position.y) * (c.position.x - a.position.x);
    return 4.0 * texels * std::abs(cross);
}

SDL_Vertex midpoint(const SDL_Vertex& a, const SDL_Vertex& b) {
    // Uint8 operands are added as int, so 255 + 255 does not wrap. Halves round up: 10 and 13 give
    // 12.
    auto mix = [](Uint8 x, Uint8 y) { return static_cast<Uint8>((x + y + 1) / 2); };
    return {{(a.position.x + b.position.x) / 2, (a.position.y + b.position.y) / 2},
            {mix(a.color.r, b.color.r), mix(a.color.g, b.color.g), mix(a.color.b, b.color.b), mix(a.color.a, b.color.a)},
            {(a.tex_coord.x + b.tex_coord.x) / 2, (a.tex_coord.y + b.tex_coord.y) / 2}};
}

// Vertices past this many pixels from the frame are no real drawing; their triangles are cut to the frame
// first (also keeps SDL's integer conversions defined).
constexpr float kFar = 1 << 24;
// A backstop for the pieces of one drawable, far above what any triangle cut to the frame needs.
constexpr size_t kMaxSplitVertices = 1 << 16;

struct ScaledSpan {
    int src, srcLength, dst, dstLength;
};

/// A triangle cut by up to four edges: at most seven corners.
struct ClipPolygon {
    SDL_Vertex vertices[8];
    int size = 0;
};

SDL_Vertex lerp(const SDL_Vertex& a, const SDL_Vertex& b, double t) {
    const auto mix = [t](double x, double y) { return x + (y - x) * t; };
    const auto mix8 = [&](Uint8 x, Uint8 y) {
        return static_cast<Uint8>(std::clamp(std::lround(mix(x, y)), 0L, 255L));
    };
    return {{static_cast<float>(mix(a.position.x, b.position.x)), static_cast<float>(mix(a.position.y, b.position.y))},
            {mix8(a.color.r, b.color.r), mix8(a.color.g, b.color.g), mix8(a.color.b, b.color.b),
             mix8(a.color.a, b.color.a)},
            {std::clamp(static_cast<float>(mix(a.tex_coord.x, b.tex_coord.x)), 0.0f, 1.0f),
             std::clamp(static_cast<float>(mix(a.tex_coord.y, b.tex_coord.y)), 0.0f, 1.0f)}};
}

/// Keeps the part of `polygon` on the inner side of the line `axis` = `edge` (inside is below it when `max`).
void clipPolygon(ClipPolygon& polygon, int axis, float edge, bool max) {
    const auto coordinate = [axis](const SDL_Vertex& v) { return axis == 0 ? v.position.x : v.position.y; };
    const auto inside = [&](const SDL_Vertex& v) { return max ? coordinate(v) <= edge : coordinate(v) >= edge; };
    ClipPolygon out;
    for (int k = 0; k < polygon.size; ++k) {
        const SDL_Vertex& from = polygon.vertices[k];
        const SDL_Vertex& to = polygon.vertices[(k + 1) % polygon.size];
        if (inside(from)) out.vertices[out.size++] = from;
        if (inside(from) != inside(to)) {
            const double t = (static_cast<double>(edge) - coordinate(from)) /
                             (static_cast<double>(coordinate(to)) - coordinate(from));
            SDL_Vertex cut = lerp(from, to, t);
            (axis == 0 ? cut.position.x : cut.position.y) = edge; // exactly on the edge, whatever the rounding
            out.vertices[out.size++] = cut;
        }
    }
    polygon = out;
}

/// The parts of the frame that no cover reaches, as rectangles: the frame cut into bands at every cover's
/// top and bottom edge, each band's gaps between covers, a gap that continues one of the band above merged
/// into it (a board's gaps become one rectangle per line between its tiles and per tile row). Linear in the
/// covers per band.
void uncoveredRects(const std::vector<SDL_Rect>& covers, int width, int height, UncoveredScratch& scratch,
                    std::vector<SDL_Rect>& out) {
    out.clear();
    std::vector<int>& bands = scratch.bands;
    bands.assign({0, height});
    for (const SDL_Rect& r : covers) bands.push_back(r.y), bands.push_back(r.y + r.h);
    std::sort(bands.begin(), bands.end());
    bands.erase(std::unique(bands.begin(), bands.end()), bands.end());
    scratch.openAbove.clear();
    for (size_t b = 0; b + 1 < bands.size(); ++b) {
        const int y0 = bands[b], y1 = bands[b + 1];
        scratch.spans.clear();
        for (const SDL_Rect& r : covers)
            if (r.y <= y0 && r.y + r.h >= y1) scratch.spans.push_back({r.x, r.x + r.w});
        std::sort(scratch.spans.begin(), scratch.spans.end());
        scratch.open.clear();
        size_t above = 0; // both bands' gaps run left to right: one walk pairs them
        const auto gap = [&](int x0, int x1) {
            while (above < scratch.openAbove.size() && out[scratch.openAbove[above]].x < x0) ++above;
            if (above < scratch.openAbove.size()) {
                SDL_Rect& r = out[scratch.openAbove[above]];
                if (r.x == x0 && r.w == x1 - x0) {
                    r.h += y1 - y0;
                    scratch.open.push_back(scratch.openAbove[above]);
                    return;
                }
            }
            scratch.open.push_back(out.size());
            out.push_back({x0, y0, x1 - x0, y1 - y0});
        };
        int x = 0;
        for (const auto& [s0, s1] : scratch.spans) {
            if (s0 > x) gap(x, s0);
            x = std::max(x, s1);
        }
        if (x < width) gap(x, width);
        std::swap(scratch.open, scratch.openAbove);
    }
}

/// Where texel `t` of a span of `srcLength` texels stretched over `dstLength` pixels from `dst` begins.
int texelStart(int t, int srcLength, int dst, int dstLength) {
    return dst + static_cast<int>(std::lround(static_cast<double>(t) * dstLength / srcLength));
}

/// The texel of the span that covers pixel `p`.
int texelAt(int p, int srcLength, int dst, int dstLength) {
    int t = std::clamp(static_cast<int>(static_cast<double>(p - dst) * srcLength / dstLength), 0, srcLength - 1);
    while (t + 1 < srcLength && texelStart(t + 1, srcLength, dst, dstLength) <= p) ++t;
    while (t > 0 && texelStart(t, srcLength, dst, dstLength) > p) --t;
    return t;
}

/// The pixels [v0, v1) of a scaled span as at most three scaled spans inside them: the texels that show
/// whole, and the cut texel at each end stretched over what shows of it. Each pixel keeps the texel it
/// showed in the whole span.
int visibleSpans(int src, int srcLength, int dst, int dstLength, int v0, int v1, ScaledSpan out[3]) {
    const int first = texelAt(v0, srcLength, dst, dstLength), last = texelAt(v1 - 1, srcLength, dst, dstLength);
    if (first == last) {
        out[0] = {src + first, 1, v0, v1 - v0};
        return 1;
    }
    int n = 0;
    int whole = first, wholeEnd = last + 1; // texels [whole, wholeEnd) show whole
    if (texelStart(first, srcLength, dst, dstLength) < v0) {
        const int end = texelStart(first + 1, srcLength, dst, dstLength);
        out[n++] = {src + first, 1, v0, end - v0};
        whole = first + 1;
    }
    const bool cutAtEnd = texelStart(last + 1, srcLength, dst, dstLength) > v1;
    if (cutAtEnd) wholeEnd = last;
    if (wholeEnd > whole) {
        const int from = texelStart(whole, srcLength, dst, dstLength);
        const int to = texelStart(wholeEnd, srcLength, dst, dstLength);
        out[n++] = {src + whole, wholeEnd - whole, from, to - from};
    }
    if (cutAtEnd) {
        const int from = texelStart(last, srcLength, dst, dstLength);
        out[n++] = {src + last, 1, from, v1 - from};
    }
    return n;
}

// A NaN coordinate fails these comparisons too, so it counts as outside.
bool insideUnitSquare(Vec2 uv) { return uv.x >= 0 && uv.x <= 1 && uv.y >= 0 && uv.y <= 1; }

// False for infinities as well as NaN. Either could make an area that never compares below the
// split limit, and splitOversizedTriangles() would go on cutting.
bool finite(Vec2 p) { return std::isfinite(p.x) && std::isfinite(p.y); }

/// An upright rectangle whose picture runs against its edges along x or y.
bool mirroredUpright(const Vec2 corners[4], const Vec2 uvs[4]) {
    if (corners[1].y != corners[0].y || corners[3].x != corners[0].x) return false;
    return (corners[1].x - corners[0].x) * (uvs[1].x - uvs[0].x) < 0 ||
           (corners[3].y - corners[0].y) * (uvs[3].y - uvs[0].y) < 0;
}

/// An edge on a half pixel goes to the pixel after it whatever the rounding error of its transform: a
/// board turned upside down computes its tile edges as W - x, and with plain rounding a one-pixel gap
/// between two tiles could close on one side of the screen and double on the other.
float snapEdge(float v) { return std::floor(v + 0.5f + 1.0f / 512); }

} // namespace

Renderer::Renderer(SDL_Renderer* sdl) : sdl_(sdl) {
    vertices_.reserve(4096);
    indices_.reserve(6144);
    drawableStarts_.reserve(1024);
    fillRects_.reserve(1024);
    covers_.reserve(kMaxCovers);
    uncovered_.bands.reserve(2 * kMaxCovers + 2);
    uncovered_.spans.reserve(kMaxCovers);
    uncovered_.open.reserve(kMaxCovers + 1);
    uncovered_.openAbove.reserve(kMaxCovers + 1);
    clearRects_.reserve(4 * kMaxCovers + 4);
    if (sdl_) SDL_GetRendererOutputSize(sdl_, &outputWidth_, &outputHeight_);
}

Renderer::~Renderer() = default;

// Affects later draws only, since queued vertices are already in pixels. After pushTarget() it
// must be called if the new target differs in size or scale, because pushTarget() leaves these
// fields alone.
void Renderer::setViewport(int outputWidth, int outputHeight, float scaleX, float scaleY) {
    flush();
    outputWidth_ = outputWidth;
    outputHeight_ = outputHeight;
    scaleX_ = scaleX;
    scaleY_ = scaleY;
}

void Renderer::beginFrame(Color4B clear) {
    drawCalls_ = 0;
    ++frame_;
    clipStack_.clear();
    SDL_RenderSetClipRect(sdl_, nullptr);
    // The clear waits for the frame's first drawing that is not an opaque cover: it then writes only the
    // pixels those covers left, which is no pixel when the first drawing covers the whole frame.
    clearColor_ = clear;
    clearPending_ = true;
    covers_.clear();
}

void Renderer::endFrame() {
    resolveClear();
    flush();
}

void Renderer::addCover(const SDL_Rect& rect) {
    const SDL_Rect frame{0, 0, outputWidth_, outputHeight_};
    SDL_Rect part;
    if (SDL_IntersectRect(&rect, &frame, &part)) covers_.push_back(part);
    if (covers_.size() == kMaxCovers) resolveClear(); // past this many, clearing under them costs less
}

void Renderer::resolveClear() {
    if (!clearPending_) return;
    clearPending_ = false;
    uncoveredRects(covers_, outputWidth_, outputHeight_, uncovered_, clearRects_);
    if (clearRects_.empty()) return;
    SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(sdl_, clearColor_.r, clearColor_.g, clearColor_.b, clearColor_.a);
    if (clearRects_.size() == 1 && clearRects_[0].w == outputWidth_ && clearRects_[0].h == outputHeight_) {
        SDL_RenderClear(sdl_);
        ++drawCalls_;
        return;
    }
    for (size_t first = 0; first < clearRects_.size(); first += kMaxFillRun) {
        const int count = static_cast<int>(std::min(kMaxFillRun, clearRects_.size() - first));
        if (SDL_RenderFillRects(sdl_, clearRects_.data() + first, count) != 0)
            logOnce("Renderer::endFrame()", SDL_GetError());
        ++drawCalls_;
    }
}

// World y grows upwards and pixel y downwards: with an output height of 100 and a vertical scale
// of 2, world y 10 becomes pixel row 80.
Vec2 Renderer::toPixels(Vec2 world) const { return {world.x * scaleX_, outputHeight_ - world.y * scaleY_}; }

void Renderer::setBatchTexture(SDL_Texture* texture, int blend) {
    resolveClear();
    if (batchKind_ == BatchKind::Geometry && texture == batchTexture_ && blend == batchBlend_) return;
    flush();
    batchKind_ = BatchKind::Geometry;
    batchTexture_ = texture;
    batchBlend_ = blend;
    int w = 0, h = 0;
    if (texture) SDL_QueryTexture(texture, nullptr, nullptr, &w, &h);
    batchTexels_ = std::max(w, h);
}

void Renderer::appendQuad(const Vec2 corners[4], const Vec2 uvs[4], Color4B color) {
    for (int i = 0; i < 4; ++i) {
        if (!finite(corners[i])) return logOnce("Renderer::appendQuad()", "a corner is not a number; quad skipped");
    }
    beginDrawable();
    const size_t firstIndex = indices_.size();
    const int base = static_cast<int>(vertices_.size());
    const SDL_Color c = toSDL(color);
    for (int i = 0; i < 4; ++i) vertices_.push_back({{corners[i].x, corners[i].y}, c, {uvs[i].x, uvs[i].y}});
    // Cut along the top-left/bottom-right diagonal (corners run bottom-left, bottom-right, top-right, top-left),
    // the one along which SDL turns an upright pair back into a fill or a copy. A mirrored upright picture is
    // cut along the frame's other diagonal: SDL would make it a flipped copy, which builds temporary
    // surfaces on every call.
    const int quad[6] = {base, base + 1, base + 3, base + 1, base + 2, base + 3};
    const int mirrored[6] = {base, base + 1, base + 2, base, base + 2, base + 3};
    const bool cutFromTopLeft = (corners[1].x - corners[3].x) * (corners[1].y - corners[3].y) > 0;
    const int* cut = cutFromTopLeft && mirroredUpright(corners, uvs) ? mirrored : quad;
    indices_.insert(indices_.end(), cut, cut + 6);
    splitOversizedTriangles(firstIndex);
}

bool Renderer::snappedRect(Size size, const AffineTransform& world, SDL_Rect& out) const {
    if (!world.isAxisAligned()) return false;
    const Vec2 a = toPixels(world.apply({0, 0})), b = toPixels(world.apply({size.width, size.height}));
    if (!finite(a) || !finite(b)) return false;
    const float x0 = snapEdge(std::min(a.x, b.x)), x1 = snapEdge(std::max(a.x, b.x));
    const float y0 = snapEdge(std::min(a.y, b.y)), y1 = snapEdge(std::max(a.y, b.y));
    if (std::max({std::abs(x0), std::abs(x1), std::abs(y0), std::abs(y1)}) > kFar) return false;
    out = {static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0), static_cast<int>(y1 - y0)};
    return true;
}

SDL_Rect Renderer::clipRegion() const {
    if (clipStack_.empty()) return {0, 0, outputWidth_, outputHeight_};
    const Rect& r = clipStack_.back();
    return {static_cast<int>(r.origin.x), static_cast<int>(r.origin.y), static_cast<int>(r.size.width),
            static_cast<int>(r.size.height)};
}

void Renderer::fillRect(const SDL_Rect& rect, Color4B color) {
    if (rect.w <= 0 || rect.h <= 0) return;
    if (clearPending_ && color.a == 255 && clipStack_.empty()) addCover(rect);
    else resolveClear();
    if (batchKind_ != BatchKind::Fill || !(color == fillColor_)) {
        flush();
        batchKind_ = BatchKind::Fill;
        fillColor_ = color;
    }
    fillRects_.push_back(rect);
}

bool Renderer::copyUpright(Texture* texture, const Rect& texRect, const SDL_Rect& dst, Color4B color) {
    const float tw = static_cast<float>(texture->getPixelsWide()), th = static_cast<float>(texture->getPixelsHigh());
    const float x0 = std::clamp(texRect.getMinX(), 0.0f, tw), x1 = std::clamp(texRect.getMaxX(), 0.0f, tw);
    const float y0 = std::clamp(texRect.getMinY(), 0.0f, th), y1 = std::clamp(texRect.getMaxY(), 0.0f, th);
    const SDL_Rect src{static_cast<int>(std::lround(x0)), static_cast<int>(std::lround(y0)),
                       static_cast<int>(std::lround(x1 - x0)), static_cast<int>(std::lround(y1 - y0))};
    if (src.w <= 0 || src.h <= 0 || dst.w <= 0 || dst.h <= 0) return true;
    // A picture in fractions of texels stays triangles (a copy would lose the fraction).
    if (src.x != x0 || src.y != y0 || src.w != x1 - x0 || src.h != y1 - y0) return false;
    const SDL_Rect region = clipRegion();
    SDL_Rect visible;
    if (!SDL_IntersectRect(&dst, &region, &visible)) return true;
    const bool scaled = src.w != dst.w || src.h != dst.h;
    const SDL_Rect frame{0, 0, outputWidth_, outputHeight_};
    SDL_Rect inFrame;
    if (!SDL_IntersectRect(&dst, &frame, &inFrame)) return true;
    // SDL scales a copy that the frame edge cuts through a temporary surface of the whole destination's
    // size, allocated per call: such a copy is cut to the frame here, its source with it. A scaled copy
    // cut only by a clip rectangle stays triangles, which SDL cuts without rounding the scale.
    if (scaled && !SDL_RectEquals(&inFrame, &dst)) return copyScaledPart(texture, src, dst, inFrame, color);
    if (scaled && !SDL_RectEquals(&visible, &dst)) return false;
    return copy(texture, src, dst, color);
}

bool Renderer::copyScaledPart(Texture* texture, const SDL_Rect& src, const SDL_Rect& dst, const SDL_Rect& part,
                              Color4B color) {
    ScaledSpan columns[3], rows[3];
    const int columnCount = visibleSpans(src.x, src.w, dst.x, dst.w, part.x, part.x + part.w, columns);
    const int rowCount = visibleSpans(src.y, src.h, dst.y, dst.h, part.y, part.y + part.h, rows);
    for (int r = 0; r < rowCount; ++r)
        for (int c = 0; c < columnCount; ++c) {
            const SDL_Rect from{columns[c].src, rows[r].src, columns[c].srcLength, rows[r].srcLength};
            const SDL_Rect to{columns[c].dst, rows[r].dst, columns[c].dstLength, rows[r].dstLength};
            copy(texture, from, to, color);
        }
    return true;
}

bool Renderer::copy(Texture* texture, const SDL_Rect& src, const SDL_Rect& dst, Color4B color) {
    if (clearPending_ && texture->isOpaque() && !texture->isAdditive() && color.a == 255 && clipStack_.empty())
        addCover(dst);
    else
        resolveClear();
    flush();
    const bool tinted = color.r != 255 || color.g != 255 || color.b != 255, faded = color.a != 255;
    SDL_Texture* sdlTexture = copySource(texture, tinted || faded);
    if (tinted) SDL_SetTextureColorMod(sdlTexture, color.r, color.g, color.b);
    if (faded) SDL_SetTextureAlphaMod(sdlTexture, color.a);
    if (SDL_RenderCopy(sdl_, sdlTexture, &src, &dst) != 0) logOnce("Renderer::drawTexturedQuad()", SDL_GetError());
    if (tinted) SDL_SetTextureColorMod(sdlTexture, 255, 255, 255);
    if (faded) SDL_SetTextureAlphaMod(sdlTexture, 255);
    ++drawCalls_;
    return true;
}

SDL_Texture* Renderer::copySource(Texture* texture, bool modulated) {
    texture->noteCopy(modulated, frame_);
    if (modulated && !texture->getModulatedTwin() && texture->copiedBothWaysSince(frame_)) makeModulatedTwin(texture);
    SDL_Texture* twin = texture->getModulatedTwin();
    return modulated && twin ? twin : texture->getSDLTexture();
}

void Renderer::makeModulatedTwin(Texture* texture) {
    // Made while drawing the frame only: SDL keeps the frame's viewport and clip across a target switch.
    if (SDL_GetRenderTarget(sdl_)) return;
    SDL_Texture* original = texture->getSDLTexture();
    Uint32 format = 0;
    int w = 0, h = 0;
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    if (SDL_QueryTexture(original, &format, nullptr, &w, &h) != 0 || SDL_GetTextureBlendMode(original, &blend) != 0)
        return;
    SDL_Texture* twin = SDL_CreateTexture(sdl_, format, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!twin) return;
    SDL_SetTextureBlendMode(original, SDL_BLENDMODE_NONE); // a copy of the pixels, alpha included
    const bool copied = SDL_SetRenderTarget(sdl_, twin) == 0 && SDL_RenderCopy(sdl_, original, nullptr, nullptr) == 0;
    SDL_SetRenderTarget(sdl_, nullptr);
    SDL_SetTextureBlendMode(original, blend);
    SDL_SetTextureBlendMode(twin, blend);
    if (!copied) {
        logOnce("Renderer::makeModulatedTwin()", SDL_GetError());
        SDL_DestroyTexture(twin);
        return;
    }
    texture->setModulatedTwin(twin);
}

bool Renderer::clipToRegion(size_t firstIndex) {
    const SDL_Rect r = clipRegion();
    const float left = static_cast<float>(r.x), top = static_cast<float>(r.y);
    const float right = static_cast<float>(r.x + r.w), bottom = static_cast<float>(r.y + r.h);
    const size_t end = indices_.size();
    size_t kept = firstIndex;
    for (size_t i = firstIndex; i + 2 < end; i += 3) {
        const SDL_Vertex a = vertices_[indices_[i]], b = vertices_[indices_[i + 1]], c = vertices_[indices_[i + 2]];
        const bool far = std::max({std::abs(a.position.x), std::abs(a.position.y), std::abs(b.position.x),
                                   std::abs(b.position.y), std::abs(c.position.x), std::abs(c.position.y)}) > kFar;
        const auto inRegion = [&](const SDL_Vertex& v) {
            return v.position.x >= left && v.position.x <= right && v.position.y >= top && v.position.y <= bottom;
        };
        const bool small = batchTexels_ == 0 || texelArea(batchTexels_, a, b, c) < kMaxTexelArea;
        if ((!far && small) || (inRegion(a) && inRegion(b) && inRegion(c))) {
            for (int k = 0; k < 3; ++k) indices_[kept++] = indices_[i + k];
            continue;
        }
        ClipPolygon polygon;
        polygon.size = 3;
        polygon.vertices[0] = a, polygon.vertices[1] = b, polygon.vertices[2] = c;
        clipPolygon(polygon, 0, left, false);
        clipPolygon(polygon, 0, right, true);
        clipPolygon(polygon, 1, top, false);
        clipPolygon(polygon, 1, bottom, true);
        const int base = static_cast<int>(vertices_.size());
        for (int k = 0; k < polygon.size; ++k) vertices_.push_back(polygon.vertices[k]);
        // A fan over the convex piece; its triangles come after the untouched ones.
        for (int k = 1; k + 1 < polygon.size; ++k) {
            const int fan[3] = {base, base + k, base + k + 1};
            indices_.insert(indices_.end(), fan, fan + 3);
        }
    }
    indices_.erase(indices_.begin() + static_cast<std::ptrdiff_t>(kept),
                   indices_.begin() + static_cast<std::ptrdiff_t>(end));
    return indices_.size() > firstIndex;
}

void Renderer::splitOversizedTriangles(size_t firstIndex) {
    if (!clipToRegion(firstIndex) || batchTexels_ == 0) return;
    const size_t firstVertex = vertices_.size();
    for (size_t i = firstIndex; i + 2 < indices_.size();) {
        const int i0 = indices_[i], i1 = indices_[i + 1], i2 = indices_[i + 2];
        const SDL_Vertex a = vertices_[i0], b = vertices_[i1], c = vertices_[i2];
        if (texelArea(batchTexels_, a, b, c) < kMaxTexelArea) {
            i += 3;
            continue;
        }
        if (vertices_.size() - firstVertex >= kMaxSplitVertices) {
            // Cut to the frame, a triangle needs a few dozen pieces; this many means a picture too big to draw.
            logOnce("Renderer::splitOversizedTriangles()", "a drawable needs too many pieces; drawable skipped");
            indices_.resize(static_cast<size_t>(drawableStarts_.back()));
            return;
        }
        // The corner triangle stays in place (and is checked again); the other three go to the end.
        const int ab = static_cast<int>(vertices_.size()), bc = ab + 1, ca = ab + 2;
        vertices_.push_back(midpoint(a, b));
        vertices_.push_back(midpoint(b, c));
        vertices_.push_back(midpoint(c, a));
        indices_[i + 1] = ab;
        indices_[i + 2] = ca;
        const int pieces[9] = {ab, i1, bc, ca, bc, i2, ab, bc, ca};
        indices_.insert(indices_.end(), pieces, pieces + 9);
    }
}

Color4B Renderer::tintedSolid(const Texture* texture, Color4B color) {
    const Color4B c = texture->getSolidColor();
    return {static_cast<uint8_t>(c.r * color.r / 255), static_cast<uint8_t>(c.g * color.g / 255),
            static_cast<uint8_t>(c.b * color.b / 255), color.a};
}

void Renderer::drawTexturedQuad(Texture* texture, const Rect& texRect, Size size, const AffineTransform& world,
                                Color4B color, bool flipX, bool flipY) {
    if (!texture || color.a == 0) return;
    SDL_Rect pixels;
    const bool upright = !flipX && !flipY && world.a > 0 && world.d > 0 && world.b == 0 && world.c == 0;
    const bool solid = texture->isSolid() && !texture->isAdditive();
    if (snappedRect(size, world, pixels)) {
        // A picture of one colour is that colour filled, blended when faded: the same pixels, far cheaper.
        if (solid) return fillRect(pixels, tintedSolid(texture, color));
        if (upright && copyUpright(texture, texRect, pixels, color)) return;
    }
    if (solid && color.a == 255) {
        // Turned and opaque: untextured triangles with blending off draw the same pixels as the picture.
        setBatchTexture(nullptr, kBlendNone);
        Vec2 corners[4];
        quadCorners(size, world, corners);
        const Vec2 uvs[4] = {};
        return appendQuad(corners, uvs, tintedSolid(texture, color));
    }
    setBatchTexture(texture->getSDLTexture(), kBlendAlpha);
    const float tw = static_cast<float>(texture->getPixelsWide());
    const float th = static_cast<float>(texture->getPixelsHigh());
    // A rectangle that reaches past the picture stretches its edge, as a clamped texture would.
    const float x0 = std::clamp(texRect.getMinX(), 0.0f, tw), x1 = std::clamp(texRect.getMaxX(), 0.0f, tw);
    const float y0 = std::clamp(texRect.getMinY(), 0.0f, th), y1 = std::clamp(texRect.getMaxY(), 0.0f, th);
    float u0 = x0 / tw, u1 = x1 / tw;
    float vTop = y0 / th, vBottom = y1 / th;
    if (flipX) std::swap(u0, u1);
    if (flipY) std::swap(vTop, vBottom);
    // Local corners: bottom-left, bottom-right, top-right, top-left (image rows run top-down).
    Vec2 uvs[4] = {{u0, vBottom}, {u1, vBottom}, {u1, vTop}, {u0, vTop}};
    Vec2 corners[4];
    quadCorners(size, world, corners);
    const bool scaled = std::abs(corners[1].x - corners[0].x) != std::abs(x1 - x0) ||
                        std::abs(corners[3].y - corners[0].y) != std::abs(y1 - y0);
    if (scaled && !cutUprightToFrame(corners, uvs)) return;
    appendQuad(corners, uvs, color);
}

void Renderer::quadCorners(Size size, const AffineTransform& world, Vec2 corners[4]) const {
    corners[0] = toPixels(world.apply({0, 0}));
    corners[1] = toPixels(world.apply({size.width, 0}));
    corners[2] = toPixels(world.apply({size.width, size.height}));
    corners[3] = toPixels(world.apply({0, size.height}));
    if (world.isAxisAligned()) {
        for (int i = 0; i < 4; ++i) corners[i] = {snapEdge(corners[i].x), snapEdge(corners[i].y)};
    }
}

bool Renderer::cutUprightToFrame(Vec2 corners[4], Vec2 uvs[4]) const {
    // SDL turns an upright, unmirrored textured pair back into a copy; a scaled copy that the frame edge cuts
    // takes its per-call temporary surface. Cut to the frame, picture coordinates with it, it stays inside.
    if (corners[1].y != corners[0].y || corners[3].x != corners[0].x || mirroredUpright(corners, uvs)) return true;
    const float xa = corners[0].x, xb = corners[1].x, ya = corners[0].y, yb = corners[3].y;
    const float w = static_cast<float>(outputWidth_), h = static_cast<float>(outputHeight_);
    if (std::min(xa, xb) >= 0 && std::max(xa, xb) <= w && std::min(ya, yb) >= 0 && std::max(ya, yb) <= h) return true;
    if (std::max(xa, xb) <= 0 || std::min(xa, xb) >= w || std::max(ya, yb) <= 0 || std::min(ya, yb) >= h) return false;
    const float ua = uvs[0].x, ub = uvs[1].x, va = uvs[0].y, vb = uvs[3].y;
    for (int i = 0; i < 4; ++i) {
        const float x = std::clamp(corners[i].x, 0.0f, w), y = std::clamp(corners[i].y, 0.0f, h);
        corners[i] = {x, y};
        uvs[i] = {ua + (ub - ua) * (x - xa) / (xb - xa), va + (vb - va) * (y - ya) / (yb - ya)};
    }
    return true;
}

void Renderer::drawSolidQuad(Size size, const AffineTransform& world, Color4B color) {
    if (color.a == 0) return;
    SDL_Rect pixels;
    if (color.a == 255 && snappedRect(size, world, pixels)) return fillRect(pixels, color);
    // Opaque with blending off: the same pixels, and SDL blends untextured triangles through the heap.
    setBatchTexture(nullptr, color.a == 255 ? kBlendNone : kBlendAlpha);
    Vec2 corners[4];
    quadCorners(size, world, corners);
    const Vec2 uvs[4] = {};
    appendQuad(corners, uvs, color);
}

void Renderer::drawTriangles(Texture* texture, const RenderVertex* vertices, int vertexCount, const int* indices,
                             int indexCount) {
    if (vertexCount <= 0 || indexCount <= 0) return;
    for (int i = 0; i < vertexCount; ++i) {
        if (!finite(vertices[i].position))
            return logOnce("Renderer::drawTriangles()", "a vertex is not a number; drawable skipped");
        // SDL refuses a whole batch over one coordinate outside the picture.
        if (texture && !insideUnitSquare(vertices[i].uv))
            return logOnce("Renderer::drawTriangles()", "texture coordinates outside [0, 1]; drawable skipped");
    }
    bool opaque = !texture;
    for (int i = 0; i < vertexCount && opaque; ++i) opaque = vertices[i].color.a == 255;
    setBatchTexture(texture ? texture->getSDLTexture() : nullptr, opaque ? kBlendNone : kBlendAlpha);
    beginDrawable();
    const size_t firstIndex = indices_.size();
    const int base = static_cast<int>(vertices_.size());
    for (int i = 0; i < vertexCount; ++i) {
        const Vec2 p = toPixels(vertices[i].position);
        vertices_.push_back({{p.x, p.y}, toSDL(vertices[i].color), {vertices[i].uv.x, vertices[i].uv.y}});
    }
    for (int i = 0; i < indexCount; ++i) {
        if (indices[i] < 0 || indices[i] >= vertexCount) continue; // a bad index must not reach SDL
        indices_.push_back(base + indices[i]);
    }
    while ((indices_.size() - firstIndex) % 3 != 0) indices_.pop_back();
    splitOversizedTriangles(firstIndex);
}

// Passes the whole vertex array even for part of the batch, because the indices are positions in
// that array.
bool Renderer::drawBatchRange(size_t firstIndex, size_t indexCount) {
    ++drawCalls_;
    return SDL_RenderGeometry(sdl_, batchTexture_, vertices_.data(), static_cast<int>(vertices_.size()),
                              indices_.data() + firstIndex, static_cast<int>(indexCount)) == 0;
}

// Remembers the full text of each line, so an error repeated every frame is logged once, while the
// same error from another place still gets its own line.
void Renderer::logOnce(const char* where, const char* error) {
    std::string line = std::string(where) + " - " + error;
    if (std::find(loggedErrors_.begin(), loggedErrors_.end(), line) != loggedErrors_.end()) return;
    if (loggedErrors_.size() == kMaxLoggedErrors) return; // a flood of distinct errors stops here
    log("%s", line.c_str());
    loggedErrors_.push_back(std::move(line));
}

void Renderer::flush() {
    if (!fillRects_.empty()) {
        // One colour per run: opaque ones with blending off, faded ones blended.
        SDL_SetRenderDrawBlendMode(sdl_, fillColor_.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(sdl_, fillColor_.r, fillColor_.g, fillColor_.b, fillColor_.a);
        // SDL copies a call's rectangles onto the stack up to kMaxFillRun and into the heap past it.
        for (size_t first = 0; first < fillRects_.size(); first += kMaxFillRun) {
            const int count = static_cast<int>(std::min(kMaxFillRun, fillRects_.size() - first));
            if (SDL_RenderFillRects(sdl_, fillRects_.data() + first, count) != 0)
                logOnce("Renderer::flush()", SDL_GetError());
            ++drawCalls_;
        }
        fillRects_.clear();
    }
    if (!indices_.empty()) {
        if (!batchTexture_)
            SDL_SetRenderDrawBlendMode(sdl_, batchBlend_ == kBlendNone ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        if (!drawBatchRange(0, indices_.size())) {
            logOnce("Renderer::flush()", SDL_GetError());
            // Drawn again one drawable at a time: only the one SDL refuses stays missing.
            drawableStarts_.push_back(static_cast<int>(indices_.size()));
            for (size_t d = 0; d + 1 < drawableStarts_.size(); ++d) {
                const size_t first = drawableStarts_[d], count = drawableStarts_[d + 1] - first;
                if (count > 0 && !drawBatchRange(first, count)) logOnce("Renderer::flush()", SDL_GetError());
            }
        }
    }
    vertices_.clear();
    indices_.clear();
    drawableStarts_.clear();
}

// Brings SDL's clip in line with the top of the stack; an empty stack turns clipping off.
void Renderer::applyClip() {
    if (clipStack_.empty()) {
        SDL_RenderSetClipRect(sdl_, nullptr);
        return;
    }
    const Rect& r = clipStack_.back();
    SDL_Rect rect{static_cast<int>(r.origin.x), static_cast<int>(r.origin.y), static_cast<int>(r.size.width),
                  static_cast<int>(r.size.height)};
    SDL_RenderSetClipRect(sdl_, &rect);
}

void Renderer::pushClipRect(const Rect& worldRect) {
    resolveClear();
    flush();
    Vec2 a = toPixels({worldRect.getMinX(), worldRect.getMaxY()});
    Vec2 b = toPixels({worldRect.getMaxX(), worldRect.getMinY()});
    float x0 = std::round(a.x), y0 = std::round(a.y), x1 = std::round(b.x), y1 = std::round(b.y);
    if (!clipStack_.empty()) {
        const Rect& outer = clipStack_.back();
        x0 = std::max(x0, outer.getMinX());
        y0 = std::max(y0, outer.getMinY());
        x1 = std::min(x1, outer.getMaxX());
        y1 = std::min(y1, outer.getMaxY());
    }
    clipStack_.push_back({x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)});
    applyClip();
}

// The flush comes first so that queued drawables are still cut by the clip they were drawn under.
// On an empty stack clipping just stays off.
void Renderer::popClipRect() {
    flush();
    if (!clipStack_.empty()) clipStack_.pop_back();
    applyClip();
}

void Renderer::pushTarget(Texture* target, Color4B clear, bool clearFirst) {
    resolveClear();
    flush();
    SDL_Texture* previous = SDL_GetRenderTarget(sdl_);
    targets_.push_back({previous, clipStack_, outputWidth_, outputHeight_, scaleX_, scaleY_});
    clipStack_.clear();
    SDL_SetRenderTarget(sdl_, target ? target->getSDLTexture() : nullptr);
    SDL_RenderSetClipRect(sdl_, nullptr);
    if (clearFirst) {
        SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(sdl_, clear.r, clear.g, clear.b, clear.a);
        SDL_RenderClear(sdl_);
    }
}

void Renderer::popTarget() {
    // What is queued belongs to the target being left, so it is drawn before the switch. An extra
    // pop does no more than this.
    flush();
    if (targets_.empty()) return;
    TargetState state = std::move(targets_.back());
    targets_.pop_back();
    SDL_SetRenderTarget(sdl_, state.texture);
    clipStack_ = std::move(state.clipStack);
    outputWidth_ = state.outputWidth;
    outputHeight_ = state.outputHeight;
    scaleX_ = state.scaleX;
    scaleY_ = state.scaleY;
    applyClip();
}

void Renderer::eraseTriangles(const RenderVertex* vertices, int vertexCount, const int* indices, int indexCount) {
    resolveClear();
    flush();
    drawTriangles(nullptr, vertices, vertexCount, indices, indexCount);
    for (SDL_Vertex& v : vertices_) v.color = {0, 0, 0, 0};
    // Blending off: the transparent colour replaces what is there.
    SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
    // One triangle per call: SDL turns a two-triangle rectangle into a rectangle fill, which does not write
    // the transparent colour, so the hole would not open.
    for (size_t i = 0; i + 2 < indices_.size(); i += 3)
        SDL_RenderGeometry(sdl_, nullptr, vertices_.data(), static_cast<int>(vertices_.size()), indices_.data() + i, 3);
    ++drawCalls_;
    vertices_.clear();
    indices_.clear();
    drawableStarts_.clear();
}

} // namespace eng
