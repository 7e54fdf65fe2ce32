#pragma once
// UpDown: a scrolling board whose speed swings from slow to fast and back for the whole game; DISCO keeps
// recolouring the black tiles.
#include "game/GameLayer.h"

class GameUpDown : public GameLayer {
public:
    /// Sub-mode 0 NORMAL, 1 DISCO.
    explicit GameUpDown(int subMode);

    void reload() override;
    void start() override;
    using GameLayer::end;
    /// Whatever ended the run, the result shows the mode's own picture.
    void end(const eng::Color3B& colour) override;
    void touch(eng::Sprite* tile) override;
    /// The board never steps: it scrolls.
    void push() override;
    void done() override;

    /// The per-frame step: scrolls, swings the speed, recycles and misses rows, fills the top, blinks in DISCO.
    /// Speeds are per frame at 60 Hz; `dt` only scales them on displays of other rates.
    void scroll(float dt);

    static constexpr const char* kScrollKey = "GameUpDown::scroll";
    static constexpr float kBlinkPeriod = 0.1f;

    float lowestSpeed = 10;
    float highestSpeed = 25;
    float speedStep = 0.08f;
    float currentSpeed = 0;
    bool speedingUp = true;
    float discoTimer = 0;

protected:
    std::optional<eng::Vec2> autoplayPoint(eng::Sprite& tile, const AutoplayInput& input) override;

private:
    void swingSpeed(float frames);
};
