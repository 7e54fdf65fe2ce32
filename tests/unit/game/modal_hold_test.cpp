// A running mode waits under any modal layer (a notice, the busy indicator) and goes on when the last one
// goes; what the mode had paused itself stays paused.
#include <gtest/gtest.h>

#include <climits>

#include "Helper/Share/NetWork/HttpBase.h"
#include "ModeFixture.h"
#include "actions/ActionManager.h"
#include "actions/Actions.h"
#include "game/KeyLanes.h"
#include "game/ModeHold.h"
#include "input/EventDispatcher.h"
#include "ui/LoadingLayer.h"
#include "ui/PopupLayer.h"

namespace eng::test {
namespace {

class ModalHoldTest : public ModeFixture {
protected:
    void SetUp() override {
        ModeFixture::SetUp();
        Node* overlay = Node::create();
        overlay->setContentSize(Director::instance().getWinSize());
        Director::instance().setNotificationNode(overlay);
    }
    static bool paused(Node* node) { return Director::instance().getScheduler().isTargetPaused(node); }
};

TEST_F(ModalHoldTest, TheModeWaitsUnderEveryModalLayerUntilTheLastGoes) {
    GameLayer* mode = startMode(kModeTimed, 0);
    ASSERT_NE(mode, nullptr);
    runFrames(1);
    // A node the mode paused on its own, and one moving.
    Node* own = Node::create();
    Node* moving = Node::create();
    mode->addChild(own);
    mode->addChild(moving);
    own->pause();
    moving->runAction(MoveBy::create(10, {100, 0}));
    runFrames(2);

    PopupLayer* notice = PopupLayer::create("Notice", "The server is under maintenance", nullptr, "OK", nullptr);
    notice->show(HttpBase::kMaintenancePopupTag);
    EXPECT_TRUE(ModeHold::isHolding());
    EXPECT_TRUE(paused(mode) && paused(moving));
    const float x = moving->getPositionX();
    ASSERT_TRUE(LoadingLayer::show("Loading"));
    notice->dismiss();
    runFrames(30); // the notice is gone; the busy indicator still holds the run
    EXPECT_EQ(PopupLayer::getPopupLayer(HttpBase::kMaintenancePopupTag), nullptr);
    EXPECT_TRUE(ModeHold::isHolding());
    EXPECT_FLOAT_EQ(moving->getPositionX(), x) << "no action ran";

    LoadingLayer::dismiss();
    EXPECT_FALSE(ModeHold::isHolding());
    EXPECT_FALSE(paused(mode));
    EXPECT_TRUE(paused(own)) << "what the mode paused stays paused";
    runFrames(2);
    EXPECT_GT(moving->getPositionX(), x) << "the run goes on";
}

TEST_F(ModalHoldTest, AModeThatStartsUnderADialogWaitsAndOneThatLeavesIsLetGo) {
    PopupLayer::create("Notice", nullptr, nullptr, "OK", nullptr)->show(7);
    GameLayer* mode = startMode(kModeTimed, 0);
    ASSERT_NE(mode, nullptr);
    EXPECT_TRUE(paused(mode)) << "entered the stage under the dialog";
    Director::instance().runWithScene(Scene::create()); // the mode leaves while the dialog is up
    EXPECT_FALSE(ModeHold::isHolding());
}

TEST_F(ModalHoldTest, LaneKeysPutNoFingerOnADialog) {
    GameLayer* mode = startMode(kModeClassic, 0);
    ASSERT_NE(mode, nullptr);
    runFrames(1);
    // Heard first, before the dialog's own listener: it sees every finger that comes down.
    int fingers = 0;
    EventListenerTouchOneByOne* watcher = EventListenerTouchOneByOne::create();
    watcher->onTouchBegan = [&fingers](Touch*, Event*) { return ++fingers, false; };
    Director::instance().getEventDispatcher().addEventListenerWithFixedPriority(watcher, INT_MIN);
    PopupLayer::create("Quit", "Do you really want to leave the game?", nullptr, "End Game", "Play On")->show(9);
    runFrames(30);

    KeyLanes keys;
    for (char key : std::string(KeyLanes::kFourLanesDefault) + KeyLanes::kOneTouchDefault) {
        keys.press(key);
        keys.release(key);
    }
    EXPECT_EQ(fingers, 0) << "a lane names a column of the board, which the dialog covers";
    EXPECT_NE(PopupLayer::getPopupLayer(9), nullptr);
    Director::instance().getEventDispatcher().removeEventListener(watcher);
}

} // namespace
} // namespace eng::test
