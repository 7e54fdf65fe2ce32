#include "game/GameRace.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "Helper/Share/Sharer.h"
#include "actions/Actions.h"
#include "game/TileClock.h"
#include "input/EventListener.h"
#include "scene/ProgressTimer.h"
#include "scene/Sprite.h"
#include "text/Label.h"
#include "ui/LayoutHelpers.h"

using namespace eng;

namespace {
constexpr const char* kSolidPicture = "whiteBlock.png";
constexpr const char* kFont = "Arial";
constexpr Color3B kBannerColour{66, 66, 113};
constexpr Color3B kBarColour{166, 166, 166};
constexpr Color3B kRed{252, 62, 57};
constexpr float kBannerHeight = 200;
constexpr float kBarHeight = 80;
constexpr float kSlideTime = 0.3f;
constexpr float kBannerStay = 1.5f;

/// A translated format with one "%d" filled by `n`, into `text` (kept, so a level's labels allocate
/// nothing); a translation must not drive printf.
const std::string& fillNumber(const std::string& format, int n, std::string& text) {
    text = format;
    const size_t at = text.find("%d");
    if (at != std::string::npos) text.replace(at, 2, std::to_string(n));
    return text;
}

/// `prefix` and `n` into `text`, kept as fillNumber's.
const std::string& withNumber(const std::string& prefix, int n, std::string& text) {
    text = prefix;
    text += std::to_string(n);
    return text;
}
} // namespace

GameRace::GameRace() : GameLayer(0) {}

bool GameRace::init() {
    if (!GameLayer::init()) return false;
    levelFormat_ = Sharer::tr("LEVEL %d");
    targetPrefix_ = Sharer::tr("TARGET: ");
    timePrefix_ = Sharer::tr("TIME:");
    progressBar->setVisible(false);
    scoreLabel->setVisible(false);
    scoreBackground->setVisible(false);
    buildBanner();
    buildTopBar();
    return true;
}

void GameRace::buildBanner() {
    const Size size = getContentSize();
    banner = Sprite::create(kSolidPicture, {0, 0, size.width, kBannerHeight});
    banner->setColor(kBannerColour);
    banner->setAnchorPoint({0, 0.5f});
    banner->setPosition(0, 0.5f * size.height);
    banner->setVisible(false);
    addChild(banner, 1);

    bannerLevelLabel = Label::createWithSystemFont(fillNumber(levelFormat_, 1, text_), kFont, 50);
    bannerLevelLabel->setAnchorPoint({0.5f, 1});
    fitLabelInBox(bannerLevelLabel, {size.width - 40, kBannerHeight * 0.5f});
    const float levelHeight = bannerLevelLabel->getContentSize().height;
    bannerLevelLabel->setPosition(0.5f * size.width, kBannerHeight - 0.5f * levelHeight);
    banner->addChild(bannerLevelLabel);

    Node* row = Node::create();
    bannerTargetLabel = Label::createWithSystemFont(targetPrefix_ + "30", kFont, 35);
    bannerTimeLabel = Label::createWithSystemFont(timePrefix_ + "10", kFont, 35);
    // Two halves of the banner, the time's half also holding its bonus.
    const float half = 0.5f * (size.width - 40 * 3);
    fitLabelInBox(bannerTargetLabel, {half, kBannerHeight * 0.4f});
    fitLabelInBox(bannerTimeLabel, {half - 120, kBannerHeight * 0.4f});
    row->addChild(bannerTargetLabel);
    row->addChild(bannerTimeLabel);
    alignChildrenHorizontallyWithPadding(row, 40);
    // Twice the level label's height below it; a tall face (Arabic) would push the row out of the banner onto
    // the board's "Start", so the row's bottom stops at the banner's.
    const float rowHalfHeight = 0.5f * bannerTimeLabel->getContentSize().height;
    row->setPosition(0.5f * size.width, std::max(bannerLevelLabel->getPositionY() - 2 * levelHeight, rowHalfHeight));
    banner->addChild(row);
    // The bonus follows the time on its right, whatever the time's width.
    bannerBonusLabel = Label::createWithSystemFont(" +0.00s", kFont, 35);
    bannerBonusLabel->setColor({0, 255, 0});
    bannerBonusLabel->setAnchorPoint({0, 0.5f});
    bannerTimeLabel->addChild(bannerBonusLabel);
    layOutBannerRow();
}

// Has to run after each change of the banner's texts, because new texts have new widths. The row
// is kept in no field and is reached as the target label's parent.
void GameRace::layOutBannerRow() {
    alignChildrenHorizontallyWithPadding(bannerTargetLabel->getParent(), 40);
    const Size time = bannerTimeLabel->getContentSize();
    bannerBonusLabel->setPosition(time.width, 0.5f * time.height);
}

void GameRace::buildTopBar() {
    const Size size = getContentSize();
    topBar = Sprite::create(kSolidPicture, {0, 0, size.width, kBarHeight});
    topBar->setColor(kBarColour);
    topBar->setOpacity(200);
    topBar->setAnchorPoint({0, 1});
    topBar->setPosition(0, size.height);
    addChild(topBar, 1);

    countLabel = Label::createWithSystemFont("0", kFont, 50);
    countLabel->setColor({255, 0, 0});
    countLabel->setAnchorPoint({0, 0.5f});
    countLabel->setPosition(40, 0.5f * kBarHeight);
    topBar->addChild(countLabel);
    timeLabel = Label::createWithSystemFont(std::string(timeToCStr(kLevelTime)) + "\"", kFont, 50);
    levelLabel = Label::createWithSystemFont(Sharer::tr("LEVEL ") + "1", kFont, 50);
    // Centred between the count and the time, clear of the time's widest text on both sides.
    const float side = 40 + timeLabel->getContentSize().width + 20;
    fitLabelInBox(levelLabel, {size.width - 2 * side, kBarHeight});
    levelLabel->setPosition(0.5f * size.width, 0.5f * kBarHeight);
    topBar->addChild(levelLabel);
    timeLabel->setColor({255, 0, 0});
    timeLabel->setAnchorPoint({1, 0.5f});
    timeLabel->setPosition(size.width - 40, 0.5f * kBarHeight);
    topBar->addChild(timeLabel);
}

// Levels ------------------------------------------------------------------------------------------------------

void GameRace::reload() {
    // The base reload comes first, then the score display is hidden again. Level and times must be
    // set before the calls at the end: setTargetInfo() derives the target from the level, and
    // refreshTopBar() and placeFinishBlock() read the results.
    GameLayer::reload();
    scoreLabel->setVisible(false);
    scoreBackground->setVisible(false);
    totalTiles = 0;
    // Hidden only for a new run; between levels the bar stays up while the banner passes.
    topBar->setVisible(false);
    touchListener->setEnabled(false);
    level = 1;
    carriedTime = 0;
    levelTime = timeLeft = kLevelTime;
    setTargetInfo();
    showTargetInfo();
    refreshTopBar();
    placeFinishBlock();
}

void GameRace::nextLevel() {
    scrollNode->stopAllActions(); // the last slide, when a tap completed the level before it ended
    // The base version on purpose: this class's reload() would go back to level 1 and clear the
    // carried time and the tile total.
    GameLayer::reload();
    scoreLabel->setVisible(false);
    scoreBackground->setVisible(false);
    touchListener->setEnabled(false);
    ++level;
    // The clock runs on through the level's last slide; time it took past zero is no debt.
    carriedTime = std::max(0.0f, timeLeft);
    // With 2.35 seconds left, the new level gets kLevelTime + 2.35, and the banner shows the 2.35
    // as its bonus.
    levelTime = timeLeft = carriedTime + kLevelTime;
    setTargetInfo();
    showTargetInfo();
    placeFinishBlock();
    refreshTopBar();
}

void GameRace::placeFinishBlock() {
    if (!finishBlock) return;
    finishBlock->setVisible(true);
    // For a target of 30 the block sits 31 tile heights up, so setTargetInfo() must have set the
    // new target before.
    finishBlock->setPosition(0, static_cast<float>(target + 1) * tileSize.height);
}

void GameRace::refreshTopBar() {
    levelLabel->setString(fillNumber(levelFormat_, level, text_));
    countLabel->setString("0");
    showTimeLeft();
}

void GameRace::setTargetInfo() {
    bannerLevelLabel->setString(fillNumber(levelFormat_, level, text_));
    target = level * 10 + 20;
    bannerTargetLabel->setString(withNumber(targetPrefix_, target, text_));
    bannerTimeLabel->setString(withNumber(timePrefix_, static_cast<int>(kLevelTime), text_));
    char bonus[32];
    snprintf(bonus, sizeof bonus, " +%.2fs", carriedTime);
    bannerBonusLabel->setString(text_.assign(bonus));
    layOutBannerRow();
}

void GameRace::showTargetInfo() {
    const float width = getContentSize().width;
    banner->stopAllActions();
    banner->setVisible(true);
    banner->setPositionX(width);
    if (!bannerPass_) {
        auto slide = [width] { return EaseExponentialInOut::create(MoveBy::create(kSlideTime, {-width, 0})); };
        bannerPass_ = Sequence::create(
            {slide(), DelayTime::create(kBannerStay), slide(), CallFunc::create([this] { showTargetInfoEnded(); })});
    }
    banner->runAction(bannerPass_.get());
}

void GameRace::showTargetInfoEnded() {
    topBar->setVisible(true);
    banner->setVisible(false);
    // Counterpart of the lock in reload() and nextLevel(); without this call the level could not
    // be played.
    touchListener->setEnabled(true);
}

// Play --------------------------------------------------------------------------------------------------------

void GameRace::start() {
    GameLayer::start();
    timeLeft = levelTime;
    levelEndLeft = -std::numeric_limits<float>::infinity();
    scheduleTileClock(*this, [this](float dt) { countDown(dt); }, [this](float dt) { tick(dt); });
}

void GameRace::countDown(float dt) {
    if (!started) return;
    timeLeft = std::max(timeLeft - dt, levelEndLeft);
    if (timeLeft > 0) return;
    if (Sprite* tile = getTouchableTile(0)) GameLayer::end(static_cast<Node*>(tile));
}

void GameRace::tick(float) {
    if (started) showTimeLeft();
}

// Clamps the display only; timeLeft keeps its negative value, which nextLevel() clamps for itself.
void GameRace::showTimeLeft() { timeLabel->setString(std::string(timeToCStr(std::max(0.0f, timeLeft))) + "\""); }

void GameRace::touch(Sprite* tile) {
    GameLayer::touch(tile);
    ++totalTiles;
    // A score equal to the target is not written: at a target of 30 the label shows 29 but not 30,
    // and refreshTopBar() sets it to 0 for the next level.
    if (score % target != 0) countLabel->setString(std::to_string(score));
}

void GameRace::push() {
    course.push(*this, target, finishBlock);
    // The level ends when its last tap's slide does. That moment is known to the instant here; the frame that
    // sees the slide end comes up to a frame later, by a different part of a frame at each rate.
    if (score == target) levelEndLeft = timeLeft - pushDuration;
}

void GameRace::complete() {
    if (gameOver || score != target) return; // once per level
    timeLeft = levelEndLeft;
    nextLevel();
}

// The same red for each ending, whichever node it is asked about.
Color3B GameRace::getEndColor(Node*) { return kRed; }

// Passes on the tiles of the whole run, not the level's score: 30 in level 1 and 12 in level 2
// make 42.
void GameRace::end(const Color3B& colour) { endWithColor(colour, totalTiles); }
