#pragma once
// Candle mode: the endless board that forgives. Every white tap or missed tile darkens the screen by 7 % and
// shortens the candle at the top; the fifteenth ends the game.
#include "game/GameArcade.h"

namespace eng {
class LayerColor;
}

class GameCandle : public GameArcade {
public:
    GameCandle();

    bool init() override;
    void reload() override;
    /// A white tap (or the last miss) costs light; the game ends once the light is gone.
    void end(eng::Node* tile) override;
    /// A missed tile costs light; the board goes on without pulling back.
    void miss(eng::Sprite* tile) override;
    using GameArcade::end;

    eng::LayerColor* darknessOverlay = nullptr; // above the result screen: cleared before the end
    eng::Sprite* candleHolder = nullptr;
    eng::Sprite* candle = nullptr;
    eng::Sprite* flame = nullptr;
    float darkness = 0;
    float darknessStep = 0.07f;

private:
    void darken();
    void showDarkness();
    void finish();
};
