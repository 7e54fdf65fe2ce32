// A running mode waits under any modal layer (a notice, the busy indicator) and goes on when the last one
// goes; what the mode had paused itself stays paused.
#include <gtest/gtest.h>

#include "Helper/Share/NetWork/HttpBase.h"
#include "ModeFixture.h"
#include "actions/ActionManager.h"
#include "actions/Actions.h"
#include "game/ModeHold.h"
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

} // namespace
} // namespace eng::test
