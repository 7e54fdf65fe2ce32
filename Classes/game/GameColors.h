#pragma once
// TrueColor mode: the endless board where each row holds one coloured tile; only tiles of the target
// colours, shown in circles at the top, are to be tapped. The switch sub-modes draw new targets every
// 6 seconds after a 3-2-1 countdown.
#include <vector>

#include "game/GameArcade.h"
#include "math/Random.h"

namespace eng {
class Scale9Sprite;
}

class GameColors : public GameArcade {
public:
    explicit GameColors(int subMode);

    bool init() override;
    /// Any touchable tile of the board first, then any tile that is not a target.
    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    /// New targets and their entrance; a switch of the previous run is stopped.
    void reload() override;
    void reset() override;
    eng::Color3B getEndColor(eng::Node* tile) override;
    void newRow() override;
    /// Tag 1: a random palette colour; any other tag the board colour of that tag.
    eng::Color3B getTileColor(int type) const override;
    /// The endless board's step, then the switch timer of the switch sub-modes: the countdown and the switch.
    void scroll(float dt) override;

    /// Replaces the targets with `n` different random palette indices.
    void genTouchableColor(int n);
    /// Retags the coloured tiles on screen after the targets changed.
    void changeTouchableColor();
    /// The entrance of an indicator: from large and clear to its place, shaking the board if `shake`.
    void showAnimation(eng::Scale9Sprite* indicator, eng::Vec2 destination, bool shake);
    /// One step of the 3-2-1 countdown, each second of the switch timer past the quiet ones.
    void countDown(float);

    /// Presses every target that is due: after a switch two low tiles may need taking at once.
    void autoplayStep(AutoplayInput& input) override;

    bool isSwitching() const;
    bool hasTwoTargets() const;

    std::vector<int> targetColors; // palette indices into BLINK_COLORS
    // Seeded from the shared source at each reload: the run's targets, and the colours of its tiles (drawn
    // by the const getTileColor).
    eng::Random targetSource;
    mutable eng::Random tileColourSource;
    eng::Sprite* leftCorner = nullptr;
    eng::Sprite* rightCorner = nullptr;
    eng::Scale9Sprite* leftIndicator = nullptr;
    eng::Scale9Sprite* rightIndicator = nullptr;
    eng::Label* leftCountLabel = nullptr;
    eng::Label* rightCountLabel = nullptr;
    float switchTimer = 0; // seconds into the current 6-s cycle: 3 quiet, then the countdown
    int countdown = 0;
    bool switchPending = false;

private:
    void buildDecorations();
    void beginSwitch();
    void switchTargets();
    void stopSwitch();
    bool isTarget(eng::Color3B colour) const;
    void placeRow(float y, bool firstTarget);
};
