#pragma once
// An endless board against a countdown that starts with the first tap; the score is the tiles tapped.
#include "game/GameLayer.h"

class GameZen : public GameLayer {
public:
    /// Sub-mode 0, 1, 2, 3 gives 10, 30, 60, 100 seconds (anything else 30).
    explicit GameZen(int subMode) : GameLayer(subMode) {}

    bool init() override;
    void reload() override;
    void start() override;
    void touch(eng::Sprite* tile) override;
    using GameLayer::progress; // progress(fraction) stays callable on a GameZen
    /// The bar follows the time alone here.
    void progress() override {}

    /// Countdown step (scheduled by start, every frame); ends the game at 0 s.
    void countDown(float dt);
    /// The countdown's bar and label step (scheduled by start, on the label's beat).
    virtual void tick(float dt);
    /// Called once per whole second during the last six.
    virtual void tick() {}
    /// Shows the blinking time-out notice where the score was.
    virtual void timeOut();

    float timeLimit = 30;
    float timeLeft = 30;
    eng::Label* timeOutLabel = nullptr; // made on the first time-out

protected:
    /// A system-font label at `size` for this screen, sharp at any view scale, with a black shadow.
    eng::Label* makeNoticeLabel(const std::string& text, float size);
};
