#include "game/GameSweep.h"

#include <array>
#include <cmath>
#include <cstdlib>

#include "Helper/Share/LocalizedString.h"
#include "Sound.h"
#include "actions/Actions.h"
#include "game/AutoplayInput.h"
#include "game/GridNode.h"
#include "input/EventListener.h"
#include "math/Random.h"
#include "scene/Sprite.h"
#include "text/Label.h"

using namespace eng;

namespace {
constexpr int kSide = GameSweep::kSide;
constexpr float kPlayerGridY = 150;
constexpr float kTargetTopMargin = 20;
constexpr float kDescentSeconds = 5;
constexpr float kFadeSeconds = 0.3f;
constexpr Color3B kResultColour{252, 62, 57};
const int kStartCells[kSide] = {0, 3, 6}; // the left column

/// The occupied cells of `grid`, ascending (one per row when the grid is whole), into `cells`; false unless
/// there are exactly kSide. Read in place: the bot and the match check ask every frame.
bool occupiedCells(const GridNode& grid, GameSweep::Cells& cells) {
    if (grid.nodes.size() != kSide) return false;
    size_t k = 0;
    for (const auto& entry : grid.nodes) cells[k++] = entry.first;
    return true;
}
} // namespace

GameSweep* GameSweep::create(int subMode) { return createAutoreleased<GameSweep>(subMode); }

GameSweep::GameSweep(int subMode_) : MiniGameLayer(subMode_) {}

GameSweep::~GameSweep() = default;

// The blocks begin in the left column just to fill the grid with one block per row; reload() deals
// them out before play.
GridNode* GameSweep::addGrid(float y) {
    GridNode* grid = GridNode::create(kSide, kSide);
    grid->setPosition(getContentSize().width * 0.5f - grid->getContentSize().width * 0.5f, y);
    addChild(grid);
    for (int cell : kStartCells) {
        Sprite* block = Sprite::create("whiteBlock.png");
        block->setTextureRect({0, 0, GridNode::kCell, GridNode::kCell});
        block->setColor(Color3B::BLACK);
        grid->addNode(block, cell);
    }
    return grid;
}

// Measures targetGrid itself, so the grid must exist first; init() therefore adds it at 0 and
// moves it straight afterwards.
Vec2 GameSweep::targetHome() const {
    return {getContentSize().width * 0.5f - targetGrid->getContentSize().width * 0.5f,
            getContentSize().height - targetGrid->getContentSize().height - kTargetTopMargin};
}

void GameSweep::addHelp(const char* english, const char* chinese, float side) {
    Sprite* picture = Sprite::create(LocalizedString::picture(english, chinese));
    const Size size = getContentSize();
    picture->setPosition(size.width * 0.5f, size.height * 0.5f + side * (picture->getContentSize().height * 0.5f + 10));
    helpNode->addChild(picture);
}

bool GameSweep::init() {
    if (!MiniGameLayer::init()) return false;
    const Size size = getContentSize();
    scoreLabel->setPositionX(size.width * 0.2f); // top left, clear of the target grid
    playerGrid = addGrid(kPlayerGridY);
    targetGrid = addGrid(0);
    targetGrid->setPosition(targetHome());

    const float drop = playerGrid->getPositionY() + playerGrid->getContentSize().height - targetGrid->getPositionY();
    descent = Sequence::create(MoveBy::create(kDescentSeconds, {0, drop}), CallFunc::create([this] {
                                   gameState = kOver;
                                   gotoGameOver();
                               }));
    // The fade of a new deal, the same at every match.
    playerDeal_ = Sequence::create(FadeOut::create(kFadeSeconds), CallFunc::create([this] { shuffleGrid(); }),
                                   FadeIn::create(kFadeSeconds), CallFunc::create([this] { dealing = false; }));
    targetDeal_ = Sequence::create(FadeOut::create(kFadeSeconds), FadeIn::create(kFadeSeconds),
                                   CallFunc::create([this] { targetGrid->runAction(descent.get()); }));

    helpNode = Node::create();
    addChild(helpNode);
    setReadyHint(helpNode);
    addHelp("helpFinger4.png", "helpFinger4CN.png", 1);
    if (subMode == kMirror) {
        addHelp("helpFinger4_2.png", "helpFinger4_2CN.png", -1);
    } else {
        addHelp("helpFinger4_1.png", "helpFinger4_1CN.png", -1);
    }

    reload();
    auto* listener = addTouchListener();
    listener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    listener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    listener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    return true;
}

void GameSweep::reload() {
    MiniGameLayer::reload();
    showScore(0);
    selectedIndex = -1;
    dealing = false;
    for (GridNode* grid : {playerGrid, targetGrid}) {
        grid->stopAllActions();
        grid->stopSlides();
        grid->setOpacity(255);
    }
    targetGrid->setPosition(targetHome());
    shuffleGrid();
}

GameSweep::Cells GameSweep::getRandomIndex() {
    Cells cells;
    for (int row = 0; row < kSide; ++row) cells[row] = kSide * row + static_cast<int>(Random::shared().below(kSide));
    return cells;
}

void GameSweep::shuffleGrid() {
    const Cells player = getRandomIndex();
    Cells target = getRandomIndex();
    // A deal the player's grid already answers (in MIRROR a pattern that is its own upside-down image of
    // the target) would score nothing until a block is moved away and back: it is dealt again.
    while (target == player || matches(player, target)) target = getRandomIndex();
    playerGrid->repositionNode(player);
    targetGrid->repositionNode(target);
}

int GameSweep::columnFor(std::span<const int> target, int row) const {
    return target[subMode == kMirror ? kSide - 1 - row : row] % kSide;
}

bool GameSweep::matches(std::span<const int> player, std::span<const int> target) const {
    if (player.size() != kSide || target.size() != kSide) return false;
    for (int row = 0; row < kSide; ++row)
        if (player[row] % kSide != columnFor(target, row)) return false;
    return true;
}

int GameSweep::wantedColumn(int row) const {
    Cells target;
    if (!occupiedCells(*targetGrid, target)) return -1;
    return columnFor(target, row);
}

bool GameSweep::checkMatch() const {
    if (subMode != kSame && subMode != kMirror) return false;
    Cells player, target;
    if (!occupiedCells(*playerGrid, player) || !occupiedCells(*targetGrid, target)) return false;
    return matches(player, target);
}

void GameSweep::startPlaying() { targetGrid->runAction(descent.get()); }

bool GameSweep::onTouchBegan(Touch* touch, Event*) {
    startIfReady();
    if (gameState == kOver) return true; // claimed and ignored
    const int cell = playerGrid->getTouchIdx(touch->getLocation());
    if (!dealing && playerGrid->hasNode(cell) && !playerGrid->isSliding(cell)) selectedIndex = cell;
    Sound::playTouchEffect(false);
    return true;
}

void GameSweep::onTouchMoved(Touch* touch, Event*) {
    if (gameState == kOver || selectedIndex < 0 || dealing) return;
    const int cell = playerGrid->getTouchIdx(touch->getLocation());
    // The target cell must lie in the block's own row: from cell 3 a drag to 5 counts, one to 2
    // does not. Each row holds one block, so the cell aimed at is free.
    if (cell < 0 || cell == selectedIndex || cell / kSide != selectedIndex / kSide) return;
    playerGrid->moveNode(selectedIndex, cell, [this] { afterMove(); });
    // One touch gives one slide; the block has to be picked again to move further.
    selectedIndex = -1;
}

// Lifting the finger leaves selectedIndex alone; a slide, a match or reload() clears it.
void GameSweep::onTouchEnded(Touch*, Event*) {}

void GameSweep::afterMove() {
    // A slide that lands after the end changes nothing: the game has been scored once.
    if (gameState == kOver || !checkMatch()) return;
    solved();
}

void GameSweep::solved() {
    playPointSound();
    showScore(score + 1);
    targetGrid->stopAllActions();
    targetGrid->setPosition(targetHome());
    // No slide may land on the grid being dealt anew: each would re-enter its block under an old cell.
    playerGrid->stopSlides();
    selectedIndex = -1;
    dealing = true;
    playerGrid->runAction(playerDeal_.get());
    targetGrid->runAction(targetDeal_.get());
}

void GameSweep::gotoGameOver() {
    Sound::playErrorEffect();
    showResult(kResultColour, score);
}

bool GameSweep::nextBotBeat(float dt) {
    // A beat is a slide and one 60 Hz frame long: a slide ends at most a frame late at 60 Hz or faster,
    // so its block is free again on the next beat.
    constexpr int kBeat = static_cast<int>(GridNode::kSlideSeconds * 60 + 0.5f) + 1;
    constexpr double kSlack = 1e-3; // frame steps summed in floats land a hair off a whole frame count
    botClock_ += static_cast<double>(dt) * 60;
    const auto beat = static_cast<long>(std::floor(botClock_ / kBeat + kSlack));
    const bool next = beat > botBeat_;
    botBeat_ = beat;
    return next;
}

void GameSweep::autoplayStep(AutoplayInput& input) {
    constexpr int kFinger = 0;
    // Moves only on the first frame of each beat of the bot's clock: moving the frame after a slide ends
    // would lose what that frame ran past the end, at every move, and more of it the slower the display.
    const bool onBeat = nextBotBeat(input.frameStep());
    if (input.isDown(kFinger)) { // the drag's last frame: lift where it moved to
        input.release(kFinger, heldAt_);
        return;
    }
    if (!botMayAct() || dealing) return;
    if (gameState == kReady) {
        input.tap({getContentSize().width * 0.5f, getContentSize().height * 0.5f});
        return;
    }
    if (!onBeat) return;
    Cells cells;
    if (!occupiedCells(*playerGrid, cells)) return;
    for (int cell : cells)
        if (playerGrid->isSliding(cell)) return;
    for (int row = 0; row < kSide; ++row) {
        const int column = cells[row] % kSide;
        const int wanted = wantedColumn(row);
        if (wanted < 0 || column == wanted) continue;
        const int next = cells[row] + (wanted > column ? 1 : -1);
        input.press(kFinger, playerGrid->convertToWorldSpace(playerGrid->getNodePosition(cells[row])));
        heldAt_ = playerGrid->convertToWorldSpace(playerGrid->getNodePosition(next));
        input.move(kFinger, heldAt_);
        return;
    }
}
