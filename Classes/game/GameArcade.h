#pragma once
// The endless board: after the first tap the rows slide down on their own, faster up to a ceiling; a white
// tap or a black tile that leaves the screen ends the game. The base of the scrolling tile modes.
#include <vector>

#include "game/GameLayer.h"

class GameArcade : public GameLayer {
public:
    /// `level` picks the speeds (1 faster, 2 slower start, anything else the normal ceiling).
    explicit GameArcade(int level);

    bool init() override;
    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void reload() override;
    void start() override;
    eng::Color3B getEndColor(eng::Node* tile) override;
    void newRow() override;
    void touch(eng::Sprite* tile) override;
    /// The board never steps: it scrolls.
    void push() override;
    void done() override;

    /// Sets the speeds of `level`, scaled to the tile height; each call scales again.
    virtual void setSpeed(int level);
    /// The per-frame step: scrolls, recycles the row far below, ends on a missed row, fills the top.
    /// Speeds are per frame at 60 Hz; `dt` only scales them on displays of other rates.
    virtual void scroll(float dt);

    float startSpeed = 15;
    float maxSpeed = 0;
    float acceleration = 0.005f;
    float currentSpeed = 0;
    std::vector<eng::Sprite*> missedTiles; // black tiles already handed to miss(); the board owns them

    static constexpr const char* kScrollKey = "GameArcade::scroll";

protected:
    /// The touch judge of boards whose tiles to tap may sit in any row: the whole board from its first tile,
    /// a touchable tile under `point` (tile-node space) tapped, else a white one under it ending the run.
    /// Answers whether the touch was claimed.
    bool judgeEveryTile(eng::Vec2 point);
    /// The lowest touchable tile that has not been missed already (modes that forgive a miss go on).
    eng::Sprite* autoplayTarget() override;
    /// On a running board: the tile as it comes down past the middle, as fast as the board needs.
    std::optional<eng::Vec2> autoplayPoint(eng::Sprite& tile, const AutoplayInput& input) override;
    /// A bot for boards with several tiles due at once: each frame it lifts last frame's fingers and presses
    /// every due tile with a finger of its own (one event each), as a player uses several fingers.
    void autoplayEveryDueTile(AutoplayInput& input);
};
