/*
 * Runs a three-lane dodging game in which the road moves and the runner keeps its height. Each
 * frame of play scrolls the side strips and the blocks by the same distance, tests for a hit and
 * then scores a block that has gone by. Touch handlers change the runner's lane through its tag
 * and a short slide, and the bot drives the same path with made-up swipes. Strips and blocks come
 * from pools ordered oldest first, so adding at the top and recycling at the bottom work on
 * opposite ends.
 */
#include "game/GameRunning.h"

#include <cstdlib>

#include "Sound.h"
#include "actions/Actions.h"
#include "game/AutoplayInput.h"
#include "input/EventListener.h"
#include "math/Random.h"
#include "scene/Sprite.h"

using namespace eng;

namespace {
constexpr const char* kBlockPicture = "whiteBlock.png";
constexpr float kLaneMoveSeconds = 0.1f;
} // namespace

GameRunning* GameRunning::create(int subMode) {
    return createAutoreleased<GameRunning>(subMode);
}

GameRunning::GameRunning(int subMode_) : MiniGameLayer(subMode_) {}

int GameRunning::lane() const { return runner->getTag(); }

// The centre of the middle lane: with strips of 20 and lanes of 200, x is 20 + 300 = 320. It reads
// the runner's size, so the runner must exist.
Vec2 GameRunning::runnerStart() const {
    return {stripWidth + laneWidth * 1.5f, runner->getContentSize().height * 0.5f + 100};
}

bool GameRunning::init() {
    if (!MiniGameLayer::init()) return false;
    if (subMode == kFaster) speed *= 1.5f;
    const Size size = getContentSize();
    if (!layPieces(size.height, false, [this](float y) { return addSideBarRow(y); }, "GameRunning::init()"))
        return false;
    // The strip's width is known only once a row has been laid, and the lane width, both slides,
    // the dividers, the runner and the blocks are all measured from it. On a width of 640 with
    // strips of 20, a lane is (640 - 40) / 3 = 200.
    stripWidth = sideBars.active.front()->getContentSize().width;
    blockSpacing = size.height * 0.8f;
    laneWidth = (size.width - 2 * stripWidth) / 3;
    moveLeft_ = MoveBy::create(kLaneMoveSeconds, {-laneWidth, 0});
    moveRight_ = MoveBy::create(kLaneMoveSeconds, {laneWidth, 0});

    for (int line = 1; line <= 2; ++line) {
        Sprite* divider = Sprite::create(kBlockPicture, {0, 0, 1, size.height});
        divider->setColor({0, 0, 0});
        divider->setAnchorPoint({0.5f, 0});
        divider->setPosition(stripWidth + line * laneWidth, 0);
        addChild(divider);
    }
    const auto runnerHeight = static_cast<float>(static_cast<double>(laneWidth) * 1.2);
    runner = Sprite::create(kBlockPicture, {0, 0, laneWidth, runnerHeight});
    runner->setColor({0, 0, 0});
    addChild(runner);
    runner->setPosition(runnerStart());

    arrows = Node::create();
    const Rect box = runner->getBoundingBox();
    Sprite* left = Sprite::create("jiantouL.png");
    left->setAnchorPoint({1, 0.5f});
    left->setPosition(box.getMinX(), runner->getPositionY());
    Sprite* right = Sprite::create("jiantouR.png");
    right->setAnchorPoint({0, 0.5f});
    right->setPosition(box.getMaxX(), runner->getPositionY());
    arrows->addChild(left);
    arrows->addChild(right);
    addChild(arrows);
    setReadyHint(arrows);

    // Comes after the runner and the lane width are set, because it places the runner and sizes
    // the first block.
    reload();
    EventListenerTouchOneByOne* listener = addTouchListener();
    listener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    listener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    // A cancelled touch must free the swipe as well: if its id stayed in swipeFinger_, touches
    // with other ids could not steer until the next reload.
    auto lift = [this](Touch* t, Event*) {
        if (t->getId() == swipeFinger_) swipeFinger_ = -1;
    };
    listener->onTouchEnded = lift;
    listener->onTouchCancelled = lift;
    scheduleUpdate();
    return true;
}

void GameRunning::reload() {
    MiniGameLayer::reload();
    recycleAll(blocks);
    showScore(0);
    // scrollBlocks reads the front and back of the active blocks without a check, so one block
    // must be there before the first frame.
    addBlock(aboveTheTop());
    runner->stopAllActions();
    runner->setPosition(runnerStart());
    runner->setTag(1);
    swipeFinger_ = -1;
}

// Pools -------------------------------------------------------------------------------------------------------

Sprite* GameRunning::dequeueBar() {
    return takeSprite(sideBars, this, [] { return Sprite::create("groudL.png"); });
}

void GameRunning::recycleSideBar() { recycleOldest(sideBars); }

float GameRunning::addSideBarRow(float y) {
    Sprite* left = dequeueBar();
    Sprite* right = dequeueBar();
    right->setFlippedX(true);
    left->setAnchorPoint({0, 0});
    left->setPosition(0, y);
    right->setAnchorPoint({1, 0});
    right->setPosition(getContentSize().width, y);
    return left->getContentSize().height;
}

Sprite* GameRunning::dequeueBlock() {
    const Rect cut{0, 0, laneWidth, blockHeight()};
    return takeSprite(blocks, this, [&] { return Sprite::create(kBlockPicture, cut); }, {255, 0, 0});
}

void GameRunning::recycleBlock() { recycleOldest(blocks); }

void GameRunning::addBlock(float y) {
    Sprite* block = dequeueBlock();
    // The draw is 0, 1 or 2, which puts the centre 0.5, 1.5 or 2.5 lane widths from the left
    // strip.
    const float laneX = static_cast<float>(Random::shared().below(3)) + 0.5f;
    block->setPosition(stripWidth + laneX * block->getContentSize().width, y); // the block is as wide as a lane
}

float GameRunning::aboveTheTop() const { return getContentSize().height + blockHeight() * 0.5f; }

float GameRunning::blockHeight() const { return static_cast<float>(laneWidth * 1.2); }

// Frames ------------------------------------------------------------------------------------------------------

void GameRunning::update(float dt) {
    if (gameState != kPlaying) return;
    const float distance = speed * framesIn(dt);
    scrollSideBars(distance);
    scrollBlocks(distance);
    checkCollison();
    // The hit test may just have ended the run; then nothing more is scored in this frame.
    if (gameState == kPlaying) scorePassedBlock();
}

void GameRunning::scrollSideBars(float distance) {
    const auto& bars = sideBars.active;
    for (Sprite* bar : bars) bar->setPositionY(bar->getPositionY() - distance);
    const Sprite* newest = bars.back();
    // Pieces are anchored at their bottom edge, so the next row is due when the newest one's
    // bottom reaches the top of the screen. It starts exactly at that row's top, which leaves no
    // gap whatever the frame's distance was.
    if (newest->getPositionY() <= getContentSize().height)
        addSideBarRow(newest->getPositionY() + newest->getContentSize().height);
    const Sprite* oldest = bars.front();
    if (oldest->getPositionY() + oldest->getContentSize().height <= 0) {
        // Two calls, as a row is a left and a right piece at the same height and both leave
        // together.
        recycleSideBar();
        recycleSideBar();
    }
}

void GameRunning::scrollBlocks(float distance) {
    const auto& active = blocks.active;
    for (Sprite* block : active) block->setPositionY(block->getPositionY() - distance);
    // A block is due once the newest is a spacing below the top edge; it goes where it would have been had
    // it come just above the edge at that moment, not at the edge now: otherwise each gap would grow by part
    // of a frame's fall, and the course would change with the display's refresh rate.
    const float late = getContentSize().height - (active.back()->getPositionY() + blockSpacing + blockHeight() * 0.5f);
    // With a height of 960, a spacing of 768 and blocks 240 high, a block is due when the newest
    // centre is at 72. If the frame took it to 65, late is 7 and the new centre is 1080 - 7 =
    // 1073, still 1008 above the other.
    if (late >= 0) addBlock(aboveTheTop() - late);
    const Sprite* oldest = active.front();
    if (oldest->getPositionY() + oldest->getContentSize().height * 0.5f <= 0) recycleBlock();
}

void GameRunning::checkCollison() {
    // 60 % of the runner: a block that only grazes a corner passes.
    Rect box = runner->getBoundingBox();
    // Moving the origin by 0.2 and keeping 0.6 of the size leaves 0.2 on the far side, so the box
    // stays centred. The origin must move before the size shrinks, as it uses the full size.
    box.origin.x += box.size.width * 0.2f;
    box.origin.y += box.size.height * 0.2f;
    box.size.width *= 0.6f;
    box.size.height *= 0.6f;
    for (Sprite* block : blocks.active) {
        if (!box.intersectsRect(block->getBoundingBox())) continue;
        // Leaving kPlaying at once makes update return early, so the road stands still while the
        // block blinks; the result follows 0.3 s later.
        gameState = kHit;
        block->runAction(Sequence::create({Blink::create(0.3f, 3), CallFunc::create([this] { gotoGameOver(); })}));
        return;
    }
}

void GameRunning::scorePassedBlock() {
    const size_t oldest = oldestUnpassed(blocks);
    if (oldest >= blocks.active.size()) return;
    // A block has passed when its top is below the runner's full box, not the smaller one used for
    // hits. One block per frame is enough, as they are spaced far apart.
    if (blocks.active[oldest]->getBoundingBox().getMaxY() >= runner->getBoundingBox().getMinY()) return;
    Sound::playTouchEffect(false);
    scorePassed(blocks.active[oldest]);
}

// Touches -----------------------------------------------------------------------------------------------------

bool GameRunning::onTouchBegan(Touch* touch, Event*) {
    startIfReady();
    // One swipe at a time: a second finger must not move the start of the first one's swipe.
    if (gameState == kPlaying && swipeFinger_ < 0) {
        swipeFinger_ = touch->getId();
        touchStart = touch->getLocation();
    }
    return true;
}

void GameRunning::onTouchMoved(Touch* touch, Event*) {
    if (gameState != kPlaying || touch->getId() != swipeFinger_) return;
    if (runner->getNumberOfRunningActions() > 0) return; // still moving
    // The start stays where the touch began, so a long swipe moves on once the first move is done.
    const float dx = touch->getLocation().x - touchStart.x;
    // A finger held 40 to the right of its start takes the runner from lane 0 to 1, and a later
    // move event from 1 to 2, where the lane check stops it.
    if (dx > swipeThreshold && lane() != 2) {
        moveRunnerBy(1);
    } else if (dx < -swipeThreshold && lane() != 0) {
        moveRunnerBy(-1);
    }
}

void GameRunning::moveRunnerBy(int lanes) {
    // The tag changes before the slide starts, so lane() names the lane being entered, while the
    // hit test follows the position on screen.
    runner->setTag(lane() + lanes);
    runner->runAction(lanes > 0 ? moveRight_.get() : moveLeft_.get());
}

void GameRunning::gotoGameOver() {
    Sound::playErrorEffect();
    showResult(Color3B{82, 63, 57}, score);
}

void GameRunning::autoplayStep(AutoplayInput& input) {
    if (!botMayAct()) return;
    const Vec2 at = runner->getPosition();
    if (gameState == kReady) {
        input.tap(at);
        return;
    }
    if (runner->getNumberOfRunningActions() > 0) return;
    // The nearest block still to come in the runner's lane, once it is about 20 frames away: blocks come
    // 0.8 H apart, so the lane beside it is clear for long enough.
    const size_t next = oldestUnpassed(blocks);
    if (next >= blocks.active.size()) return;
    Sprite* block = blocks.active[next];
    // The cut to int turns a centre into a lane: with strips of 20 and lanes of 200, x 520 gives
    // 2.5 and so lane 2.
    const int blockLane = static_cast<int>((block->getPositionX() - stripWidth) / laneWidth);
    if (blockLane != lane() || block->getBoundingBox().getMinY() - runner->getBoundingBox().getMaxY() > speed * 20)
        return;
    // 20 is above the swipe threshold of 5, so a single move event is enough to change lanes.
    const float dx = lane() == 0 ? 20.0f : -20.0f; // towards the middle, or out of it to the left
    input.press(0, at);
    input.move(0, {at.x + dx, at.y});
    input.release(0, {at.x + dx, at.y});
}
