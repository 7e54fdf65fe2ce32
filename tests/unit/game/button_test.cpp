// Button types, looks and hit areas through the real dispatcher and scheduler.
#include <string>
#include <vector>

#include "GameFixture.h"
#include "input/EventDispatcher.h"
#include "platform/TouchInput.h"
#include "render/TextureCache.h"
#include "scene/Scene.h"
#include "ui/Button.h"

namespace eng::test {
namespace {

// Writes down the delegate calls as words in the order they arrive, so a test can compare a whole
// sequence or count one kind.
class Recorder : public ButtonDelegate {
public:
    void ButtonSelected(Button*) override { calls.push_back("selected"); }
    void ButtonUnselected(Button*) override { calls.push_back("unselected"); }
    void ButtonActivated(Button*) override { calls.push_back("activated"); }
    void ButtonDeactivated(Button*) override { calls.push_back("deactivated"); }
    void ButtonEnalbed(Button*) override { calls.push_back("enabled"); }
    void ButtonDisabled(Button*) override { calls.push_back("disabled"); }
    int count(const std::string& what) const { return static_cast<int>(std::count(calls.begin(), calls.end(), what)); }
    std::vector<std::string> calls;
};

// Puts a scene in place and feeds touches through TouchInput, so a button is reached by way of the
// dispatcher and not by direct calls. Two results are watched together: what the delegate recorded
// and how many touches got past the button.
class ButtonTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        Director::instance().runWithScene(Scene::create());
        // A catch-all listener behind everything shows which touches the button let through.
        auto* behind = EventListenerTouchOneByOne::create();
        behind->onTouchBegan = [this](Touch*, Event*) { ++passedThrough_; return true; };
        Director::instance().getEventDispatcher().addEventListenerWithFixedPriority(behind, 100);
    }
    Button* addButton(int type) {
        Button* b = Button::create("whiteBlock.png", "numBg.png", "dropped.png");
        b->setButtonType(type);
        b->setPosition(400, 600);
        b->setDelegate(&recorder_);
        Director::instance().getRunningScene()->addChild(b);
        return b;
    }
    // Makes a frame that covers the whole texture, for tests that replace a button's picture.
    static SpriteFrame* frameOf(const char* file) {
        Texture* t = Director::instance().getTextureCache().addImage(file);
        return SpriteFrame::create(t, {{0, 0}, t->getContentSize()});
    }
    void down(Vec2 p) { input_.down(0, p, 0); }
    void moveTo(Vec2 p) { input_.move(0, p, 0); }
    void up(Vec2 p) { input_.up(0, p, 0); }
    // Press and release without a frame in between, so no scheduled time passes during a tap.
    void tap(Vec2 p) { down(p); up(p); }

    const Vec2 centre_{400, 600};
    const Vec2 outside_{20, 20};
    Recorder recorder_;
    TouchInput input_;
    int passedThrough_ = 0;
};

TEST_F(ButtonTest, PressSlideOutAndReleaseSelectsThenUnselectsWithoutActivating) {
    Button* b = addButton(Button::kPress);
    int callbacks = 0;
    b->setCallback([&](Button*) { ++callbacks; });
    down(centre_);
    EXPECT_TRUE(b->isSelected());
    EXPECT_EQ(b->getShownFrame(), b->getSelectedFrame());
    // Leaving the button already unselects it, so the release outside adds no second "unselected"
    // to the record.
    moveTo(outside_);
    EXPECT_FALSE(b->isSelected());
    EXPECT_EQ(b->getShownFrame(), b->getNormalFrame());
    up(outside_);
    EXPECT_EQ(recorder_.calls, (std::vector<std::string>{"selected", "unselected"}));
    EXPECT_EQ(callbacks, 0);

    tap(centre_);
    EXPECT_EQ(callbacks, 1);
    // The recorder is not cleared between the two gestures. The count of 1 thus also shows that
    // the first one activated nothing.
    EXPECT_EQ(recorder_.count("activated"), 1);
    EXPECT_FALSE(b->isActivated()) << "only a toggle answers activated";
    EXPECT_EQ(passedThrough_, 0) << "the button swallows what it claims";
}

TEST_F(ButtonTest, ToggleActivatesThenDeactivatesAndKeepsTheSelectedPictureWhileOn) {
    Button* b = addButton(Button::kToggle);
    tap(centre_);
    EXPECT_TRUE(b->isActivated());
    EXPECT_EQ(b->getShownFrame(), b->getSelectedFrame());
    tap(centre_);
    EXPECT_FALSE(b->isActivated());
    EXPECT_EQ(b->getShownFrame(), b->getNormalFrame());
    // "unselected" arrives at the end of both taps. After the first, the selected picture stays
    // nevertheless, because the toggle is on.
    EXPECT_EQ(recorder_.calls, (std::vector<std::string>{"selected", "activated", "unselected", "selected",
                                                          "deactivated", "unselected"}));
}

TEST_F(ButtonTest, AutoRepeatHeldAThirdOfASecondAndMoreActivatesFourTimesAndDeactivatesOnce) {
    Button* b = addButton(Button::kAutoRepeat);
    b->setActivatedInterval(0.1f);
    runFrames(1);
    down(centre_);
    runFrames(21); // 0.35 s: at 0, 0.1, 0.2 and 0.3 s, away from a tick
    up(centre_);
    // Another 0.2 s, time enough for two more repeats if the release had not stopped them.
    runFrames(12);
    EXPECT_EQ(recorder_.count("activated"), 4);
    EXPECT_EQ(recorder_.count("deactivated"), 1);
    EXPECT_EQ(recorder_.calls.back(), "unselected");
}

TEST_F(ButtonTest, AutoRepeatStopsWhileTheFingerIsOutside) {
    Button* b = addButton(Button::kAutoRepeat);
    b->setActivatedInterval(0.1f);
    down(centre_);
    moveTo(outside_);
    // Half a second, or five intervals. The single activation counted below is the one made by the
    // press itself.
    runFrames(30);
    EXPECT_EQ(recorder_.count("activated"), 1);
    up(outside_);
    EXPECT_EQ(recorder_.count("deactivated"), 0);
}

TEST_F(ButtonTest, DisabledShowsItsPictureReportsAndIgnoresTouches) {
    Button* b = addButton(Button::kPress);
    b->setEnabled(false);
    EXPECT_EQ(b->getShownFrame(), b->getDisabledFrame());
    tap(centre_);
    EXPECT_EQ(recorder_.calls, std::vector<std::string>{"disabled"});
    // A disabled button does not swallow the touch, so the listener behind it gets it.
    EXPECT_EQ(passedThrough_, 1);
    b->setEnabled(true);
    EXPECT_EQ(b->getShownFrame(), b->getNormalFrame());
    EXPECT_EQ(recorder_.calls.back(), "enabled");
}

// One touch area and one tap, with the expected answer. A radius above 0 selects the circle;
// otherwise the rectangle is set, even an empty one.
struct HitCase {
    const char* name;
    float radius;    // 0: the rectangle below
    Rect rect;       // in the button's own space (the picture is 288 x 288)
    Vec2 offset;     // from the button's centre
    bool claimed;
};

class ButtonHitTest : public ButtonTest, public ::testing::WithParamInterface<HitCase> {};

TEST_P(ButtonHitTest, ClaimsOnlyInsideItsArea) {
    const HitCase& c = GetParam();
    Button* b = addButton(Button::kPress);
    if (c.radius > 0) b->setTouchRadius(c.radius);
    else b->setTouchRect(c.rect);
    tap(centre_ + c.offset);
    EXPECT_EQ(recorder_.count("activated"), c.claimed ? 1 : 0);
    // The opposite of the line above: a tap is either claimed by the button or reaches the
    // listener behind, and must not do both or neither.
    EXPECT_EQ(passedThrough_, c.claimed ? 0 : 1);
}

// For the circle of radius 50, the offset (35, 35) is about 49.5 from the centre and inside, while
// (40, 40) is about 56.6 and outside, although both coordinates are below 50. The centre of the
// picture is (144, 144) in its own space, so an offset of -10 lands at 134 inside the rectangle
// and +10 at 154 outside it.
INSTANTIATE_TEST_SUITE_P(
    Areas, ButtonHitTest,
    ::testing::Values(HitCase{"CircleCentre", 50, {}, {0, 0}, true}, HitCase{"CircleEdgeInside", 50, {}, {35, 35}, true},
                      HitCase{"CircleCornerOutside", 50, {}, {40, 40}, false},
                      HitCase{"RectInside", 0, {0, 0, 144, 144}, {-10, -10}, true},
                      HitCase{"RectOtherQuarter", 0, {0, 0, 144, 144}, {10, 10}, false},
                      HitCase{"NoRadiusAndEmptyRect", 0, {}, {0, 0}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ButtonTest, AnEmptyButtonNeverClaims) {
    Button* b = Button::create();
    b->setPosition(centre_);
    Director::instance().getRunningScene()->addChild(b);
    // Touch is on, so the tap that passes through below is due to the button having no area and
    // not to it being switched off.
    EXPECT_TRUE(b->isTouchEnabled());
    tap(centre_);
    EXPECT_EQ(passedThrough_, 1);
}

TEST_F(ButtonTest, AFixedPriorityButtonStopsListeningWhenItLeavesTheScene) {
    Button* b = addButton(Button::kPress);
    // Touch is off while the priority changes, so -10 is already set when the button starts
    // listening again.
    b->setTouchEnabled(false);
    b->setTouchPriority(-10);
    b->setTouchEnabled(true);
    // Holds the button while it has no parent, since the test adds the same object to the scene
    // again below.
    RefPtr<Button> kept(b);
    b->removeFromParent();
    tap(centre_);
    EXPECT_EQ(passedThrough_, 1);
    EXPECT_TRUE(recorder_.calls.empty());
    Director::instance().getRunningScene()->addChild(b);
    tap(centre_);
    EXPECT_EQ(recorder_.count("activated"), 1) << "back in the scene it listens again";
}

TEST_F(ButtonTest, ACallbackThatRemovesTheButtonIsSafe) {
    Button* b = addButton(Button::kPress);
    // Leaves the callback as the single receiver, so the recorder plays no part here.
    b->setDelegate(nullptr);
    int callbacks = 0;
    b->setCallback([&](Button* self) {
        ++callbacks;
        self->removeFromParent(); // drops the scene's reference, the last one
    });
    runFrames(1); // the pool lets go of the creation reference
    tap(centre_);
    EXPECT_EQ(callbacks, 1);
    // Reaching this line shows that the button's touch handling got through its own removal. The
    // second tap then has to find no listener left over from it.
    EXPECT_EQ(Director::instance().getRunningScene()->getChildrenCount(), 0u);
    tap(centre_);
    EXPECT_EQ(passedThrough_, 1);
}

TEST_F(ButtonTest, SettingTheSameFrameAgainKeepsIt) {
    Button* b = addButton(Button::kPress);
    SpriteFrame* frame = frameOf("numBg.png");
    b->setNormalFrame(frame);
    runFrames(1); // only the button holds the frame now
    // Passes the button the very frame it holds the last reference to. A setter that released the
    // old frame before retaining the new one would destroy it here.
    b->setNormalFrame(b->getNormalFrame());
    // Reads the frame's contents after the call, since comparing pointers alone would not show
    // that the object is still alive.
    ASSERT_EQ(b->getNormalFrame()->getRect().size, (Size{200, 64}));
    EXPECT_EQ(b->getShownFrame(), b->getNormalFrame());
}

TEST_F(ButtonTest, TextureRectCutsTheNormalFrameAndTheTouchRectangle) {
    Button* b = addButton(Button::kPress);
    b->setTextureRect({0, 0, 100, 50});
    EXPECT_EQ(b->getNormalFrame()->getRect(), (Rect{0, 0, 100, 50}));
    EXPECT_EQ(b->getTouchRect(), (Rect{0, 0, 100, 50}));
    b->setTouchRadius(10);
    // With a radius set, a new texture rectangle must not bring the rectangular touch area back.
    b->setTextureRect({0, 0, 80, 80});
    EXPECT_EQ(b->getTouchRect(), Rect{}) << "a circular area stays circular";
}

} // namespace
} // namespace eng::test
