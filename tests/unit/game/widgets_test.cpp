/*
 * Drives the game's touch mask, arc menu and extended table view through a running Director and
 * checks what they draw, report and end up as. Each test first puts a scene on the Director,
 * builds the widget, adds it to that scene and then either runs frames, so that drawing and
 * animations happen, or feeds in touches. The mask is judged by its pixels and by what its
 * listener answers. The table tests share one fixture, whose table sits in a shifted layer and
 * whose data source doubles as the delegate. That object logs callbacks as strings, so a test
 * compares the order of events as well as their number.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "CircularMenu.h"
#include "GameFixture.h"
#include "TableViewExt.h"
#include "TouchMaskLayer.h"
#include "platform/TouchInput.h"
#include "scene/Scene.h"
#include "ui/MenuItem.h"

using namespace eng;

class Widgets : public test::GameFixture {
protected:
    // Returns the scene after making it the running one, so a test can go on adding children to a
    // live scene.
    Scene* runScene() {
        Scene* scene = Scene::create();
        Director::instance().runWithScene(scene);
        return scene;
    }
    /// Pixel at a design point (origin bottom-left).
    SDL_Color pixelAt(Vec2 design) {
        // The horizontal scale serves both axes, which holds as long as the view is scaled evenly,
        // and the 960 is the design height used to turn y over. At a scale of 0.5 the design point
        // (200, 200) reads pixel (100, 380), as (960 - 200) * 0.5 = 380.
        const float s = Director::instance().getScaleX();
        return pixel(static_cast<int>(design.x * s), static_cast<int>(960 - design.y * s));
    }
};

TEST_F(Widgets, MaskDarkensAllButItsHole) {
    Scene* scene = runScene();
    // The white backdrop goes in before the mask, so a red value under 255 can only come from what
    // is drawn over it.
    scene->addChild(LayerColor::create({255, 255, 255, 255}));
    TouchMaskLayer* mask = TouchMaskLayer::create();
    mask->addTouchArea({100, 100, 200, 200}, 7);
    scene->addChild(mask);
    // One frame has to be drawn before there are pixels to read.
    runFrames(1);
    EXPECT_EQ(pixelAt({200, 200}).r, 255) << "inside the hole the screen shows through";
    EXPECT_LT(pixelAt({500, 700}).r, 80) << "outside the hole the screen is dimmed";
}

// Follows one mask through three states: visible with a hole, hidden, and visible again with the
// hole removed.
TEST_F(Widgets, MaskReportsOnlyTouchesOutsideItsHoles) {
    Scene* scene = runScene();
    TouchMaskLayer* mask = TouchMaskLayer::create();
    mask->addTouchArea({100, 100, 200, 200}, 7);
    int reports = 0;
    mask->touchResult = [&](TouchMaskLayer*, bool inside) {
        EXPECT_FALSE(inside);
        ++reports;
    };
    scene->addChild(mask);
    // The listener's function is called directly and not through the dispatcher, because the test
    // needs its return value: true claims the touch, false leaves it to whatever lies below.
    auto began = [&](Vec2 p) { return mask->maskListener->onTouchBegan(touchAt(p), nullptr); };
    EXPECT_FALSE(began({150, 150}));
    EXPECT_EQ(reports, 0);
    EXPECT_TRUE(began({500, 500}));
    EXPECT_EQ(reports, 1);
    // The point stays the same as in the claimed touch above, so only visibility can explain the
    // different answer.
    mask->setVisible(false);
    EXPECT_FALSE(began({500, 500}));
    EXPECT_EQ(reports, 1);
    // With tag 7 gone, (150, 150) is no longer in a hole and the mask claims it. The mask has to
    // be visible again first, since a hidden one claims nothing.
    mask->removeTouchAreaByTag(7);
    mask->setVisible(true);
    EXPECT_TRUE(began({150, 150}));
}

TEST_F(Widgets, CircularMenuSpreadsButtonsEvenlyOnItsArc) {
    Scene* scene = runScene();
    // Radius 300, from 0 to -90 degrees, for 4 buttons. Both ends of the arc are used, so there
    // are 3 gaps of -30 degrees.
    CircularMenu* menu = CircularMenu::create(300, 0, -90, 4);
    for (int i = 0; i < 4; ++i) menu->addButton(MenuItem::create());
    scene->addChild(menu);
    EXPECT_TRUE(menu->folded);
    EXPECT_FALSE(menu->isEnabled()) << "a folded menu ignores taps";
    ASSERT_EQ(menu->targets.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        // Degrees become radians here. For i = 3 the angle is -90 degrees, which puts the target
        // at (0, -300).
        const float angle = -30.0f * i * 3.14159265f / 180;
        EXPECT_NEAR(menu->targets[i].x, 300 * std::cos(angle), 1e-2) << i;
        EXPECT_NEAR(menu->targets[i].y, 300 * std::sin(angle), 1e-2) << i;
    }
    menu->unfold();
    // The menu is enabled and in place only once the unfolding has run, so the checks wait 30
    // frames.
    runFrames(30);
    EXPECT_TRUE(menu->isEnabled());
    // The menu numbers its buttons from 0 in the order they were added, so tag 3 is the fourth and
    // last one on the arc.
    EXPECT_NEAR(menu->getChildByTag(3)->getPositionY(), -300, 1e-2);
    EXPECT_NEAR(menu->getChildByTag(3)->getScale(), 1, 1e-3);
    menu->fold();
    runFrames(30);
    EXPECT_NEAR(menu->getChildByTag(3)->getScale(), 0, 1e-3);
    EXPECT_FALSE(menu->isEnabled());
}

// TableViewExt ----------------------------------------------------------------------------------------------

namespace {

// Supplies 20 square cells and logs what the table reports about them. A cell gets no index here;
// the table assigns it, and the log shows it.
class Swatches : public TableViewDataSource, public TableViewDelegate {
public:
    Size cellSizeForTable(TableView*) override { return {100, 100}; }
    TableViewCell* tableCellAtIndex(TableView* table, long) override {
        // A recycled cell is used when the table has one, and a new one is created when
        // dequeueCell() returns null.
        TableViewCell* cell = table->dequeueCell();
        return cell ? cell : TableViewCell::create();
    }
    long numberOfCellsInTableView(TableView*) override { return 20; }
    void tableCellTouched(TableView*, TableViewCell* cell) override { calls.push_back("touched " + std::to_string(cell->getIdx())); }
    void tableCellHighlight(TableView*, TableViewCell* cell) override { calls.push_back("highlight " + std::to_string(cell->getIdx())); }
    void tableCellUnhighlight(TableView*, TableViewCell* cell) override { calls.push_back("unhighlight " + std::to_string(cell->getIdx())); }
    std::vector<std::string> calls;
};

} // namespace

class TableViewExtTest : public Widgets {
protected:
    void SetUp() override {
        Widgets::SetUp();
        Scene* scene = runScene();
        slider_ = Layer::create();
        slider_->setPosition(-300, 0); // a layer that slid part-way in
        scene->addChild(slider_);
        // The data source is a member of the fixture and not a local of SetUp, so its address
        // stays valid during the test body.
        table_ = TableViewExt::create(&swatches_, {700, 100});
        table_->setDirection(ScrollView::Direction::Horizontal);
        table_->setTableDelegate(&swatches_);
        table_->reloadData();
        // The layer's -300 and the table's 350 add up to a left edge at x 50, with the bottom at y
        // 200. A touch at (160, 250) is therefore (110, 50) in the view, a result that ignoring
        // the layer's shift would get wrong.
        table_->setPosition(350, 200);
        slider_->addChild(table_);
    }
    Layer* slider_ = nullptr;
    TableViewExt* table_ = nullptr;
    Swatches swatches_;
    TouchInput input_;
};

TEST_F(TableViewExtTest, OneFingerHighlightsAndTapsTheCellUnderItInsideASlidLayer) {
    input_.down(0, {160, 250}, 0); // view x 110: cell 1
    EXPECT_EQ(table_->getTouchPoint(), (Vec2{110, 50}));
    input_.up(0, {160, 250}, 0);
    // Cells are 100 wide, so x 110 lies in cell 1. The highlight is taken away before the tap is
    // reported.
    EXPECT_EQ(swatches_.calls, (std::vector<std::string>{"highlight 1", "unhighlight 1", "touched 1"}));
}

TEST_F(TableViewExtTest, ASecondFingerStopsTheDragUnhighlightsAndMeasuresThePinch) {
    input_.down(0, {160, 250}, 0);
    input_.down(1, {460, 230}, 0); // view (410, 30)
    EXPECT_EQ(swatches_.calls, (std::vector<std::string>{"highlight 1", "unhighlight 1"}));
    // With two fingers the touch point is their midpoint: (110 + 410) / 2 = 260 and (50 + 30) / 2
    // = 40. The touch length is the distance between them, about 300.67.
    EXPECT_EQ(table_->getTouchPoint(), (Vec2{260, 40}));
    EXPECT_NEAR(table_->getTouchLength(), std::sqrt(300.0f * 300 + 20 * 20), 1e-3);
    EXPECT_FALSE(table_->isDragging());
    // Taken after the pinch has begun, so the comparison below covers just the 160-point move of
    // the second finger and the two lifts.
    const Vec2 offset = table_->getContentOffset();
    input_.move(1, {300, 230}, 0);
    input_.up(1, {300, 230}, 0);
    input_.up(0, {160, 250}, 0);
    EXPECT_EQ(table_->getContentOffset(), offset) << "a pinch does not scroll";
    EXPECT_EQ(swatches_.calls.size(), 2u) << "and taps nothing";
}

// The strip covers y 200 to 300, so finger 9 at y 350 misses it. Were it counted, finger 0 would
// be the second finger and start a pinch, and neither the lasting highlight nor the drag would be
// there.
TEST_F(TableViewExtTest, AFingerOutsideTheViewIsNotTracked) {
    input_.down(9, {160, 350}, 0); // above the strip
    input_.down(0, {260, 250}, 0); // so this one is the first finger: it highlights
    EXPECT_EQ(swatches_.calls, std::vector<std::string>{"highlight 2"});
    EXPECT_TRUE(table_->isDragging());
}
