#pragma once
// Timed over 10 s that refill to 10 s at every 50th tile; the clock itself is the score label.
#include "actions/Action.h"
#include "game/GameZen.h"

class GameRelay : public GameZen {
public:
    explicit GameRelay(int subMode) : GameZen(subMode) {}

    bool init() override;
    /// The board's handler; a tap that completes a segment also refills the countdown.
    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void reload() override;
    eng::Color3B getEndColor(eng::Node* tile) override;
    /// Only the board's tap: the label keeps showing the time.
    void touch(eng::Sprite* tile) override;
    using GameZen::progress; // progress(fraction) stays callable on a GameRelay
    /// The bar shows the progress through the current segment.
    void progress() override;
    void tick(float dt) override;
    void tick() override {}

    /// The colour of the time text: green when full, yellow at half, red at 0.
    static eng::Color3B timeColour(float fractionLeft);

    unsigned segmentLength = 50;
    eng::Label* refillLabel = nullptr;

private:
    void refill();

    eng::RefPtr<eng::Action> refillNotice_; // the notice fading up and away, built once, run at each refill
};
