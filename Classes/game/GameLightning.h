#pragma once
// Lightning mode: the endless board at normal speed under a black overlay that darkens the screen every
// few seconds and flashes it back.
#include "game/GameArcade.h"

class GameLightning : public GameArcade {
public:
    GameLightning();

    bool init() override;
    void reload() override;
    void start() override;
    /// Clears the overlay before the result screen comes up.
    void end(const eng::Color3B& colour) override;
    eng::Color3B getEndColor(eng::Node* tile) override;
    using GameArcade::end;

    eng::Sprite* overlay = nullptr;          // child of the board node, above the tiles
    eng::RefPtr<eng::Action> darkenCycle;    // repeats forever; run again from the start at every start()

private:
    void clearOverlay();
};
