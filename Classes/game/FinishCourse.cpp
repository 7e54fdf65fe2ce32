#include "game/FinishCourse.h"

#include <algorithm>

#include "actions/Actions.h"
#include "game/GameLayer.h"
#include "game/TileRules.h"
#include "scene/Sprite.h"

using namespace eng;

namespace {
constexpr const char* kBlockPicture = "whiteBlock.png";
constexpr int kColorGreen = 4;
} // namespace

FinishCourse::FinishCourse() = default;

FinishCourse::~FinishCourse() = default;

Sprite* FinishCourse::makeFinishBlock(GameLayer& board, int length) {
    const Size size = board.getContentSize();
    Sprite* block = Sprite::create(kBlockPicture, {0, 0, size.width, size.height * 2});
    block->setColor(TILE_COLORS[kColorGreen]);
    block->setAnchorPoint({0, 0});
    block->setPosition(0, static_cast<float>(length + 1) * board.tileSize.height);
    block->setVisible(false);
    board.tileNode->addChild(block, 2);
    return block;
}

Action* FinishCourse::finishingSlide(GameLayer& board) {
    if (finish_ && !finish_->getTarget()) return finish_.get();
    // None yet, or the kept one still running: that one is left to finish.
    const Vec2 twoRows{0, -2 * board.tileSize.height};
    finish_ = Sequence::create({EaseSineOut::create(MoveBy::create(board.pushDuration, twoRows)),
                                CallFunc::create([&board] { board.complete(); })});
    return finish_.get();
}

void FinishCourse::push(GameLayer& board, int length, Sprite*& block) {
    // The course's last row exists once rowsGenerated reaches its length; from then on the board only slides.
    if (static_cast<unsigned>(board.rowsGenerated) < static_cast<unsigned>(length)) {
        board.GameLayer::push();
        return;
    }
    if (!block) block = makeFinishBlock(board, length);
    block->setVisible(true);
    const float duration = board.pushDuration;
    const int count = std::min(board.columns, static_cast<int>(board.activeTiles.size()));
    for (int i = 0; i < count; ++i) {
        // Run on the tile itself: recycling stops it, so a row is never handed back twice.
        board.activeTiles[i]->runAction(
            tiles::idleRecycleStep(recycles_, duration, [&board](Node* node) { board.recycleTile(node); }));
    }
    if (board.score == length) {
        board.scrollNode->runAction(finishingSlide(board));
        return;
    }
    tiles::markTappedRowsPassed(board.activeTiles, board.columns);
    board.scrollNode->runAction(tiles::idleSlideStep(slides_, duration, board.tileSize.height));
}
