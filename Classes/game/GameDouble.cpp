#include "game/GameDouble.h"

#include "base/Director.h"
#include "input/EventDispatcher.h"
#include "input/EventListener.h"
#include "input/Touch.h"
#include "math/Random.h"
#include "scene/Sprite.h"

using namespace eng;

namespace {
constexpr Color3B kWhite{245, 245, 245};
constexpr Color3B kStartRow{249, 231, 24};
constexpr Color3B kWrongTap{252, 62, 57};
constexpr Color3B kClassicColours[2] = {{134, 179, 85}, {125, 95, 61}};
constexpr Color3B kTwinsLeft{251, 5, 60};
constexpr Color3B kTwinsRight{14, 9, 254};
// The result bands; the right TWINS band is not the tile's blue.
constexpr Color3B kClassicBands[2] = {{134, 179, 85}, {125, 95, 61}};
constexpr Color3B kTwinsBands[2] = {{251, 5, 60}, {14, 98, 254}};
constexpr Color3B kPlainBands[2] = {{255, 255, 255}, {255, 255, 255}};
constexpr int kClassic = 0;
constexpr int kTwins = 1;
} // namespace

GameDouble::GameDouble(int subMode_) : GameArcade(subMode_) {}

GameDouble::~GameDouble() {
    if (multiTouchListener) Director::instance().getEventDispatcher().removeEventListener(multiTouchListener);
}

bool GameDouble::init() {
    if (!GameArcade::init()) return false;
    setSpeed(0);
    // Both fingers of one event are judged together, so the one-by-one listener gives way.
    EventDispatcher& dispatcher = Director::instance().getEventDispatcher();
    dispatcher.removeEventListener(touchListener);
    touchListener = nullptr;
    multiTouchListener = EventListenerTouchAllAtOnce::create();
    multiTouchListener->onTouchesBegan = [this](const std::vector<Touch*>& t, Event* e) { onTouchesBegan(t, e); };
    multiTouchListener->onTouchesEnded = [this](const std::vector<Touch*>& t, Event* e) { onTouchesEnded(t, e); };
    dispatcher.addEventListenerWithSceneGraphPriority(multiTouchListener, this);
    return true;
}

// Rows --------------------------------------------------------------------------------------------------------

uint32_t GameDouble::pickBlackColumns() {
    const int first = getBlackTileIndex();
    int second = first;
    if (subMode == kClassic && columns > 1) {
        do {
            second = getBlackTileIndex();
        } while (second == first);
    } else if (subMode == kTwins) {
        second = columns - first - 1;
    }
    return (1u << first) | (1u << second);
}

void GameDouble::placeRow(float y) {
    const uint32_t black = pickBlackColumns();
    for (int i = 0; i < columns; ++i) {
        Sprite* tile = getFreeTile();
        tile->setPosition((i + 0.5f) * tileSize.width, y);
        const int tag = (black >> i) & 1u ? kTileBlack : kTileWhite;
        tile->setTag(tag);
        tile->setColor(getDoubleTileColor(tag, i));
    }
}

void GameDouble::reset() {
    clearBoard();
    for (int r = 1; r < rows; ++r) placeRow((r + 0.5f) * tileSize.height);
}

void GameDouble::newRow() {
    // As the endless board's: one tile height above the last row, not counted.
    placeRow(activeTiles.empty() ? 0.5f * tileSize.height : activeTiles.back()->getPositionY() + tileSize.height);
}

Color3B GameDouble::getDoubleTileColor(int tag, int column) {
    if (tag == kTileStart) return kStartRow;
    if (tag != kTileBlack) return kWhite;
    if (subMode == kClassic) return kClassicColours[Random::shared().below(2)];
    if (subMode == kTwins) return column < columns / 2 ? kTwinsLeft : kTwinsRight;
    return kWhite;
}

// Touches -----------------------------------------------------------------------------------------------------

void GameDouble::onTouchesBegan(const std::vector<Touch*>& touches, Event*) {
    if (gameOver) return;
    // The row a white tap is judged in is the one that was lowest when the fingers landed, not the one
    // left after the first finger took its tiles.
    const int whiteRowStart = activeRowStart();
    for (Touch* t : touches) {
        if (gameOver) return; // one white finger ends the run: the others of the event are not judged
        judgeFinger(tileNode->convertTouchToNodeSpace(t), whiteRowStart);
    }
}

void GameDouble::judgeFinger(Vec2 point, int whiteRowStart) {
    // Every touchable tile is tried, not only the first hit: one finger may land on two neighbours.
    for (Sprite* tile : activeTiles)
        if (isTouchable(tile)) tryTouchableTile(tile, point);
    if (whiteRowStart < 0) return; // nothing was left to tap: there is no row to judge a white tap in
    const int rowEnd = std::min(whiteRowStart + columns, static_cast<int>(activeTiles.size()));
    for (int i = whiteRowStart; i < rowEnd; ++i) {
        Sprite* tile = activeTiles[i];
        if (tile->getTag() == kTileWhite && tile->getBoundingBox().containsPoint(point)) {
            flashWrongTile(tile);
            end(static_cast<Node*>(tile));
            return;
        }
    }
}

void GameDouble::onTouchesEnded(const std::vector<Touch*>&, Event*) {}

// Ends --------------------------------------------------------------------------------------------------------

void GameDouble::end(Node* tile) {
    const Color3B* bands = subMode == kClassic ? kClassicBands : subMode == kTwins ? kTwinsBands : kPlainBands;
    endOnBands(tile, bands, 2);
}

void GameDouble::endOnBands(Node* tile, const Color3B* colours, int count) {
    if (!tile) return;
    if (tile->getTag() == kTileWhite || tile->getTag() == kTileBomb) {
        GameArcade::end(kWrongTap);
        return;
    }
    const Size size = getContentSize();
    const float width = size.width / count;
    Node* background = Node::create();
    for (int i = 0; i < count; ++i) {
        Sprite* band = Sprite::create("whiteBlock.png", {0, 0, width, size.height});
        band->setAnchorPoint({0, 0});
        band->setPosition(i * width, 0);
        band->setColor(colours[i]);
        background->addChild(band);
    }
    endOnResultScreen(background, score);
}

void GameDouble::autoplayStep(AutoplayInput& input) { autoplayEveryDueTile(input); }
