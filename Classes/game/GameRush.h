#pragma once
// Speed mode: the endless board without a ceiling; the score is the scrolling speed the player survived,
// in tiles per second with three decimals.
#include "game/GameArcade.h"

class GameRush : public GameArcade {
public:
    GameRush();

    bool init() override;
    void reload() override;
    void start() override;
    /// Ends with the speed reached (0 before the first tap) in thousandths.
    void end(const eng::Color3B& colour) override;
    eng::Color3B getEndColor(eng::Node* tile) override;
    using GameArcade::end;

    /// Refreshes the speed display (scheduled while playing).
    void speed(float dt);

    static constexpr const char* kSpeedKey = "GameRush::speed";

private:
    /// The current speed in tiles per second.
    float tilesPerSecond() const;
};
