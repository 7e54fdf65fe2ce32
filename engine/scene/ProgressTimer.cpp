/*
 * Draws a chosen share of a sprite as a triangle list and animates that share over time. The
 * setters leave the geometry alone; draw() rebuilds it from the stored state on each call. A bar
 * or radial builder fills the shared vertex and index arrays through addVertex() in node space and
 * returns the index count, zero meaning nothing to show. Only then does draw() move the vertices
 * to world space, colour them and submit them. The actions work from outside, by writing the
 * percentage as they run.
 */
#include "scene/ProgressTimer.h"

#include <algorithm>
#include <cmath>

#include "base/Assert.h"

namespace eng {
namespace {

constexpr float kTwoPi = 6.28318530717958f;

/// Clockwise angle from straight up of the direction from `centre` to `p`, in [0, 2pi).
float clockwiseAngle(Vec2 centre, Vec2 p, float mirror) {
    // The x difference comes first, so zero points up and angles grow to the right; a mirror of -1
    // makes them grow to the left. From centre (0.5, 0.5) with mirror 1, corner (1, 1) gives pi/4,
    // and corner (0, 1) gives -pi/4, which wraps to 7pi/4.
    float a = std::atan2(mirror * (p.x - centre.x), p.y - centre.y);
    return a < 0 ? a + kTwoPi : a;
}

/// Where the ray from `from` along `dir` leaves the unit square.
Vec2 exitPoint(Vec2 from, Vec2 dir) {
    // Each axis the ray moves along limits t at the side it heads for, and the smallest limit is
    // the exit. Components within 1e-6 of zero are skipped to avoid dividing by almost nothing.
    float t = 1e9f;
    if (dir.x > 1e-6f) t = std::min(t, (1 - from.x) / dir.x);
    if (dir.x < -1e-6f) t = std::min(t, -from.x / dir.x);
    if (dir.y > 1e-6f) t = std::min(t, (1 - from.y) / dir.y);
    if (dir.y < -1e-6f) t = std::min(t, -from.y / dir.y);
    return {std::clamp(from.x + dir.x * t, 0.0f, 1.0f), std::clamp(from.y + dir.y * t, 0.0f, 1.0f)};
}

} // namespace

ProgressTimer* ProgressTimer::create(Sprite* sprite) {
    auto* timer = new ProgressTimer();
    if (!timer->initWithSprite(sprite)) {
        timer->release();
        return nullptr;
    }
    timer->autorelease();
    return timer;
}

bool ProgressTimer::initWithSprite(Sprite* sprite) {
    setAnchorPoint({0.5f, 0.5f});
    setSprite(sprite);
    return true;
}

void ProgressTimer::setSprite(Sprite* sprite) {
    // The size is taken from the sprite once, here; if the sprite is resized later, setSprite()
    // must run again for the timer to follow.
    sprite_ = sprite;
    setContentSize(sprite ? sprite->getContentSize() : Size{});
}

void ProgressTimer::setPercentage(float percentage) { percentage_ = std::clamp(percentage, 0.0f, 100.0f); }

void ProgressTimer::setMidpoint(Vec2 m) { midpoint_ = {std::clamp(m.x, 0.0f, 1.0f), std::clamp(m.y, 0.0f, 1.0f)}; }

void ProgressTimer::setBarChangeRate(Vec2 r) {
    barChangeRate_ = {std::clamp(r.x, 0.0f, 1.0f), std::clamp(r.y, 0.0f, 1.0f)};
}

void ProgressTimer::addVertex(int slot, Vec2 f) {
    // Fractions run bottom-up; texture rows run top-down. A rectangle reaching past the picture stretches
    // it over the sprite's size, as the sprite itself draws it, so the coordinates stay inside [0, 1].
    const Texture* texture = sprite_->getTexture();
    const Rect& rect = sprite_->getTextureRect();
    const float scale = texture->getContentScale();
    const float tw = static_cast<float>(texture->getPixelsWide()), th = static_cast<float>(texture->getPixelsHigh());
    // Design units times the content scale give pixels, and dividing by the texture's size gives
    // the 0..1 range. For a texture 100 pixels wide at scale 2, a rectangle from x 10 to 30 gives
    // u0 = 0.2 and u1 = 0.6.
    const float u0 = std::clamp(rect.getMinX() * scale, 0.0f, tw) / tw, u1 = std::clamp(rect.getMaxX() * scale, 0.0f, tw) / tw;
    const float v0 = std::clamp(rect.getMinY() * scale, 0.0f, th) / th, v1 = std::clamp(rect.getMaxY() * scale, 0.0f, th) / th;
    vertices_[slot] = {{f.x * contentSize_.width, f.y * contentSize_.height}, {u0 + f.x * (u1 - u0), v1 + f.y * (v0 - v1)}, {}};
}

int ProgressTimer::buildBar() {
    // A rate of 1 makes an axis as long as alpha, a rate of 0 keeps it full. At 25% with rates (1,
    // 0), half is (0.125, 0.5): a quarter of the width at full height.
    const float alpha = percentage_ / 100;
    // The revealed extent per axis, centred on the midpoint and pushed back inside the sprite.
    const Vec2 half{((1 - barChangeRate_.x) + alpha * barChangeRate_.x) * 0.5f,
                    ((1 - barChangeRate_.y) + alpha * barChangeRate_.y) * 0.5f};
    Vec2 lo = midpoint_ - half, hi = midpoint_ + half;
    // Shifts an interval that sticks out on one side back in without changing its length. Midpoint
    // 0 with half 0.125 gives -0.125..0.125, which becomes 0..0.25, so a midpoint on an edge makes
    // the bar grow from that edge.
    auto fit = [](float& a, float& b) {
        if (a < 0) { b -= a; a = 0; }
        if (b > 1) { a -= b - 1; b = 1; }
    };
    fit(lo.x, hi.x);
    fit(lo.y, hi.y);
    if (hi.x <= lo.x || hi.y <= lo.y) return 0;
    addVertex(0, lo);
    addVertex(1, {hi.x, lo.y});
    addVertex(2, hi);
    addVertex(3, {lo.x, hi.y});
    const int quad[6] = {0, 1, 2, 0, 2, 3};
    std::copy(quad, quad + 6, indices_.begin());
    return 6;
}

int ProgressTimer::buildRadial() {
    const float alpha = percentage_ / 100;
    if (alpha <= 0) return 0;
    const float mirror = reverse_ ? -1.0f : 1.0f;
    const float end = alpha * kTwoPi;
    int count = 0;
    addVertex(count++, midpoint_);
    addVertex(count++, {midpoint_.x, 1});
    // Corners in sweep order; each one passed before the end angle bends the fan.
    Vec2 corners[4] = {{1, 1}, {1, 0}, {0, 0}, {0, 1}};
    // The fan joins neighbouring vertices, so the corners must come in order of rising angle;
    // mirrored, that order starts at the top left.
    if (reverse_) std::swap(corners[0], corners[3]), std::swap(corners[1], corners[2]);
    for (Vec2 c : corners) {
        const float a = clockwiseAngle(midpoint_, c, mirror);
        // An angle of 0 is a corner straight above the midpoint, or the midpoint itself, where the
        // start vertex already covers it. At 25% from the centre, end is pi/2: only (1, 1) at pi/4
        // is added, and the sweep ends at (1, 0.5).
        if (a > 0 && a < end) addVertex(count++, c);
    }
    const Vec2 dir{mirror * std::sin(end), std::cos(end)};
    addVertex(count++, exitPoint(midpoint_, dir));
    // Turns the fan into separate triangles around vertex 0, count - 2 of them. A full sweep from
    // the centre has 7 vertices and so 15 indices.
    int n = 0;
    for (int i = 1; i + 1 < count; ++i) {
        indices_[n++] = 0;
        indices_[n++] = i;
        indices_[n++] = i + 1;
    }
    return n;
}

void ProgressTimer::draw(Renderer& renderer, const DrawState& state) {
    if (!sprite_ || !sprite_->getTexture()) return;
    const int indexCount = type_ == Type::Bar ? buildBar() : buildRadial();
    if (indexCount == 0) return;
    const Color4B tint = state.tint(sprite_->getColor(), sprite_->getOpacity());
    const Color4B own = state.tint(color_, opacity_);
    const Color4B color{static_cast<uint8_t>(tint.r * own.r / 255), static_cast<uint8_t>(tint.g * own.g / 255),
                        static_cast<uint8_t>(tint.b * own.b / 255), static_cast<uint8_t>(tint.a * own.a / 255)};
    int vertexCount = 0;
    // The builders report only indices, so the number of vertices in use comes from the highest
    // index.
    for (int i = 0; i < indexCount; ++i) vertexCount = std::max(vertexCount, indices_[i] + 1);
    for (int i = 0; i < vertexCount; ++i) {
        // Overwriting in place works because the builder has just refilled these slots in node
        // space; without that, the transform would be applied twice.
        vertices_[i].position = state.world.apply(vertices_[i].position);
        vertices_[i].color = color;
    }
    renderer.drawTriangles(sprite_->getTexture(), vertices_.data(), vertexCount, indices_.data(), indexCount);
}

ProgressTo* ProgressTo::create(float duration, float to) {
    auto* action = new ProgressTo();
    action->initWithDuration(duration);
    action->to_ = to;
    action->autorelease();
    return action;
}

void ProgressTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    auto* timer = dynamic_cast<ProgressTimer*>(target);
    ENG_ASSERT(timer, "ProgressTo::startWithTarget() - the target must be a ProgressTimer");
    // Read at the start and not in create(), so the move continues from whatever the timer shows
    // when the action begins.
    from_ = timer ? timer->getPercentage() : 0;
}

void ProgressTo::update(float t) {
    // Going from 20 to 80, t = 0.5 sets 50. setPercentage() clamps values outside 0..100.
    if (auto* timer = dynamic_cast<ProgressTimer*>(target_)) timer->setPercentage(from_ + (to_ - from_) * t);
}

ProgressFromTo* ProgressFromTo::create(float duration, float from, float to) {
    auto* action = new ProgressFromTo();
    action->initWithDuration(duration);
    action->start_ = from;
    action->to_ = to;
    action->autorelease();
    return action;
}

void ProgressFromTo::startWithTarget(Node* target) {
    ProgressTo::startWithTarget(target);
    // Must follow the base call, which has just put the timer's current percentage into from_.
    from_ = start_;
}

} // namespace eng
