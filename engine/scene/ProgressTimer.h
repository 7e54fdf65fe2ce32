#pragma once
// Reveals part of a sprite: a bar growing from a midpoint, or a radial sweep clockwise from 12 o'clock.
#include <array>

#include "actions/Action.h"
#include "render/Renderer.h"
#include "scene/Sprite.h"

namespace eng {

class ProgressTimer : public Node {
public:
    enum class Type { Radial, Bar };

    /// A timer over `sprite` (retained; drawn by the timer, not added as a child). Radial at 0%.
    static ProgressTimer* create(Sprite* sprite);
    bool initWithSprite(Sprite* sprite);

    Sprite* getSprite() const { return sprite_.get(); }
    void setSprite(Sprite* sprite);
    void setType(Type type) { type_ = type; }
    Type getType() const { return type_; }
    /// 0..100 (clamped).
    void setPercentage(float percentage);
    float getPercentage() const { return percentage_; }
    /// In sprite fractions: where the bar grows from, or the centre of the sweep.
    void setMidpoint(Vec2 midpoint);
    Vec2 getMidpoint() const { return midpoint_; }
    /// Bar only: how much each axis follows the percentage (1 = grows with it, 0 = always full).
    void setBarChangeRate(Vec2 rate);
    Vec2 getBarChangeRate() const { return barChangeRate_; }
    /// Radial only: sweep counter-clockwise.
    void setReverseDirection(bool reverse) { reverse_ = reverse; }
    bool isReverseDirection() const { return reverse_; }

    void draw(Renderer& renderer, const DrawState& state) override;

private:
    int buildBar();
    int buildRadial();
    void addVertex(int slot, Vec2 fraction);

    RefPtr<Sprite> sprite_;
    Type type_ = Type::Radial;
    float percentage_ = 0;
    Vec2 midpoint_{0.5f, 0.5f};
    Vec2 barChangeRate_{1, 1};
    bool reverse_ = false;
    // A sweep needs at most centre, start, four corners and end.
    std::array<RenderVertex, 8> vertices_{};
    std::array<int, 18> indices_{};
};

/// Moves a ProgressTimer's percentage from its current value to `to`.
class ProgressTo : public ActionInterval {
public:
    static ProgressTo* create(float duration, float to);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    float from_ = 0;
    float to_ = 0;
};

/// Moves a ProgressTimer's percentage from `from` to `to`.
class ProgressFromTo : public ProgressTo {
public:
    static ProgressFromTo* create(float duration, float from, float to);
    void startWithTarget(Node* target) override;

private:
    float start_ = 0;
};

} // namespace eng
