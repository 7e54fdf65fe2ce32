#pragma once
// The result screen raised over a finished game: title, score, best score, and again / share / main / store.
#include <string>

#include "game/GameMode.h"
#include "scene/Node.h"

namespace eng {
class Label;
class Menu;
class MenuItem;
} // namespace eng
class ResultOwner;


class GameOver : public eng::Node {
public:
    /// Builds the screen (`size`, the window's when empty; anchor (0, 0)); the caller sets a background and a
    /// score. Again and main go to `owner`; a screen without one only shows.
    static GameOver* create(GameMode mode, int subMode, ResultOwner* owner = nullptr, eng::Size size = {});
    GameOver(GameMode mode, int subMode, ResultOwner* owner, eng::Size size);
    ~GameOver() override;
    bool init() override;
    void onEnter() override;

    void initBackground(const eng::Color3B& colour);
    void initBackground(const std::string& fileName);
    void initBackground(eng::Node* node);
    /// Formats the score, keeps the best per mode and sub-mode and shows both; negative means failed.
    void initScore(int score);
    /// Shows a ready score text; the best score is not touched.
    void initScore(const char* text);
    void initBest(const char* text);

    void show(float delay);
    void done();
    void popupAd();
    void screenShoot();
    void hide() {}

    void again(eng::Ref* sender);
    void share(eng::Ref* sender);
    void exit(eng::Ref* sender);
    void store(eng::Ref*) {}

    static constexpr int kAgainMenuTag = 10023;
    static constexpr int kButtonMenuTag = 10022;

    GameMode resultMode = kModeClassic;
    int resultSubMode = 0;
    eng::Node* background = nullptr;
    eng::Label* modeLabel = nullptr;
    eng::Label* subModeLabel = nullptr;
    eng::Label* scoreLabel = nullptr;
    eng::Label* bestLabel = nullptr;
    bool screenshotTaken = false;
    /// False for the second panel of one two-player match: the match counts once in the played games (and
    /// so in the full-screen ad rhythm), so that panel shows no ad and adds nothing.
    bool countsAsPlayedGame = true;

private:
    void initMenu();
    void setMenusEnabled(bool enabled);
    void setBackground(eng::Node* node);
    eng::Label* makeLabel(const std::string& text, float size) const;
    /// A plate with the localised `key` at `size`, its text at most `maxTextWidth` wide (design units).
    eng::MenuItem* makeButton(const std::string& key, float size, float maxTextWidth,
                              void (GameOver::*callback)(eng::Ref*));
    /// The fit scale: the smaller of 1/s and (width - margin) / the label's width.
    float fitScale(eng::Label* label, float margin) const;
    ResultOwner* owner_ = nullptr;
    eng::Size size_;
    float viewScale_ = 1;
};
