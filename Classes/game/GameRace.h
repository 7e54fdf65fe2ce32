#pragma once
// Race: the stepping board in levels. Level n asks for 10 n + 20 tiles within 10 seconds plus the time left
// over from the level before; the result is the tiles of all levels.
#include <limits>
#include <string>

#include "actions/Action.h"
#include "game/FinishCourse.h"
#include "game/GameLayer.h"

class GameRace : public GameLayer {
public:
    GameRace();

    bool init() override;
    void reload() override;
    /// The level's first tap starts its countdown.
    void start() override;
    using GameLayer::end;
    void end(const eng::Color3B& colour) override;
    eng::Color3B getEndColor(eng::Node* tile) override;
    void touch(eng::Sprite* tile) override;
    void push() override;
    /// The level's course is done (its last slide or a tap with no tile left): on to the next level.
    void complete() override;

    /// Clock step (scheduled by start, every frame): counts the level's time down, to the level's end at
    /// most; at zero the lowest tile ends the game.
    void countDown(float dt);
    /// The time label's step (scheduled by start, on the label's beat).
    virtual void tick(float dt);

    /// Fills the banner for the current level and carried time; sets the level's target.
    void setTargetInfo();
    /// Slides the banner across the screen (touches off meanwhile).
    void showTargetInfo();
    void showTargetInfoEnded();
    /// A new board for the next level, which starts with the time carried over.
    void nextLevel();

    static constexpr float kLevelTime = 10;

    eng::Sprite* banner = nullptr;
    eng::Label* bannerLevelLabel = nullptr;
    eng::Label* bannerTargetLabel = nullptr;
    eng::Label* bannerTimeLabel = nullptr;
    eng::Label* bannerBonusLabel = nullptr;
    eng::Sprite* topBar = nullptr;
    eng::Label* countLabel = nullptr;
    eng::Label* levelLabel = nullptr;
    eng::Label* timeLabel = nullptr;
    eng::Sprite* finishBlock = nullptr; // owned by tileNode, made on first use
    FinishCourse course;

    int level = 1;
    int totalTiles = 0;
    float carriedTime = 0;
    int target = 30;
    float levelTime = kLevelTime;
    float timeLeft = kLevelTime;
    /// The time left when the level ends on the clock: at its last tap less the last slide; until then none.
    float levelEndLeft = -std::numeric_limits<float>::infinity();

    /// The bot's score: the tiles of every level.
    int autoplayScore() override { return totalTiles; }

private:
    void buildBanner();
    void buildTopBar();
    /// Target and time side by side, the bonus right after the time.
    void layOutBannerRow();
    /// The top bar's level, count and time for a level about to start.
    void refreshTopBar();
    void showTimeLeft();
    void placeFinishBlock();

    // The level texts' translations, looked up once, and the text being built from them.
    std::string levelFormat_, targetPrefix_, timePrefix_, text_;
    eng::RefPtr<eng::Action> bannerPass_; // in, a stay, out; built once, run again at every level
};
