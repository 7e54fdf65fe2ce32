#pragma once
// The result screen raised on top of a finished game: background, score, and a way to play again.
#include <string>

#include "game/GameMode.h"
#include "scene/Node.h"

namespace eng {
class EventListenerTouchOneByOne;
class Label;
}

class GameOver : public eng::Node {
public:
    /// Builds the screen (window size, anchor (0, 0)); the caller sets a background and a score.
    static GameOver* create(GameMode mode, int subMode);
    ~GameOver() override;
    virtual bool init(GameMode mode, int subMode);

    void initBackground(const eng::Color3B& colour);
    void initBackground(const std::string& fileName);
    void initBackground(eng::Node* background);
    /// Shows the score (negative: "Failed!").
    void initScore(int score);
    /// Shows a ready score text.
    void initScore(const char* text);
    /// Restarts the mode layer under this screen and announces "GameReload".
    void again(eng::Ref* sender);

    GameMode resultMode = kModeClassic;
    int resultSubMode = 0;
    eng::Node* background = nullptr;
    eng::Label* modeLabel = nullptr;
    eng::Label* scoreLabel = nullptr;

private:
    void setBackground(eng::Node* node);
    eng::EventListenerTouchOneByOne* touchListener_ = nullptr;
};
