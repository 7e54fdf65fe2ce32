#pragma once
// Jumping: one to four tracks of jumping balls stacked up the screen; tapping a track makes its ball jump
// over the blocks that slide in. The score counts half seconds survived; the first block touched ends it.
#include <optional>
#include <vector>

#include "game/MiniGameLayer.h"

class LineTrack;

class GameJumping : public MiniGameLayer {
public:
    enum SubMode : int { kSingle = 0, kDouble = 1, kTriple = 2, kQuad = 3 };

    /// The built layer with sub-mode + 1 tracks (auto-released), or null when its init fails.
    static GameJumping* create(int subMode);
    explicit GameJumping(int subMode);

    bool init() override;
    virtual void onTouchesBegan(const std::vector<eng::Touch*>& touches, eng::Event* event);
    void reload() override;
    /// Taps each track whose ball is about to meet a block, one finger per track.
    void autoplayStep(AutoplayInput& input) override;
    /// SINGLE: the one-touch key jumps as a tap anywhere does. Several tracks each want their own finger.
    std::optional<eng::Vec2> oneTouchPoint() override;

    /// The track a touch at height `y` (design units) is for: the one whose band holds it, the highest
    /// for a touch below the lowest band; none in SINGLE, where every touch is for the one track.
    std::optional<unsigned> trackIndexAt(float y) const;

    bool over = false;                 // the game has ended: later collision reports are ignored
    float laneHeight = 0;              // between tracks (0 in SINGLE)
    std::vector<LineTrack*> tracks;    // children, bottom track first
    eng::Node* helpNode = nullptr;     // the help fingers, shown while ready

private:
    /// The first touch: the tracks start running.
    void startPlaying() override;
    void updateScore(float);
    void collisionOccurs(LineTrack* track);
    void gotoGameOver();
    /// The highest track index: sub-mode (0..3).
    unsigned lastTrack() const;
    bool addTrack(float y);
};
