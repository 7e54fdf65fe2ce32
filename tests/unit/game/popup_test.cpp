// The modal popup and the loading layer on the overlay node, through the real dispatcher and action manager.
#include <memory>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "StartupLayer.h"
#include "base/Log.h"
#include "platform/TouchInput.h"
#include "scene/Scene.h"
#include "scene/Sprite.h"
#include "text/Label.h"
#include "ui/LoadingLayer.h"
#include "ui/NineSliceSprite.h"
#include "ui/PopupLayer.h"

namespace eng::test {
namespace {

// Writes each callback down as one line of text, so a test can check which calls came, in what
// order and from which popup, with a single comparison of the list.
class RecordingDelegate : public PopupDelegate {
public:
    // The name tells two delegates apart when both write to the same list, as in the test with a
    // lower and an upper popup.
    explicit RecordingDelegate(std::vector<std::string>* calls, std::string name = "d")
        : calls_(calls), name_(std::move(name)) {}
    // Button 1 of the popup with tag 113 gives "d clicked 1 of 113".
    void popupLayerClickedButtonAtIndex(PopupLayer* popup, int index) override {
        calls_->push_back(name_ + " clicked " + std::to_string(index) + " of " + std::to_string(popup->getTag()));
    }
    // Reads the tag from the popup, so the popup must still be alive when it reports its end.
    void popupLayerDismissed(PopupLayer* popup) override {
        calls_->push_back(name_ + " dismissed " + std::to_string(popup->getTag()));
    }

private:
    // Not owned. It points at the fixture's list, which outlives the delegates because they are
    // local to the test bodies.
    std::vector<std::string>* calls_;
    std::string name_;
};

class PopupTest : public GameFixture {
protected:
    // Gives each test a running scene and an overlay as the notification node. The popups and the
    // loading layer attach to that node, and without one nothing is shown.
    void SetUp() override {
        GameFixture::SetUp();
        Director& d = Director::instance();
        d.runWithScene(Scene::create());
        Node* overlay = Node::create();
        overlay->setContentSize(d.getWinSize());
        d.setNotificationNode(overlay);
    }
    void TearDown() override {
        // The current loading layer is static state. One left over would make show() return false
        // in the next test. Tests that showed no loading layer come through here too.
        LoadingLayer::dismiss();
        GameFixture::TearDown();
    }
    Node* overlay() { return Director::instance().getNotificationNode(); }
    // Shows at once but runs no frames, so the popup is still at the start of its show animation
    // on return. Call settle() before a tap that should count.
    PopupLayer* showTwoButtons(int tag, PopupDelegate* delegate) {
        PopupLayer* popup = PopupLayer::create("Title", "A message", delegate, "Yes", "No");
        popup->show(tag);
        return popup;
    }
    // Goes through the node's own transform, so the panel's scale at this moment is included. Take
    // the point just before tapping, because it shifts while the panel grows.
    static Vec2 centreOf(Node* node) {
        const Size s = node->getContentSize();
        return node->convertToWorldSpace({s.width / 2, s.height / 2});
    }
    void tap(Vec2 p) {
        input_.down(0, p, 0);
        input_.up(0, p, 0);
    }
    // 20 frames of 1/60 s are about 0.33 s, while 0.25 s needs 15.
    void settle() { runFrames(20); } // past the 0.25 s animations
    TouchInput input_;
    std::vector<std::string> calls_;
};

TEST_F(PopupTest, PanelGrowsByTitleAndMessageFromTheBareBodyAndButtonRow) {
    // The nulls leave out title, message, delegate and both button texts. One button still
    // remains, with the default text "OK" and the full 540 width that two buttons share as 270
    // each.
    PopupLayer* bare = PopupLayer::create(nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_FLOAT_EQ(bare->getPanel()->getContentSize().height, 176);
    EXPECT_EQ(bare->getButton(1), nullptr);
    EXPECT_FLOAT_EQ(bare->getButton(0)->getContentSize().width, 540);
    auto* ok = dynamic_cast<Label*>(bare->getButton(0)->getChildren().front().get());
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->getString(), "OK");

    PopupLayer* full = PopupLayer::create("Quit", "Do you really want to leave the game?", nullptr, "End Game", "Play On");
    const float height = full->getPanel()->getContentSize().height;
    EXPECT_GT(height, 176 + 36 + 30);
    // The title's top sits 44 below the panel's top; the message's top 30 below the title's bottom.
    Node* title = nullptr;
    Node* message = nullptr;
    for (const auto& child : full->getPanel()->getChildren()) {
        auto* label = dynamic_cast<Label*>(child.get());
        if (label && label->getString() == "Quit") title = label;
        // rfind from position 0 can match only at the very start, so this is a prefix test.
        if (label && label->getString().rfind("Do you", 0) == 0) message = label;
    }
    ASSERT_TRUE(title && message);
    EXPECT_FLOAT_EQ(title->getPositionY(), height - 44);
    // The label's content height is in its own larger units, and its scale turns it into panel
    // units. With 1.2 pixels per unit, a title 50 high takes 50 / 1.2 = 41.67 units, which puts
    // the message 71.67 below the title's position.
    EXPECT_FLOAT_EQ(message->getPositionY(), title->getPositionY() - title->getContentSize().height * title->getScaleY() - 30);
    EXPECT_FLOAT_EQ(full->getButton(0)->getContentSize().width, 270);
    EXPECT_FLOAT_EQ(full->getButton(1)->getContentSize().width, 270);

    // The quit dialog's empty message takes no room: the panel is as high as with no message at all.
    PopupLayer* titleOnly = PopupLayer::create("Quit", nullptr, nullptr, "End Game", "Play On");
    PopupLayer* emptyMessage = PopupLayer::create("Quit", "", nullptr, "End Game", "Play On");
    EXPECT_FLOAT_EQ(emptyMessage->getPanel()->getContentSize().height, titleOnly->getPanel()->getContentSize().height);
    EXPECT_LT(titleOnly->getPanel()->getContentSize().height, height);
}

TEST_F(PopupTest, ALongButtonTextShrinksAndWrapsInsideTheButtonLessFiftyAndAShortOneKeepsItsSize) {
    PopupLayer* popup = PopupLayer::create(nullptr, nullptr, nullptr, "A very long button text that cannot fit", "No");
    auto* longLabel = dynamic_cast<Label*>(popup->getButton(0)->getChildren().front().get());
    auto* shortLabel = dynamic_cast<Label*>(popup->getButton(1)->getChildren().front().get());
    ASSERT_TRUE(longLabel && shortLabel);
    EXPECT_LE(longLabel->getContentSize().width * longLabel->getScaleX(), 270 - 50);
    EXPECT_LE(longLabel->getContentSize().height * longLabel->getScaleY(), 88);
    EXPECT_GT(longLabel->getStringNumLines(), 1);
    // Shrinking stops at half the asked font size. The rest of the fit has to come from wrapping,
    // hence the check for more than one line.
    EXPECT_GE(longLabel->getRenderedFontSize(), longLabel->getFontSize() / 2);
    EXPECT_EQ(shortLabel->getRenderedFontSize(), shortLabel->getFontSize());
}

TEST_F(PopupTest, TextIsDrawnAtTheFramesPixelSize) {
    // Panel units become 0.5 x (design width / 320) x the view's scale frame pixels once shown.
    PopupLayer* popup = PopupLayer::create("Quit", "Do you really want to leave the game?", nullptr, "End Game", "Play On");
    // 768 / 320 is 2.4, and half of that is 1.2 pixels per unit at a view scale of 1. A panel
    // label then needs a scale of 1 / 1.2 = 0.833 to be drawn one to one, and the button font
    // comes to 32 x 1.2 = 38.4.
    const float pixelsPerUnit = 0.5f * (768.0f / 320) * Director::instance().getScaleX();
    for (const auto& child : popup->getPanel()->getChildren()) {
        auto* label = dynamic_cast<Label*>(child.get());
        if (!label) continue;
        EXPECT_NEAR(label->getScaleX() * pixelsPerUnit, 1, 1e-4) << label->getString();
    }
    auto* button = dynamic_cast<Label*>(popup->getButton(0)->getChildren().front().get());
    ASSERT_NE(button, nullptr);
    // The half-pixel tolerance leaves room for a font size rounded to a whole number.
    EXPECT_NEAR(button->getFontSize(), 32 * pixelsPerUnit, 0.5f);
}

TEST_F(PopupTest, AMissingPanelPictureGivesNoPopupAndNoNineSlice) {
    // Both calls pass the same rectangle, so the picture alone decides between null and a sprite.
    EXPECT_EQ(NineSliceSprite::create("no_such_picture.png", {0, 0, 32, 16}), nullptr);
    EXPECT_NE(NineSliceSprite::create("white_circle.png", {0, 0, 32, 16}), nullptr);
}

TEST_F(PopupTest, ShowAddsItOnTopOfTheOverlayAndIgnoresTouchesWhileItGrows) {
    RecordingDelegate delegate(&calls_);
    PopupLayer* popup = showTwoButtons(113, &delegate);
    EXPECT_EQ(popup->getParent(), overlay());
    // This is the largest 32-bit int, so no sibling on the overlay can have a higher order.
    EXPECT_EQ(popup->getLocalZOrder(), 2147483647);
    EXPECT_EQ(PopupLayer::getPopupLayer(113), popup);
    // 5 frames are about 0.08 s, well inside the 0.25 s show animation.
    runFrames(5);
    tap(centreOf(popup->getButton(0)));
    EXPECT_TRUE(calls_.empty()) << "touches during the show animation press nothing";
    settle();
    EXPECT_EQ(popup->getOpacity(), 128);
    EXPECT_NEAR(popup->getPanel()->getScale(), 768.0f / 320, 1e-4);
    tap(centreOf(popup->getButton(1)));
    // The click is reported during the tap itself, before another frame runs. The dismissed call
    // follows once the closing animation is over, so a delegate hears the click first.
    EXPECT_EQ(calls_, std::vector<std::string>{"d clicked 1 of 113"});
    EXPECT_TRUE(popup->isDismissing());
    settle();
    EXPECT_EQ(calls_, (std::vector<std::string>{"d clicked 1 of 113", "d dismissed 113"}));
    EXPECT_EQ(PopupLayer::getPopupLayer(113), nullptr);
    EXPECT_EQ(overlay()->getChildrenCount(), 0u);
}

TEST_F(PopupTest, BackdropAndSlidingOffAButtonPressNothing) {
    // The delegate dies at the end of the body while popup 7 is still open, so teardown runs with
    // a popup whose delegate is already gone.
    RecordingDelegate delegate(&calls_);
    PopupLayer* popup = showTwoButtons(7, &delegate);
    settle();
    tap({20, 20}); // the dimmed backdrop
    const Vec2 button = centreOf(popup->getButton(0));
    input_.down(0, button, 0);
    EXPECT_EQ(popup->getButton(0)->getColor(), (Color3B{232, 232, 232}));
    // Leaving the button takes back the pressed colour and the pending click, so the lift that
    // follows does nothing and the popup stays open.
    input_.move(0, {20, 20}, 0);
    EXPECT_EQ(popup->getButton(0)->getColor(), Color3B::WHITE);
    input_.up(0, {20, 20}, 0);
    settle();
    EXPECT_TRUE(calls_.empty());
    EXPECT_EQ(PopupLayer::getPopupLayer(7), popup);
}

TEST_F(PopupTest, OnlyTheFingerThatPressedAButtonClicksIt) {
    RecordingDelegate delegate(&calls_);
    PopupLayer* popup = showTwoButtons(7, &delegate);
    settle();
    // One finger rests on the backdrop; a second slides onto "End Game"; the first lifts, then the second.
    input_.down(0, {20, 20}, 0);
    input_.down(1, {20, 40}, 0);
    input_.move(1, centreOf(popup->getButton(0)), 0);
    // Lifting the first finger must not hand its touch over to the second, which is on the button
    // by now but went down on the backdrop.
    input_.up(0, {20, 20}, 0);
    input_.up(1, centreOf(popup->getButton(0)), 0);
    settle();
    EXPECT_TRUE(calls_.empty()) << "no click from a finger that never pressed";
    EXPECT_EQ(PopupLayer::getPopupLayer(7), popup);
    tap(centreOf(popup->getButton(1)));
    EXPECT_EQ(calls_, std::vector<std::string>{"d clicked 1 of 7"}) << "a plain tap still clicks";
}

TEST_F(PopupTest, ThePopupDrawnOnTopOwnsTheTouchesNotTheOlderOneBelow) {
    RecordingDelegate lower(&calls_, "lower"), upper(&calls_, "upper");
    showTwoButtons(1, &lower);
    settle();
    // Both popups are shown the same way on the same overlay, so the later one has to win both the
    // drawing order and the touches.
    PopupLayer* top = showTwoButtons(2, &upper);
    settle();
    tap(centreOf(top->getButton(0)));
    EXPECT_EQ(calls_, std::vector<std::string>{"upper clicked 0 of 2"});
    settle();
    tap(centreOf(PopupLayer::getPopupLayer(1)->getButton(1)));
    EXPECT_EQ(calls_.back(), "lower clicked 1 of 1") << "once the top one is gone the lower one answers";
}

TEST_F(PopupTest, APopupOverTheSplashGetsItsTouches) {
    Director::instance().getRunningScene()->addChild(StartupLayer::startupLayer());
    RecordingDelegate delegate(&calls_);
    PopupLayer* popup = showTwoButtons(113, &delegate);
    settle();
    tap(centreOf(popup->getButton(0)));
    EXPECT_EQ(calls_, std::vector<std::string>{"d clicked 0 of 113"});
}

TEST_F(PopupTest, DismissTwiceRunsTheEndOnce) {
    RecordingDelegate delegate(&calls_);
    PopupLayer* popup = showTwoButtons(113, &delegate);
    settle();
    popup->dismiss();
    // 3 frames are 0.05 s, so the second dismiss() lands in the middle of the closing animation.
    runFrames(3);
    popup->dismiss();
    settle();
    EXPECT_EQ(calls_, std::vector<std::string>{"d dismissed 113"});
}

TEST_F(PopupTest, ADelegateDestroyedWhileItsPopupIsOpenIsForgotten) {
    auto delegate = std::make_unique<RecordingDelegate>(&calls_);
    PopupLayer* popup = showTwoButtons(113, delegate.get());
    settle();
    // The popup holds a plain pointer that the test can destroy at any time. It has to read null
    // straight away, with no frame in between, or the tap below would call into freed memory.
    delegate.reset();
    EXPECT_EQ(popup->getDelegate(), nullptr);
    tap(centreOf(popup->getButton(0)));
    settle();
    EXPECT_TRUE(calls_.empty());
    EXPECT_EQ(overlay()->getChildrenCount(), 0u) << "the popup still works: pressed, it goes";
}

TEST_F(PopupTest, AHiddenPopupIsNotFoundAndWithoutAnOverlayNothingIsShown) {
    PopupLayer* popup = showTwoButtons(5, nullptr);
    // The popup stays on the overlay, but the lookup by tag passes over it while it is invisible.
    popup->setVisible(false);
    EXPECT_EQ(PopupLayer::getPopupLayer(5), nullptr);
    Director::instance().setNotificationNode(nullptr);
    PopupLayer* orphan = PopupLayer::create("t", nullptr, nullptr, nullptr, nullptr);
    orphan->show(6);
    EXPECT_EQ(orphan->getParent(), nullptr);
    EXPECT_EQ(PopupLayer::getPopupLayer(6), nullptr);
}

// --- LoadingLayer ----------------------------------------------------------------------------------------------

class CancelTarget : public Ref {
public:
    static CancelTarget* create() { return createAutoreleased<CancelTarget>(); }
    bool init() { return true; }
    void cancel() { ++cancels; }
    int cancels = 0;
};

TEST_F(PopupTest, LoadingShowsOnceAtATimeWithTipsAndDotsInStep) {
    ASSERT_TRUE(LoadingLayer::show("Loading..."));
    LoadingLayer* layer = LoadingLayer::current();
    EXPECT_EQ(overlay()->getChildByTag(101), layer);
    EXPECT_EQ(layer->getTipsLabel()->getString(), "Loading...");
    EXPECT_EQ(layer->getCancelButton(), nullptr);
    EXPECT_FALSE(LoadingLayer::show("again"));
    // A refused show leaves the first layer and its text as they were, whichever of the two calls
    // was used.
    EXPECT_FALSE(LoadingLayer::unblockShow());
    EXPECT_EQ(layer->getTipsLabel()->getString(), "Loading...");
    EXPECT_EQ(overlay()->getChildrenCount(), 1u);
    // Dot i rests at W (0.6 - 0.05 i) from 1.01 + 0.2 i s to 1.31 + 0.2 i s of each 3.61 s cycle.
    std::vector<Node*> dots;
    // This layer was shown without a cancel button, which is a sprite too and would be counted
    // among the dots.
    for (const auto& child : layer->getChildren())
        if (dynamic_cast<Sprite*>(child.get())) dots.push_back(child.get());
    ASSERT_EQ(dots.size(), 5u);
    const float width = layer->getContentSize().width;
    double now = 0;
    // Steps whole frames up to an absolute time and overshoots by less than one frame. Since now
    // carries on across the calls, times must be passed in rising order.
    auto runTo = [&](double t) {
        while (now < t) {
            runFrames(1);
            now += 1.0 / 60;
        }
    };
    // Both times are the middle of a rest. Dot 0 rests from 1.01 to 1.31 s, middle 1.16, at 0.6 W;
    // dot 4 from 1.81 to 2.11 s, middle 1.96, at 0.6 - 0.2 = 0.4 W. That leaves 0.15 s, or 9
    // frames, on either side. Later cycles would show the dots drifting out of step.
    for (double cycle : {0.0, 3.61, 7.22}) {
        runTo(cycle + 1.16);
        EXPECT_NEAR(dots[0]->getPositionX(), width * 0.6f, 0.5f) << cycle;
        EXPECT_TRUE(dots[0]->isVisible());
        runTo(cycle + 1.96);
        EXPECT_NEAR(dots[4]->getPositionX(), width * 0.4f, 0.5f) << cycle;
    }
    LoadingLayer::dismiss();
    EXPECT_EQ(LoadingLayer::current(), nullptr);
    EXPECT_TRUE(LoadingLayer::unblockShow());
    EXPECT_FALSE(LoadingLayer::current()->isFullScreen());
    // The strip is 768 x 0.08 = 61.44 high.
    EXPECT_NEAR(LoadingLayer::current()->getContentSize().height, 768 * 0.08f, 1e-3);
}

TEST_F(PopupTest, LoadingPointerIsClearedHoweverTheLayerGoes) {
    ASSERT_TRUE(LoadingLayer::show("x"));
    overlay()->removeAllChildren(); // not through dismiss()
    runFrames(1);
    EXPECT_EQ(LoadingLayer::current(), nullptr);
    EXPECT_TRUE(LoadingLayer::show("y")) << "a later show must not be refused by a dangling pointer";
}

TEST_F(PopupTest, LoadingCancelRunsTheCallbackOnItsKeptTargetAndDismisses) {
    RefPtr<CancelTarget> target = CancelTarget::create();
    ASSERT_TRUE(LoadingLayer::show("wait", target.get(), &CancelTarget::cancel));
    runFrames(1); // the pool lets go
    // One reference is the test's RefPtr and the other is the layer's. The frame before is needed
    // because the autorelease pool still held a third.
    EXPECT_EQ(target->refCount(), 2) << "the layer keeps the callback's target alive";
    Sprite* cancel = LoadingLayer::current()->getCancelButton();
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->getOpacity(), 128);
    tap({384, 600}); // elsewhere: swallowed, nothing runs
    EXPECT_NE(LoadingLayer::current(), nullptr);
    const Rect box = cancel->getBoundingBox();
    const Vec2 justOutside{box.getMaxX() + 20, box.getMinY() - 20}; // inside the 30-unit margin
    input_.down(0, justOutside, 0);
    EXPECT_EQ(cancel->getOpacity(), 255);
    input_.up(0, justOutside, 0);
    EXPECT_EQ(target->cancels, 1);
    // The layer is gone as soon as the finger lifts, without a closing animation. Its reference to
    // the target is checked one frame later, when the count is back to the test's own.
    EXPECT_EQ(LoadingLayer::current(), nullptr);
    runFrames(1);
    EXPECT_EQ(target->refCount(), 1);
}

// The loading layer swallows touches outside its cancel button, so the popup has to get them first
// or its buttons would be dead.
TEST_F(PopupTest, APopupOverTheLoadingLayerOwnsTheTouches) {
    ASSERT_TRUE(LoadingLayer::show("wait"));
    RecordingDelegate delegate(&calls_);
    PopupLayer* popup = showTwoButtons(115, &delegate);
    settle();
    tap(centreOf(popup->getButton(0)));
    EXPECT_EQ(calls_, std::vector<std::string>{"d clicked 0 of 115"});
}

} // namespace
} // namespace eng::test
