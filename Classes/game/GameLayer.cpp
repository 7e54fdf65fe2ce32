/*
 * Runs a tap-the-black-tile board. activeTiles holds the tiles in play, oldest row first, and a
 * row is a run of `columns` entries in it. A touch passes through judgeTouch() to touch(), which
 * scores, scrolls one row and adds another, or to end(), which leads to the result screen.
 * Scrolling moves scrollNode and leaves tile positions alone, so rows can be placed by the last
 * tile's position. Sprites and actions circulate between pools. init() has to run before reload(),
 * which needs its nodes and tile size; reload() leaves the board waiting, and the first accepted
 * tap calls start().
 */
#include "game/GameLayer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "Sound.h"
#include "actions/Actions.h"
#include "base/Assert.h"
#include "base/Clock.h"
#include "base/Director.h"
#include "game/AutoplayInput.h"
#include "game/Pool.h"
#include "game/Results.h"
#include "game/TileRules.h"
#include "input/EventDispatcher.h"
#include "render/TextureCache.h"
#include "scene/ProgressTimer.h"
#include "scene/Sprite.h"
#include "text/Label.h"

using namespace eng;

// Indexed by tile type, which is also the tag a tile carries, so the order of the entries has to
// agree with the kTile constants.
const Color3B TILE_COLORS[6] = {{245, 245, 245}, {32, 32, 32}, {249, 231, 24},
                                {252, 62, 57},   {83, 215, 105}, {166, 166, 166}};
const Color3B BLINK_COLORS[6] = {{81, 102, 86}, {140, 255, 12}, {76, 51, 255},
                                 {229, 0, 102}, {255, 216, 0},  {12, 255, 140}};

namespace {
// One picture serves the tiles, the progress bar and the flying copies; setColor() gives each its
// colour.
constexpr const char* kTilePicture = "whiteBlock.png";
constexpr const char* kDroppedPicture = "dropped.png";
constexpr int kColorRed = 3;

using tiles::randomBelow;

} // namespace

GameLayer::GameLayer(int subMode_) : BaseGameLayer(subMode_) {}

GameLayer::~GameLayer() {
    // The listener's callbacks capture this, so it has to leave the dispatcher before the layer is
    // gone. The pointer is still null when init() returned early.
    if (touchListener) Director::instance().getEventDispatcher().removeEventListener(touchListener);
}

// Initialisation ----------------------------------------------------------------------------------------------

bool GameLayer::init() {
    if (!Layer::init()) return false;
    const Size size = getContentSize();
    boardNode = Node::create();
    boardNode->setContentSize(size);
    // With its anchor and position both at the centre, the board turns in place when reverse()
    // rotates it.
    boardNode->setAnchorPoint({0.5f, 0.5f});
    boardNode->setPosition(size.width * 0.5f, size.height * 0.5f);
    addChild(boardNode);
    scrollNode = Node::create();
    boardNode->addChild(scrollNode);
    tileNode = Node::create();
    scrollNode->addChild(tileNode);

    Director& director = Director::instance();
    // Fixed here from `columns` and `rows`, before the pool and the start label are built from it.
    // A 640 by 960 layer with 4 columns and 4 rows gives tiles of 160 by 240.
    tileSize = {size.width / columns, size.height / rows};
    tileScale = tiles::gapScale(tileSize);

    buildTilePool();
    buildStartLabel();
    buildScoreGroup();
    buildProgressBar();
    loadSelectedColors();

    touchListener = EventListenerTouchOneByOne::create();
    touchListener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    touchListener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    director.getEventDispatcher().addEventListenerWithSceneGraphPriority(touchListener, this);
    return true;
}

Sprite* GameLayer::newTileSprite() {
    Sprite* tile = Sprite::create(kTilePicture, {0, 0, tileSize.width, tileSize.height});
    tileNode->addChild(tile);
    return tile;
}

void GameLayer::buildTilePool() {
    Director::instance().getTextureCache().addImage(kTilePicture);
    // Three rows more than fit on the board: 4 columns and 4 rows make 28 tiles. The number is no
    // limit, since getFreeTile() also passes a factory for new ones.
    const int count = columns * (rows + 3);
    freeTiles.reserve(count * 2);
    activeTiles.reserve(count * 2);
    for (int i = 0; i < count; ++i) {
        Sprite* tile = newTileSprite();
        // A pooled tile stays a child of tileNode and is merely hidden, so taking one into play
        // needs no change to the scene tree.
        tile->setVisible(false);
        freeTiles.push_back(tile);
    }
}

void GameLayer::buildStartLabel() {
    startLabel = tiles::makeStartLabel(tileSize.width);
    // A child of scrollNode, so the label moves along with the tile it lies on.
    scrollNode->addChild(startLabel);
}

void GameLayer::buildScoreGroup() {
    const Size size = getContentSize();
    scoreLabel = Label::createWithBMFont("score_font.fnt", "00000000");
    scoreLabel->setVisible(false);
    scoreLabel->setScale(0.8f);
    scoreLabel->setColor(TILE_COLORS[kColorRed]);
    scoreBackground = Sprite::create("numBg.png");
    const float pictureHeight = scoreBackground->getContentSize().height;
    // Stretches the background to the label's drawn height plus 10: a label 50 high at scale 0.8
    // needs 40 + 10 = 50, so a picture 25 high gets scale 2. A picture without height keeps its
    // scale, as the division would fail.
    if (pictureHeight > 0)
        scoreBackground->setScaleY((scoreLabel->getContentSize().height * scoreLabel->getScaleY() + 10) / pictureHeight);
    scoreBackground->setVisible(false);
    scoreBackground->setOpacity(150);
    Node* group = Node::create();
    group->addChild(scoreBackground);
    group->addChild(scoreLabel);
    // Puts the top edge of the stretched background 10 below the top of the layer. With a picture
    // 25 high at scale 2 on a layer 960 high, the centre lies at 960 - 25 - 10 = 925.
    const float y = size.height - pictureHeight * 0.5f * scoreBackground->getScaleY() - 10;
    scoreBackground->setPosition(size.width * 0.5f, y);
    scoreLabel->setPosition(size.width * 0.5f, y);
    addChild(group);
}

void GameLayer::buildProgressBar() {
    const Size size = getContentSize();
    Sprite* bar = Sprite::create(kTilePicture, {0, 0, size.width, 5});
    bar->setColor({255, 0, 0});
    progressBar = ProgressTimer::create(bar);
    progressBar->setType(ProgressTimer::Type::Bar);
    progressBar->setAnchorPoint({0, 1});
    progressBar->setPosition(0, size.height);
    // The midpoint at the left and a change rate along x alone make the bar grow from left to
    // right.
    progressBar->setMidpoint({0, 0});
    progressBar->setBarChangeRate({1, 0});
    progressBar->setPercentage(0);
    progressBar->setVisible(false);
    addChild(progressBar);
}

void GameLayer::loadSelectedColors() { selectedColors = tiles::selectedColors(); }

// Pools -------------------------------------------------------------------------------------------------------

Sprite* GameLayer::getFreeTile() {
    // The tile joins activeTiles here, so the order in which a line asks for its tiles becomes
    // their order within the row.
    Sprite* tile = takeFromPool(freeTiles, activeTiles, [this] { return newTileSprite(); },
                                [](Sprite* reused) { reused->setVisible(true); });
    // A reused tile may still have the scale of an interrupted tap animation. Its tag, colour and
    // position are also left over, and the caller has to set them.
    tile->setScale(tileScale.x, tileScale.y);
    return tile;
}

void GameLayer::recycleTile(Node* tile) {
    if (!tile) return;
    tile->setVisible(false);
    // Actions stop before the tile enters the free list; otherwise a flash or tint could go on
    // colouring it in its next row.
    tile->stopAllActions();
    recycleTapAnimation(tile);
    giveBackToPool(activeTiles, freeTiles, static_cast<Sprite*>(tile));
}

Action* GameLayer::getTapAnimation() {
    RefPtr<Action> animation;
    // Reuses a finished animation if there is one. The caller has to store the result as the
    // tile's user object, because recycleTapAnimation() finds it there.
    if (freeTapAnimations.empty()) {
        // The callback is handed the node it ran on, so the same action can later serve another
        // tile.
        animation = Sequence::create({EaseExponentialOut::create(ScaleTo::create(0.15f, tileScale.x, tileScale.y)),
                                      CallFuncN::create([this](Node* node) { recycleTapAnimation(node); })});
        animation->setTag(tapActionTag);
    } else {
        animation = freeTapAnimations.front();
        freeTapAnimations.erase(freeTapAnimations.begin());
    }
    // This reference keeps the action alive after the local one ends, which makes the raw pointer
    // returned below valid.
    busyTapAnimations.push_back(animation);
    return animation.get();
}

void GameLayer::recycleTapAnimation(Node* tile) {
    // An empty user object means the animation was already handed back, so the finish callback and
    // recycleTile() may both come here for the same tile.
    if (!tile || !tile->getUserObject()) return;
    // Holds the animation while the tile and the busy list let go of it, until the free list takes
    // it over.
    RefPtr<Action> animation = static_cast<Action*>(tile->getUserObject());
    tile->setUserObject(nullptr);
    tile->stopActionByTag(animation->getTag());
    std::erase(busyTapAnimations, animation);
    freeTapAnimations.push_back(animation);
}

// Rows --------------------------------------------------------------------------------------------------------

float GameLayer::tileExtent(BoardAxis axis) const { return axis == BoardAxis::Vertical ? tileSize.height : tileSize.width; }

Sprite* GameLayer::lineTile(int index, float at) {
    Sprite* tile = getFreeTile();
    // Places are centres: index 2 with tiles 160 wide stands at 2.5 * 160 = 400.
    if (travelAxis() == BoardAxis::Vertical) tile->setPosition((index + 0.5f) * tileSize.width, at);
    else tile->setPosition(at, (index + 0.5f) * tileSize.height);
    return tile;
}

void GameLayer::placeLine(float at, int blackIndex) {
    for (int i = 0; i < columns; ++i) {
        Sprite* tile = lineTile(i, at);
        // A blackIndex outside 0 to columns - 1 matches no place and gives a line of white tiles.
        const int tag = i == blackIndex ? kTileBlack : kTileWhite;
        tile->setTag(tag);
        tile->setColor(getTileColor(tag));
    }
}

void GameLayer::clearBoard() {
    // No column has index -1, so the first row drawn has no predecessor to repeat.
    lastBlackIndex = -1;
    scrollNode->setPosition(0, 0);
    // Moves the tiles over by hand and empties the list afterwards; recycleTile() would remove
    // entries from the list while it is being walked.
    for (Sprite* tile : activeTiles) {
        tile->setVisible(false);
        freeTiles.push_back(tile);
        recycleTapAnimation(tile);
    }
    activeTiles.clear();
    const float first = 0.5f * tileExtent(travelAxis());
    for (int i = 0; i < columns; ++i) {
        Sprite* tile = lineTile(i, first);
        // The start row is neither black nor white, so judgeTouch() neither scores it nor ends the
        // run on it.
        tile->setTag(kTileStart);
        tile->setColor(TILE_COLORS[kTileStart]);
    }
}

void GameLayer::reset() {
    clearBoard();
    const BoardAxis axis = travelAxis();
    const int lines = axis == BoardAxis::Vertical ? rows : columns;
    for (int line = 1; line < lines; ++line) placeLine((line + 0.5f) * tileExtent(axis), getBlackTileIndex());
}

void GameLayer::reload() {
    BaseGameLayer::reload();
    reset();
    // Needs the rows that reset() has just laid, since the label goes onto the lowest black tile.
    if (Sprite* first = getTouchableTile(0)) {
        startLabel->setPosition(first->getPosition());
        startLabel->setOpacity(255);
        startLabel->setVisible(true);
    }
    // The start row does not count: with 4 rows the count begins at 3, and the first newRow()
    // makes it 4.
    rowsGenerated = rows - 1;
    score = 0;
    startTime = static_cast<long>(Clock::now());
    slackCount = slackLimit = repeatCount = 0;
    started = gameOver = false;
    scoreLabel->setVisible(true);
    scoreBackground->setVisible(true);
    setScore("00");
    // Forgets the tile pressed last, so that a touch ending after the reload does not rescale it.
    setUserObject(nullptr);
}

void GameLayer::start() {
    // Cuts off a pop-up from popupStart() that may still be running on the label.
    startLabel->stopAllActions();
    startLabel->setVisible(false);
    started = true;
}

void GameLayer::newRow() {
    ++rowsGenerated;
    const BoardAxis axis = travelAxis();
    const float extent = tileExtent(axis);
    // Measured from the newest tile and independent of the scroll: after a row centred at 840 with
    // height 240, the next stands at 1080. An empty board begins again at half a tile.
    const float at = activeTiles.empty() ? 0.5f * extent : along(activeTiles.back()->getPosition(), axis) + extent;
    placeLine(at, getBlackTileIndex());
}

int GameLayer::getBlackTileIndex() { return tiles::nextBlackColumn(columns, repeatLimit, repeatCount, lastBlackIndex); }

Color3B GameLayer::getTileColor(int type) const {
    // Drawn anew for each black tile, so a row's colour says nothing about its type; the tag
    // decides that.
    if (type == kTileBlack && !selectedColors.empty()) return selectedColors[randomBelow(static_cast<int>(selectedColors.size()))];
    // Guards the six-entry table: a type outside 0 to 5 gets the white entry.
    if (type < 0 || type > 5) return TILE_COLORS[kTileWhite];
    return TILE_COLORS[type];
}

bool GameLayer::isTouchable(Node* tile) { return tile && tile->getTag() == kTileBlack; }

Sprite* GameLayer::getTouchableTile(int n) {
    // n falls only on touchable tiles. With n = 1 the first one lowers it to 0 and the second is
    // returned; if the tiles run out first, the answer is null.
    for (Sprite* tile : activeTiles)
        if (isTouchable(tile) && n-- == 0) return tile;
    return nullptr;
}

// Touches -----------------------------------------------------------------------------------------------------

int GameLayer::activeRowStart() {
    // Asks through the virtual isTouchable(), so a mode that overrides it also changes which row
    // is active.
    return tiles::firstRowHolding(activeTiles, columns, [this](Sprite* tile) { return isTouchable(tile); });
}

bool GameLayer::rowHasTouchable(int row) {
    const int first = row * columns;
    // The second bound covers a last row that is not full. Row 2 of a 4-column board covers
    // indices 8 to 11.
    for (int i = first; i < first + columns && i < static_cast<int>(activeTiles.size()); ++i)
        if (isTouchable(activeTiles[i])) return true;
    return false;
}

bool GameLayer::tryTouchableTile(Sprite* tile, Vec2 point) {
    // Along the travel the neighbours are the next rows; across it, the row's own white tiles.
    const tiles::TapBox box = !widensTouchArea(*tile)                 ? tiles::TapBox::Exact
                              : travelAxis() == BoardAxis::Vertical ? tiles::TapBox::Upright
                                                                    : tiles::TapBox::Sideways;
    if (!tiles::acceptsTap(tile, point, tileScale, slackCount, slackLimit, box)) return false;
    touch(tile);
    return true;
}

void GameLayer::flashWrongTile(Sprite* tile) { tiles::flashWrongTile(tile); }

bool GameLayer::judgeTouch(Touch* touchInfo, bool wholeBoard, bool errorSound) {
    if (gameOver) return false;
    const int start = activeRowStart();
    // A touch on a board with nothing left to tap finishes the run and is claimed, wherever it
    // lands.
    if (start < 0) {
        complete();
        return true;
    }
    // Converted into the tiles' own space, which takes in both the scroll and a turned board, so
    // the point compares directly with tile positions.
    const Vec2 point = tileNode->convertTouchToNodeSpace(touchInfo);
    const size_t count = activeTiles.size();
    const size_t last = wholeBoard ? count : std::min<size_t>(start + columns, count);
    // Touchable tiles go first, over the whole range. Their boxes can be widened, so a point may
    // lie in a black tile's box and in a white neighbour too, and the black one has to win.
    for (size_t i = start; i < last; ++i) {
        Sprite* tile = activeTiles[i];
        if (isTouchable(tile) && tryTouchableTile(tile, point)) return true;
    }
    for (size_t i = start; i < last; ++i) {
        Sprite* tile = activeTiles[i];
        // Tiles with other tags are passed over, so a second tap on a tapped tile does not end the
        // run.
        if (tile->getTag() == kTileWhite && tile->getBoundingBox().containsPoint(point)) {
            flashWrongTile(tile);
            end(static_cast<Node*>(tile));
            if (errorSound) Sound::playErrorEffect();
            return true;
        }
    }
    return false;
}

bool GameLayer::onTouchBegan(Touch* touchInfo, Event*) { return judgeTouch(touchInfo, false, true); }

void GameLayer::onTouchEnded(Touch*, Event*) {
    if (!tapAnimationEnabled) {
        auto* pressed = dynamic_cast<Sprite*>(getUserObject());
        // A hidden tile has gone back to the pool in the meantime; getFreeTile() sets its scale
        // when it is next used.
        if (pressed && pressed->isVisible()) pressed->setScale(tileScale.x, tileScale.y);
    }
    setUserObject(nullptr);
}

void GameLayer::touch(Sprite* tile) {
    if (!tile) return;
    ++score;
    tile->setColor(tiles::paleOf(tile->getColor()));
    // Has to precede push(), whose first step looks for the tapped tag to decide which rows are
    // passed.
    tile->setTag(kTileTapped);
    setUserObject(tile);
    push();
    if (tapAnimationEnabled) {
        // Shrinks the tile by 40 on each side length, and the animation brings it back to
        // tileScale. A tile of 160 by 240 starts at scales 0.75 and about 0.83.
        tile->setScale((tileSize.width - 40) / tileSize.width, (tileSize.height - 40) / tileSize.height);
        Action* animation = getTapAnimation();
        tile->setUserObject(animation);
        tile->runAction(animation);
    } else {
        tile->setScale(tileScale.x, tileScale.y);
    }
    if (!started) start();
    // init() leaves the bar hidden, so progress is followed only where something has shown it.
    if (progressBar->isVisible()) progress();
    Sound::playTouchEffect(true);
}

void GameLayer::markTappedRowsPassed() { tiles::markTappedRowsPassed(activeTiles, columns); }

Action* GameLayer::getPushAction() {
    // Quick taps can begin a step before the last one has ended, so each push takes an idle action
    // instead of restarting a shared one.
    return tiles::idleScrollStep(pushActions_, pushDuration, tileSize.height, [this] { done(); });
}

void GameLayer::push() {
    markTappedRowsPassed();
    scrollNode->runAction(getPushAction());
    // The new row is added at once, while the old one leaves only when the step calls done(). The
    // board therefore holds an extra row for each step still under way.
    newRow();
}

void GameLayer::done() {
    // Each call removes the front entry, so the loop takes the oldest row. After the first tap
    // that is the start row; the row just tapped stays until the next step ends.
    for (int i = 0; i < columns && !activeTiles.empty(); ++i) recycleTile(activeTiles.front());
}

// Does nothing by itself; judgeTouch() calls it once no touchable tile is left.
void GameLayer::complete() {}

// The bot ------------------------------------------------------------------------------------------------------

Sprite* GameLayer::autoplayTarget() { return getTouchableTile(0); }

std::optional<Vec2> GameLayer::autoplayPoint(Sprite& tile, const AutoplayInput& input) { return rhythmPoint(tile, input); }

std::optional<Vec2> GameLayer::rhythmPoint(Sprite& tile, const AutoplayInput& input) {
    if (!input.tapDue()) return std::nullopt;
    const Vec2 centre = tile.getParent()->convertToWorldSpace(tile.getPosition());
    return AutoplayInput::onScreen(centre) ? std::optional<Vec2>(centre) : std::nullopt;
}

std::optional<Vec2> GameLayer::lanePoint(int lane) {
    const int start = activeRowStart();
    if (gameOver || start < 0 || lane < 0 || lane >= columns) return std::nullopt;
    const size_t first = static_cast<size_t>(start);
    const size_t end = std::min(first + static_cast<size_t>(columns), activeTiles.size());
    // Keys follow the screen, not the board: an upside-down board shows its first column on the right.
    for (size_t i = first; i < end; ++i) {
        // Ranks the tile by counting those of its row that come before it on screen. On an
        // upside-down board with tiles at x = 560, 400, 240 and 80, the last has none before it
        // and answers lane 0.
        int before = 0;
        for (size_t j = first; j < end; ++j) before += screenLane(*activeTiles[j]) < screenLane(*activeTiles[i]);
        if (before == lane) return pressablePoint(*activeTiles[i]);
    }
    return std::nullopt;
}

float GameLayer::screenLane(const Sprite& tile) const {
    const Vec2 point = tile.getParent()->convertToWorldSpace(tile.getPosition());
    // Left to right across an upright board; top to bottom across a board on its side.
    return travelAxis() == BoardAxis::Vertical ? point.x : -point.y;
}

Vec2 GameLayer::pressablePoint(const Sprite& tile) {
    Vec2 point = tile.getParent()->convertToWorldSpace(tile.getPosition());
    // A row scrolling out at its leaving edge: press the part of the tile still on screen, as a finger must.
    const BoardAxis axis = travelAxis();
    const float centre = along(point, axis);
    const float far = centre + tileExtent(axis) / 2;
    // With a height of 240, a centre at -20 has its far edge at 100, so the press moves to 1. At
    // -130 the far edge is -10, nothing is left to press, and the point stays off screen.
    if (centre < 1 && far > 1) (axis == BoardAxis::Vertical ? point.y : point.x) = 1;
    return point;
}

void GameLayer::autoplayStep(AutoplayInput& input) {
    if (gameOver) return;
    Sprite* tile = autoplayTarget();
    if (!tile || !tile->isVisible()) return;
    if (std::optional<Vec2> point = autoplayPoint(*tile, input)) input.tap(*point);
}

// Ends --------------------------------------------------------------------------------------------------------

void GameLayer::setScore(const char* text) { scoreLabel->setString(text ? text : ""); }

void GameLayer::end() {}

// Sets the flag alone, without the pause and result screen of endOnResultScreen().
void GameLayer::end(GameOverDef*) { gameOver = true; }

void GameLayer::endOnResultScreen(const ResultBackground& background, int finalScore) {
    if (hasResultScreen()) return; // a run ends once
    pause();
    // From here on judgeTouch(), lanePoint() and autoplayStep() return at once.
    gameOver = true;
    presentResult(background, finalScore);
}

void GameLayer::end(const Color3B& colour) { endOnResultScreen(colour, score); }

void GameLayer::endWithColor(const Color3B& colour, int finalScore) { endOnResultScreen(colour, finalScore); }

void GameLayer::endWithFileName(const char* fileName, int finalScore) {
    // A null name is replaced first, because std::string cannot be built from a null pointer.
    endOnResultScreen(std::string(fileName ? fileName : ""), finalScore);
}

void GameLayer::end(Node* tile) {
    if (!tile) return;
    const int tag = tile->getTag();
    // A wrongly tapped white tile or a bomb gives a red result screen; another tile, such as a
    // missed black one, lends it the colour from getEndColor().
    const Color3B colour = (tag != kTileWhite && tag != kTileBomb) ? getEndColor(tile) : TILE_COLORS[kColorRed];
    end(colour);
}

Color3B GameLayer::getEndColor(Node* tile) { return tile ? tile->getColor() : TILE_COLORS[kColorRed]; }

// Effects -----------------------------------------------------------------------------------------------------

void GameLayer::miss(Sprite* tile) {
    if (!tile) return;
    // Read before the tint begins, since each of the three rounds has to return to it.
    const Color3B own = tile->getColor();
    auto tint = [](Color3B c) { return EaseExponentialOut::create(TintTo::create(0.1f, c.r, c.g, c.b)); };
    tile->runAction(Repeat::create(Sequence::create({tint(Color3B::WHITE), tint(own)}), 3));
    back(tile);
    pause();
}

void GameLayer::back(Sprite* tile) {
    if (!tile) return;
    // The missed tile comes to rest in the second line from the leaving edge.
    const BoardAxis axis = travelAxis();
    // Taken in board space, after the scroll. With a height of 240, a tile at -120 needs a step of
    // 360 + 120 + 1 = 481 and comes to rest at 361.
    const float at = along(convert(tile->getPosition()), axis);
    // The callback runs after the move of 0.15 seconds, and this reference keeps the sprite alive
    // until then.
    RefPtr<Sprite> missed = tile;
    scrollNode->runAction(Sequence::create(
        {EaseSineOut::create(MoveBy::create(0.15f, alongAxis(axis, 1.5f * tileExtent(axis) - at + 1))),
         CallFunc::create([this, missed] { end(static_cast<Node*>(missed.get())); })}));
}

void GameLayer::errorAnimation(Sprite* tile) {
    if (!tile) return;
    Sprite* marker = markers.take(Director::instance().getTextureCache().addImage(kDroppedPicture));
    // Only x follows the tile; the marker's lower edge stays at 150, so one that is 60 high is
    // centred at 180.
    marker->setPosition(convert(tile->getPosition()).x, marker->getContentSize().height * 0.5f + 150);
    markers.pop(marker, this, 2);
}

void GameLayer::moveBlackTile(int from, int to) {
    const int count = static_cast<int>(activeTiles.size());
    if (!ENG_ASSERT(from >= 0 && from < count && to >= 0 && to < count, "GameLayer::moveBlackTile() - index out of range"))
        return;
    Sprite* a = activeTiles[from];
    Sprite* b = activeTiles[to];
    // The reference stays valid for the rest of the method because no other flight is added in it;
    // growing the list could move the entries.
    TileFlight& flight = tileFlights_[idleTileFlight()];
    Sprite* copy = flight.copy.get();
    copy->setScale(1);
    copy->setColor(a->getColor());
    copy->setPosition(a->getPosition());
    // Having a parent is what marks the flight as busy for idleTileFlight().
    tileNode->addChild(copy);
    a->setColor(TILE_COLORS[kTileWhite]);
    // The tags change at once and the colour follows on landing. Until then the new tile still
    // looks as before but already counts as black, and the old one already counts as white.
    b->setTag(a->getTag());
    a->setTag(kTileWhite);
    flight.target = b;
    flight.destination = b->getPosition();
    copy->runAction(flight.flight.get());
}

size_t GameLayer::idleTileFlight() {
    for (size_t i = 0; i < tileFlights_.size(); ++i)
        if (!tileFlights_[i].copy->getParent()) return i;
    // Entries are added at the end and not removed, so the index captured below keeps naming the
    // same flight.
    const size_t i = tileFlights_.size();
    // The callbacks find their flight by index: the list may move as it grows.
    auto land = [this, i](Node* node) { node->setPosition(tileFlights_[i].destination); };
    auto arrive = [this, i](Node* node) {
        TileFlight& flight = tileFlights_[i];
        const RefPtr<Sprite> target = std::move(flight.target);
        colourMovedTile(target.get(), flight.destination, node->getColor());
        // Comes last because it makes the flight available again; the copy itself lives on through
        // the reference in its TileFlight.
        node->removeFromParent();
    };
    // The copy shrinks for 0.2 seconds, jumps to its destination while it has no size, and grows
    // back for 0.3 seconds before it hands over its colour.
    tileFlights_.push_back({Sprite::create(kTilePicture, {0, 0, tileSize.width, tileSize.height}),
                            Sequence::create({EaseIn::create(ScaleTo::create(0.2f, 0), 2), CallFuncN::create(land),
                                              EaseElasticOut::create(ScaleTo::create(0.3f, 1), 0.8f),
                                              CallFuncN::create(arrive)}),
                            nullptr,
                            {}});
    return i;
}

void GameLayer::colourMovedTile(Sprite* tile, Vec2 destination, Color3B colour) {
    // Half a second has passed: the tile may have been tapped, or its row recycled and the sprite reused
    // elsewhere; only a tile still waiting at its place takes the colour.
    if (std::find(activeTiles.begin(), activeTiles.end(), tile) == activeTiles.end()) return;
    if (tile->getPosition() != destination) return;
    // A tile that is white again keeps its colour: its black has been moved on in the meantime.
    const int tag = tile->getTag();
    if (tag == kTileBlack) tile->setColor(colour);
    else if (tag == kTileTapped || tag == kTilePassed) tile->setColor(tiles::paleOf(colour));
}

int GameLayer::randomColumnOtherThan(int column) {
    // With a single column the loop below could never find another one.
    if (columns <= 1) return column;
    int n;
    do {
        n = randomBelow(columns);
    } while (n == column);
    return n;
}

void GameLayer::tileMove(int row) {
    if (row > 40) log("move row %d", row);
    // `row` counts from the lowest row still in activeTiles, not from the beginning of the run.
    const int first = row * columns;
    int blackColumn = -1;
    for (int i = 0; i < columns && first + i < static_cast<int>(activeTiles.size()); ++i)
        if (activeTiles[first + i]->getTag() == kTileBlack) {
            blackColumn = i;
            break;
        }
    if (!ENG_ASSERT(blackColumn >= 0, "GameLayer::tileMove() - the row holds no black tile")) return;
    moveBlackTile(first + blackColumn, first + randomColumnOtherThan(blackColumn));
}

void GameLayer::tileBlink() {
    // Changes the colour and not the tag, so the tiles can be tapped as before, and touch() pales
    // the colour they have at that moment.
    for (Sprite* tile : activeTiles)
        if (tile->getTag() == kTileBlack) tile->setColor(BLINK_COLORS[randomBelow(6)]);
}

void GameLayer::reverse() {
    boardNode->setRotation(boardNode->getRotation() + 180);
    // The label turns with the board as its descendant; another half turn of its own makes 360
    // degrees and keeps it upright.
    startLabel->setRotation(startLabel->getRotation() + 180);
}

void GameLayer::popupStart() {
    // Read before the scale is set to 0, because it is the size the pop-up grows to.
    const float scale = startLabel->getScale();
    startLabel->setScale(0);
    startLabel->runAction(EaseBackOut::create(ScaleTo::create(0.25f, scale)));
    startLabel->setVisible(true);
    startLabel->setOpacity(255);
    // Cancels the board's rotation, so the text reads upright whichever way the board is turned.
    startLabel->setRotation(-boardNode->getRotation());
    if (Sprite* first = getTouchableTile(0)) startLabel->setPosition(first->getPosition());
}

// The casts avoid integer division, which would give 0 for a score of 10 with a target of 40
// instead of 0.25. progressTarget must not be 0.
void GameLayer::progress() { progress(static_cast<float>(score) / static_cast<float>(progressTarget)); }

void GameLayer::progress(float fraction) {
    progressBar->setPercentage(fraction * 100);
    // Goes from red through yellow at 0.5 to green: 0.25 gives {255, 127, 0} and 0.75 gives {127,
    // 255, 0}. The fraction has to lie between 0 and 1 for the results to fit in a byte.
    Color3B colour = fraction > 0.5f
                         ? Color3B{static_cast<uint8_t>((2 - 2 * fraction) * 255), 255, 0}
                         : Color3B{255, static_cast<uint8_t>(2 * fraction * 255), 0};
    if (Sprite* bar = progressBar->getSprite()) bar->setColor(colour);
}

const char* GameLayer::timeToCStr(float seconds) {
    static char buffer[Results::kTimeTextCapacity];
    return Results::timeText(buffer, seconds);
}

// From scrollNode's space into the board's: after a scroll of 240 down, a tile at (400, 360) is
// found at (400, 120).
Vec2 GameLayer::convert(Vec2 point) { return scrollNode->getNodeToParentTransform().apply(point); }

void GameLayer::backToHome(Ref*) {
    static long lastBackTime = 0;
    const long now = static_cast<long>(Clock::now());
    // Pauses when the clock has advanced by at most 1 since the previous call: calls at 100 and
    // 101 pause, calls at 100 and 102 do not. The time is static and thus shared between layers.
    if (now - lastBackTime <= 1) pause();
    lastBackTime = now;
}
