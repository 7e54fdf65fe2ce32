#include "render/Renderer.h"

#include <algorithm>
#include <cmath>

#include "base/Log.h"
#include "render/Texture.h"

namespace eng {
namespace {

constexpr int kBlendAlpha = 0;
constexpr size_t kMaxLoggedErrors = 64;

// SDL's software triangle blitter multiplies a vertex's texel coordinate by the triangle's doubled area in
// half pixels in a 32-bit integer: past 2^31 the product wraps and the blitter reads outside the picture
// (a 576-pixel picture stretched over 740 x 1316 pixels crashed it). Bigger textured triangles are cut in
// four until the product stays a factor of two below the limit.
constexpr double kMaxTexelArea = 1u << 30;

SDL_Color toSDL(Color4B c) { return {c.r, c.g, c.b, c.a}; }

double texelArea(int texels, const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c) {
    const double cross = (b.position.x - a.position.x) * (c.position.y - a.position.y) -
                         (b.position.y - a.position.y) * (c.position.x - a.position.x);
    return 4.0 * texels * std::abs(cross);
}

SDL_Vertex midpoint(const SDL_Vertex& a, const SDL_Vertex& b) {
    auto mix = [](Uint8 x, Uint8 y) { return static_cast<Uint8>((x + y + 1) / 2); };
    return {{(a.position.x + b.position.x) / 2, (a.position.y + b.position.y) / 2},
            {mix(a.color.r, b.color.r), mix(a.color.g, b.color.g), mix(a.color.b, b.color.b), mix(a.color.a, b.color.a)},
            {(a.tex_coord.x + b.tex_coord.x) / 2, (a.tex_coord.y + b.tex_coord.y) / 2}};
}

bool insideUnitSquare(Vec2 uv) { return uv.x >= 0 && uv.x <= 1 && uv.y >= 0 && uv.y <= 1; }

bool finite(Vec2 p) { return std::isfinite(p.x) && std::isfinite(p.y); }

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
    if (sdl_) SDL_GetRendererOutputSize(sdl_, &outputWidth_, &outputHeight_);
}

Renderer::~Renderer() = default;

void Renderer::setViewport(int outputWidth, int outputHeight, float scaleX, float scaleY) {
    flush();
    outputWidth_ = outputWidth;
    outputHeight_ = outputHeight;
    scaleX_ = scaleX;
    scaleY_ = scaleY;
}

void Renderer::beginFrame(Color4B clear) {
    drawCalls_ = 0;
    clipStack_.clear();
    SDL_RenderSetClipRect(sdl_, nullptr);
    SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(sdl_, clear.r, clear.g, clear.b, clear.a);
    SDL_RenderClear(sdl_);
}

void Renderer::endFrame() { flush(); }

Vec2 Renderer::toPixels(Vec2 world) const { return {world.x * scaleX_, outputHeight_ - world.y * scaleY_}; }

void Renderer::setBatchTexture(SDL_Texture* texture, int blend) {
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
    // Cut along the top-left/bottom-right diagonal (corners run bottom-left, bottom-right, top-right, top-left).
    const int quad[6] = {base, base + 1, base + 3, base + 1, base + 2, base + 3};
    indices_.insert(indices_.end(), quad, quad + 6);
    splitOversizedTriangles(firstIndex);
}

bool Renderer::snappedRect(Size size, const AffineTransform& world, SDL_Rect& out) const {
    if (!world.isAxisAligned()) return false;
    const Vec2 a = toPixels(world.apply({0, 0})), b = toPixels(world.apply({size.width, size.height}));
    if (!finite(a) || !finite(b)) return false;
    const float x0 = snapEdge(std::min(a.x, b.x)), x1 = snapEdge(std::max(a.x, b.x));
    const float y0 = snapEdge(std::min(a.y, b.y)), y1 = snapEdge(std::max(a.y, b.y));
    constexpr float kFar = 1 << 24; // beyond any frame; keeps the int conversion defined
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
    // A picture in fractions of texels, or scaled and cut by the frame or clip edge, would take SDL's
    // per-copy temporary surface (or lose precision): those stay triangles.
    if (src.x != x0 || src.y != y0 || src.w != x1 - x0 || src.h != y1 - y0) return false;
    const SDL_Rect region = clipRegion();
    SDL_Rect visible;
    if (!SDL_IntersectRect(&dst, &region, &visible)) return true;
    const bool scaled = src.w != dst.w || src.h != dst.h;
    if (scaled && !SDL_RectEquals(&visible, &dst)) return false;
    flush();
    SDL_Texture* sdlTexture = texture->getSDLTexture();
    const bool tinted = color.r != 255 || color.g != 255 || color.b != 255, faded = color.a != 255;
    if (tinted) SDL_SetTextureColorMod(sdlTexture, color.r, color.g, color.b);
    if (faded) SDL_SetTextureAlphaMod(sdlTexture, color.a);
    if (SDL_RenderCopy(sdl_, sdlTexture, &src, &dst) != 0) logOnce("Renderer::drawTexturedQuad()", SDL_GetError());
    if (tinted) SDL_SetTextureColorMod(sdlTexture, 255, 255, 255);
    if (faded) SDL_SetTextureAlphaMod(sdlTexture, 255);
    ++drawCalls_;
    return true;
}

void Renderer::splitOversizedTriangles(size_t firstIndex) {
    if (batchTexels_ == 0) return;
    for (size_t i = firstIndex; i + 2 < indices_.size();) {
        const int i0 = indices_[i], i1 = indices_[i + 1], i2 = indices_[i + 2];
        const SDL_Vertex a = vertices_[i0], b = vertices_[i1], c = vertices_[i2];
        if (texelArea(batchTexels_, a, b, c) < kMaxTexelArea) {
            i += 3;
            continue;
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

void Renderer::drawTexturedQuad(Texture* texture, const Rect& texRect, Size size, const AffineTransform& world,
                                Color4B color, bool flipX, bool flipY) {
    if (!texture || color.a == 0) return;
    SDL_Rect pixels;
    const bool upright = !flipX && !flipY && world.a > 0 && world.d > 0 && world.b == 0 && world.c == 0;
    if (snappedRect(size, world, pixels)) {
        if (texture->isSolid() && !texture->isAdditive() && color.a == 255) {
            const Color4B c = texture->getSolidColor();
            return fillRect(pixels, {static_cast<uint8_t>(c.r * color.r / 255), static_cast<uint8_t>(c.g * color.g / 255),
                                     static_cast<uint8_t>(c.b * color.b / 255), 255});
        }
        if (upright && copyUpright(texture, texRect, pixels, color)) return;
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
    Vec2 corners[4] = {toPixels(world.apply({0, 0})), toPixels(world.apply({size.width, 0})),
                       toPixels(world.apply({size.width, size.height})), toPixels(world.apply({0, size.height}))};
    if (world.isAxisAligned()) {
        for (Vec2& p : corners) p = {snapEdge(p.x), snapEdge(p.y)};
    }
    appendQuad(corners, uvs, color);
}

void Renderer::drawSolidQuad(Size size, const AffineTransform& world, Color4B color) {
    if (color.a == 0) return;
    SDL_Rect pixels;
    if (color.a == 255 && snappedRect(size, world, pixels)) return fillRect(pixels, color);
    setBatchTexture(nullptr, kBlendAlpha);
    Vec2 corners[4] = {toPixels(world.apply({0, 0})), toPixels(world.apply({size.width, 0})),
                       toPixels(world.apply({size.width, size.height})), toPixels(world.apply({0, size.height}))};
    if (world.isAxisAligned()) {
        for (Vec2& p : corners) p = {snapEdge(p.x), snapEdge(p.y)};
    }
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
    setBatchTexture(texture ? texture->getSDLTexture() : nullptr, kBlendAlpha);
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

bool Renderer::drawBatchRange(size_t firstIndex, size_t indexCount) {
    ++drawCalls_;
    return SDL_RenderGeometry(sdl_, batchTexture_, vertices_.data(), static_cast<int>(vertices_.size()),
                              indices_.data() + firstIndex, static_cast<int>(indexCount)) == 0;
}

void Renderer::logOnce(const char* where, const char* error) {
    std::string line = std::string(where) + " - " + error;
    if (std::find(loggedErrors_.begin(), loggedErrors_.end(), line) != loggedErrors_.end()) return;
    if (loggedErrors_.size() == kMaxLoggedErrors) return; // a flood of distinct errors stops here
    log("%s", line.c_str());
    loggedErrors_.push_back(std::move(line));
}

void Renderer::flush() {
    if (!fillRects_.empty()) {
        // Opaque: blending off, one call for the whole run of this colour.
        SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(sdl_, fillColor_.r, fillColor_.g, fillColor_.b, fillColor_.a);
        if (SDL_RenderFillRects(sdl_, fillRects_.data(), static_cast<int>(fillRects_.size())) != 0)
            logOnce("Renderer::flush()", SDL_GetError());
        ++drawCalls_;
        fillRects_.clear();
    }
    if (!indices_.empty()) {
        if (!batchTexture_) SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);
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

void Renderer::popClipRect() {
    flush();
    if (!clipStack_.empty()) clipStack_.pop_back();
    applyClip();
}

void Renderer::pushTarget(Texture* target, Color4B clear, bool clearFirst) {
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
