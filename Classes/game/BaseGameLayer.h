#pragma once
// The base of every mode layer: its mode, sub-mode and the play state of the action mini-games, the one way
// a run raises its result screen, and the hook of the mode's bot.
#include <optional>
#include <string>
#include <variant>

#include "game/GameMode.h"
#include "game/ResultOwner.h"
#include "scene/Scene.h"

class AutoplayInput;
class GameOver;

class BaseGameLayer : public eng::Layer, public ResultOwner {
public:
    /// Builds the layer of `mode` (initialised, reloaded, auto-released) and stores `mode` into it; null
    /// (logged) when the mode's layer cannot be built. The body is in ModeFactory.cpp.
    static BaseGameLayer* create(GameMode mode, int subMode);

    explicit BaseGameLayer(int subMode);

    /// A mode entering or leaving the stage under a modal layer is held or let go (ModeHold).
    void onEnter() override;
    void onExit() override;

    /// Restarts the layer for a new game; subclasses call this first.
    virtual void reload();
    /// Scheduled once after a reload: shows the banner.
    virtual void loadAd(float);

    /// The score `autoplay miss N` compares with N: the bot stops acting once it is reached.
    virtual int autoplayScore() { return 0; }
    /// One frame of this mode's perfect player: it presses, holds or lifts through `input`, which reaches
    /// the mode's real touch listeners. The default does nothing: a mode without a bot idles.
    virtual void autoplayStep(AutoplayInput& input);

    /// Keyboard play (KeyLanes): the lanes of this mode's key group (4 or 6 get keys; 0: none), the point
    /// a lane key presses, and the point of the one-touch key (none by default: only one-touch games have it).
    virtual int laneCount() { return 0; }
    virtual std::optional<eng::Vec2> lanePoint(int) { return std::nullopt; }
    /// The keys of those lanes, left to right: the store's binding for laneCount() lanes unless the mode
    /// has a group of its own.
    virtual std::string laneKeys();
    virtual std::optional<eng::Vec2> oneTouchPoint() { return std::nullopt; }

    /// A result screen's background: a colour, a picture file or a ready node.
    using ResultBackground = std::variant<eng::Color3B, std::string, eng::Node*>;
    /// A result screen's score: a number (negative reads "Failed!") or a ready text (no best is kept).
    using ResultScore = std::variant<int, std::string>;

    /// The result screen's buttons: again reloads the layer; leave slides the mode's selection page in.
    void again() override { reload(); }
    void leave() override;

    /// The result screen this layer shows, or null: the child tagged resultTag, unless the mode keeps its
    /// results elsewhere (the two-player match: on its boards).
    virtual GameOver* resultScreen();
    /// True while this layer shows its result screen.
    bool hasResultScreen() { return resultScreen() != nullptr; }

    int gameState = 1; // 1 ready, 2 running, 3 over (mini-games)
    GameMode mode = kModeClassic;
    int subMode = 0;
    int resultTag = 835; // the result screen's tag among the layer's children

protected:
    /// The one way a run shows its result: builds this mode's result screen with `background` and `score`
    /// and raises it over the layer (z 2, resultTag). A run shows one result: when a result screen is up
    /// already this builds nothing and answers null.
    GameOver* presentResult(const ResultBackground& background, const ResultScore& score);
    /// The same over a part of the layer (`host`, one two-player board): the screen takes the host's size and
    /// `tag`, and answers to `owner`.
    GameOver* presentResult(eng::Node& host, ResultOwner& owner, int tag, const ResultBackground& background,
                            const ResultScore& score);
};
