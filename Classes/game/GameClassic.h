#pragma once
// A race over a fixed number of black tiles: the clock runs from the first tap, a green block slides in
// after the last one and the time is the result (lower is better).
#include <limits>

#include "game/FinishCourse.h"
#include "game/GameLayer.h"

class GameClassic : public GameLayer {
public:
    /// Sub-mode 0..3 gives a course of 25, 50, 100 or 200 black tiles; any other value 50.
    explicit GameClassic(int subMode);

    void reload() override;
    void start() override;
    using GameLayer::end; // the other ends stay callable on a GameClassic
    void end(const eng::Color3B& colour) override;
    void complete() override;
    void push() override;

    /// Clock step (scheduled by start, every frame): adds the frame's time once started, up to the course's end.
    void countTime(float dt);
    /// The clock label's step (scheduled by start, on the label's beat): shows the elapsed time.
    void tick(float dt);

    int courseLength = 50;
    float elapsedTime = 0;
    eng::Sprite* finishBlock = nullptr; // owned by tileNode, made on first use
    /// When the course ends on the clock: its last tap's time plus the last slide's; until then never.
    float courseEnd = std::numeric_limits<float>::infinity();
    FinishCourse course;

protected:
    /// The result in thousandths of a second: the clock stopped at the course's end.
    int timeScore();
    /// Moves the scroll node so that the finish block fills the screen.
    void showFinishBlock();
};
