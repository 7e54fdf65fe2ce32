#pragma once
// The frame every action mini-game shares: the ready / playing / over states, motion given per 60 Hz frame
// and scaled by the frame step, the grey stage with the red score on top, grounds laid from pieces, the
// point sound, one result screen per game, and the fingers a mini-game's bot plays with.
#include <functional>
#include <vector>

#include "game/BaseGameLayer.h"
#include "game/Pool.h"

namespace eng {
class Event;
class EventListenerTouchOneByOne;
class Label;
class Sprite;
class Touch;
} // namespace eng

class MiniGameLayer : public BaseGameLayer {
public:
    /// Values of `gameState`; a game may give kOver its own meaning (Flappy's bird falling, Running's hit).
    enum State : int { kReady = 1, kPlaying = 2, kOver = 3 };
    /// The tag of an obstacle that has scored.
    static constexpr int kPassedTag = -1;

    explicit MiniGameLayer(int subMode);
    using BaseGameLayer::ResultBackground;

    /// Back to ready: the base's reload, the state kReady and the ready hint shown. A game's reload calls
    /// this first, then sets its own pieces back.
    void reload() override;

    /// The 60 Hz frames that a step of `dt` seconds stands for: the games' speeds are per frame at 60 Hz
    /// and are multiplied by this, so they hold on any display (exactly 1 with the headless 1/60 s step).
    static float framesIn(float dt) { return dt * 60; }
    /// Motion under a steady `acceleration` (velocity gained per second) over a step of `dt`, exactly as
    /// the 60 Hz frames it stands for would have it, so a flap or a jump rises as high at any rate (one
    /// frame: exactly position += velocity, then velocity += acceleration x dt). Answers the distance;
    /// `velocity` ends accelerated. For games whose frame moves first and accelerates after.
    static float moveThenAccelerate(float& velocity, float acceleration, float dt);
    /// The same for games whose frame accelerates first and then moves with the new velocity.
    static float accelerateThenMove(float& velocity, float acceleration, float dt);
    /// The short chime of a point scored ("sfx_point.mp3").
    static void playPointSound();

    /// Places one piece at `offset` along the strip and answers the piece's length along it.
    using PlacePiece = std::function<float(float offset)>;
    /// Lays pieces end to end from 0 while the laid length is below `length`, then one more when `onePast`
    /// (so a scrolling strip can move a piece without a hole). A piece of no length (its picture is
    /// missing) stops the laying with a log line naming `owner` and answers false: the init then fails.
    static bool layPieces(float length, bool onePast, const PlacePiece& place, const char* owner);

    /// The mini-games' pools of obstacles and pieces: sprites the layer owns through the scene graph.
    using SpritePool = Pool<eng::Sprite>;
    /// The first free sprite of `pool` (shown again) or `make()`'s new one added to `parent`, listed as
    /// active, in `colour`, untagged (not passed).
    static eng::Sprite* takeSprite(SpritePool& pool, eng::Node* parent, const std::function<eng::Sprite*()>& make,
                                   eng::Color3B colour = eng::Color3B::WHITE);
    /// The oldest active sprite of `pool` goes back: its actions stopped, hidden. Nothing when none is active.
    static void recycleOldest(SpritePool& pool);
    /// Every active sprite of `pool` goes back.
    static void recycleAll(SpritePool& pool);
    /// Whether `box` meets the bounding box of any active sprite of `pool` (touching edges count).
    static bool hitsAny(const eng::Rect& box, const SpritePool& pool);
    /// Scoring: the index of the oldest sprite among every `stride`-th active one (the first of each pair
    /// for 2) not yet tagged passed; the active count when there is none.
    static size_t oldestUnpassed(const SpritePool& pool, size_t stride = 1);

    int score = 0;
    eng::Label* scoreLabel = nullptr; // child, "score_font.fnt", red, top centre

protected:
    /// The grey stage (225, 225, 225) and the score label "0" at the top centre.
    bool init() override;
    /// A one-by-one touch listener on this layer (scene-graph priority), for the game to give its handlers.
    eng::EventListenerTouchOneByOne* addTouchListener();
    /// Where the one-touch key taps a game that takes a touch anywhere: the middle of the window.
    static eng::Vec2 anywhere();
    /// The hint shown while the game is ready (a help finger, the swipe arrows); null for none.
    void setReadyHint(eng::Node* hint) { readyHint_ = hint; }
    /// The first touch of a ready game starts the run: the state becomes kPlaying, the ready hint hides
    /// and startPlaying() runs. Nothing in any other state. A game's touch handler calls it before it acts.
    void startIfReady();
    /// What a game does as its run starts (set things moving, forget stale fingers); nothing by default.
    virtual void startPlaying() {}
    /// Sets the score and shows it.
    void showScore(int value);
    /// Tags `sprite` passed (so it scores once) and adds a point.
    void scorePassed(eng::Sprite* sprite);

    /// Ends the game once: pauses the layer and raises the result screen of this mode and sub-mode with
    /// `background` and the score, above the game's pieces (z-order 4). Nothing while one is up already.
    void showResult(const ResultBackground& background, int finalScore);

    // The bots' side: what every mini-game's perfect player shares.
    /// The score `autoplay miss N` stops the bot at.
    int autoplayScore() override { return score; }
    /// A quick tap with bot finger `finger` (0..9) at `point`: down now, up on the bot's next turn (call
    /// liftBotTaps() first in every turn). Several fingers may tap in one frame, each its own event.
    void botTap(AutoplayInput& input, int finger, eng::Vec2 point);
    /// Lifts the fingers that botTap() pressed on the last turn.
    void liftBotTaps(AutoplayInput& input);
    /// Holds (true) or lifts bot finger `finger` at `point`; nothing when it already is so.
    static void botHold(AutoplayInput& input, int finger, eng::Vec2 point, bool hold);
    /// Whether a bot may act now: the game is ready or playing and no result screen is up.
    bool botMayAct();

private:
    eng::Node* readyHint_ = nullptr; // a child of the game, shown while it is ready
    unsigned botTapsDown_ = 0; // bit per finger pressed by botTap()
    eng::Vec2 botTapPoints_[10];
};

/// Ground pieces of one picture laid left to right on a parent, scrolled left and wrapped around.
class GroundStrip {
public:
    /// Lays `picture` pieces (anchor `anchor`, at `y`, z-order `z`) over `width` (one past it when
    /// `onePast`); `extraHeight` > 0 cuts each piece taller than the picture by that much (its last row
    /// stretches). False (logged) when a piece has no size.
    bool lay(eng::Node* parent, const char* picture, float width, eng::Vec2 anchor, float y, int z,
             bool onePast, float extraHeight = 0);
    /// Moves every piece `distance` left; the first piece, once wholly off the left edge, goes after the last.
    void scroll(float distance);
    /// Height of a piece (0 before lay).
    float height() const { return height_; }
    const std::vector<eng::Sprite*>& pieces() const { return pieces_; }

private:
    std::vector<eng::Sprite*> pieces_; // children of the parent, left to right
    float height_ = 0;
};
