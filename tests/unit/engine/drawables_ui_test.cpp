// Menus and table views driven by touches through the event dispatcher.
#include <gtest/gtest.h>

#include "DrawablesHelpers.h"
#include "input/EventDispatcher.h"
#include "scene/Scene.h"
#include "scene/Sprite.h"
#include "ui/Menu.h"
#include "ui/TableView.h"

using namespace eng;

// One Scene and one Touch serve a whole test. The scene must run before any node is added to it,
// because the dispatcher reaches listeners through the running scene.
class TouchUi : public test::HeadlessFixture {
protected:
    void SetUp() override {
        HeadlessFixture::SetUp();
        scene_ = Scene::create();
        Director::instance().runWithScene(scene_);
        // The new touch starts with a reference of its own. Autorelease gives that one up later,
        // and the RefPtr's reference keeps the touch alive until the fixture goes.
        touch_ = new Touch();
        touch_->autorelease();
    }
    void send(EventTouch::Phase phase, Vec2 p) {
        // The phases of a gesture all carry this same Touch object with only its data rewritten,
        // so a listener that claimed it at Began meets the same pointer at Moved and Ended.
        touch_->setTouchInfo(0, p, 0, phase == EventTouch::Phase::Began);
        EventTouch event;
        event.phase = phase;
        event.touches = {touch_.get()};
        Director::instance().getEventDispatcher().dispatchTouchEvent(&event);
    }
    // Both phases land on the same point with no frame between them, so nothing can read the
    // gesture as a drag.
    void tap(Vec2 p) {
        send(EventTouch::Phase::Began, p);
        send(EventTouch::Phase::Ended, p);
    }
    Scene* scene_ = nullptr;
    RefPtr<Touch> touch_;
};

// Menu ----------------------------------------------------------------------------------------------------

class MenuTouches : public TouchUi {
protected:
    void SetUp() override {
        TouchUi::SetUp();
        // Red is the normal look and green the selected one, which lets a test tell the item's
        // state from a single pixel.
        item_ = MenuItemSprite::create(Sprite::createWithTexture(test::solidTexture(40, 20, {255, 0, 0, 255})),
                                       Sprite::createWithTexture(test::solidTexture(40, 20, {0, 255, 0, 255})),
                                       [this](Ref* sender) {
                                           ++activations_;
                                           EXPECT_EQ(sender, item_);
                                       });
        item_->setPosition(50, 50); // covers 30..70 x 40..60
        menu_ = Menu::createWithItem(item_);
        scene_->addChild(menu_);
    }
    MenuItemSprite* item_ = nullptr;
    Menu* menu_ = nullptr;
    int activations_ = 0;
};

TEST_F(MenuTouches, TapInsideActivatesOnceAndShowsTheSelectedLookMeanwhile) {
    send(EventTouch::Phase::Began, {40, 45});
    EXPECT_TRUE(item_->isSelected());
    // The selected flag changes inside the dispatch, but the pixel shows it only after a frame has
    // been drawn.
    runFrames(1);
    EXPECT_EQ(test::rgb(pixel(50, 49)), "0,255,0");
    send(EventTouch::Phase::Ended, {41, 46});
    EXPECT_EQ(activations_, 1);
    EXPECT_FALSE(item_->isSelected());
    runFrames(1);
    EXPECT_EQ(test::rgb(pixel(50, 49)), "255,0,0");
}

// Selection follows the finger while the touch is held, and only the place of the Ended phase
// decides about activation. With the item spanning x 30..70, 150 is outside and 55 is inside
// again.
TEST_F(MenuTouches, DragOutCancelsAndDragBackReselects) {
    send(EventTouch::Phase::Began, {50, 50});
    send(EventTouch::Phase::Moved, {150, 50});
    EXPECT_FALSE(item_->isSelected());
    send(EventTouch::Phase::Ended, {150, 50});
    EXPECT_EQ(activations_, 0);

    // The second gesture also shows that the cancelled one left nothing behind: the count goes
    // from 0 to 1 only here.
    send(EventTouch::Phase::Began, {50, 50});
    send(EventTouch::Phase::Moved, {150, 50});
    send(EventTouch::Phase::Moved, {55, 52});
    EXPECT_TRUE(item_->isSelected());
    send(EventTouch::Phase::Ended, {55, 52});
    EXPECT_EQ(activations_, 1);
}

TEST_F(MenuTouches, IgnoresTouchesWhenPausedDisabledOrOutside) {
    struct Case {
        const char* name;
        // A lambda without captures converts to a plain function pointer, so the menu and the item
        // arrive as arguments instead of through the fixture.
        void (*before)(Menu*, MenuItem*);
        Vec2 at;
    };
    const Case cases[] = {
        {"paused menu", [](Menu* m, MenuItem*) { m->pause(); }, {50, 50}},
        {"disabled menu", [](Menu* m, MenuItem*) { m->setEnabled(false); }, {50, 50}},
        {"disabled item", [](Menu*, MenuItem* i) { i->setEnabled(false); }, {50, 50}},
        {"hidden menu", [](Menu* m, MenuItem*) { m->setVisible(false); }, {50, 50}},
        {"outside", [](Menu*, MenuItem*) {}, {80, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.before(menu_, item_);
        tap(c.at);
        // The count is never reset between cases, so one unwanted activation also fails the cases
        // after it. The trace name of the first failure tells which case caused it.
        EXPECT_EQ(activations_, 0);
        // All four switches are put back whatever the case changed, so that no case inherits the
        // obstacle of the one before.
        menu_->resume();
        menu_->setEnabled(true);
        menu_->setVisible(true);
        item_->setEnabled(true);
    }
    tap({50, 50}); // and all is well again
    EXPECT_EQ(activations_, 1);
}

// The menu claims the touch, then is paused before the end comes. If it went on counting that
// touch as held, the next Began would be turned away and the count would stay 0.
TEST_F(MenuTouches, ATouchHeldWhileThePauseBeganDoesNotBlockLaterTaps) {
    send(EventTouch::Phase::Began, {50, 50});
    menu_->pause();
    send(EventTouch::Phase::Ended, {50, 50});
    EXPECT_EQ(activations_, 0);
    menu_->resume();
    tap({50, 50});
    EXPECT_EQ(activations_, 1);
}

TEST_F(MenuTouches, SwallowsTheTouchesItClaims) {
    int heardBelow = 0;
    auto* below = EventListenerTouchOneByOne::create();
    below->onTouchBegan = [&](Touch*, Event*) { ++heardBelow; return true; };
    // Positive fixed priorities come after the scene graph, so this listener hears only what the
    // menu lets through: the tap at x 150, not the one at x 50.
    Director::instance().getEventDispatcher().addEventListenerWithFixedPriority(below, 10);
    tap({50, 50});
    EXPECT_EQ(heardBelow, 0);
    tap({150, 50});
    EXPECT_EQ(heardBelow, 1);
}

// TableView -----------------------------------------------------------------------------------------------

namespace {

// One object plays both roles for the table. It records how many cells had to be built and which
// rows were touched, and the cells themselves stay empty.
class Rows : public TableViewDataSource, public TableViewDelegate {
public:
    // Changing this does nothing to a table that is already filled until reloadData asks for the
    // number again.
    long count = 100;
    int created = 0;
    std::vector<long> touched;
    Size cellSizeForTable(TableView*) override { return {200, 20}; }
    // A recycled cell is preferred, and a new one is built and counted only when none is waiting.
    // The row index is not set here, yet tests read it back with getIdx, so the table has to
    // assign it.
    TableViewCell* tableCellAtIndex(TableView* table, long) override {
        TableViewCell* cell = table->dequeueCell();
        if (!cell) {
            cell = TableViewCell::create();
            ++created;
        }
        return cell;
    }
    long numberOfCellsInTableView(TableView*) override { return count; }
    void tableCellTouched(TableView*, TableViewCell* cell) override { touched.push_back(cell->getIdx()); }
};

} // namespace

class TableTouches : public TouchUi {
protected:
    void SetUp() override {
        TouchUi::SetUp();
        // A 100 high view over 20 high rows shows five rows at rest. The 100 rows are 2000 high,
        // so with row 0 against the top of the view the content offset is 100 - 2000 = -1900.
        table_ = TableView::create(&rows_, {200, 100});
        table_->setTableDelegate(&rows_);
        scene_->addChild(table_);
        table_->reloadData();
    }
    Rows rows_;
    TableView* table_ = nullptr;
};

TEST_F(TableTouches, FillsTopDownAndReusesCellsWhileScrolling) {
    ASSERT_NE(table_->cellAtIndex(0), nullptr);
    EXPECT_EQ(table_->cellAtIndex(0)->getWorldBoundingBox().getMaxY(), 100); // first row at the top
    // Rows 0 to 4 fill 100 down to 0, so row 5 would lie just below the view and has no cell.
    EXPECT_EQ(table_->cellAtIndex(5), nullptr);
    // Row 95 is the last that can stand at the top, since 95 to 99 fill the view. Moving one row
    // at a time frees a cell at one edge whenever the other edge needs one.
    for (long i = 0; i <= 95; ++i) table_->setContentOffset(table_->offsetForCellAtIndex(i));
    EXPECT_LE(rows_.created, 7); // about as many as fit in the view, not one per row
    EXPECT_EQ(table_->cellAtIndex(0), nullptr);
    TableViewCell* last = table_->cellAtIndex(99);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->getIdx(), 99);
    EXPECT_EQ(last->getWorldBoundingBox().getMinY(), 0);
}

TEST_F(TableTouches, DragScrollsAndTapTouchesTheCellUnderTheFinger) {
    tap({100, 95});
    // Heights count from the bottom, so y 45 is 55 from the top, and 55 / 20 gives index 2.
    tap({100, 45}); // third row: 40..60 from the top
    EXPECT_EQ(rows_.touched, (std::vector<long>{0, 2}));

    const Vec2 before = table_->getContentOffset();
    send(EventTouch::Phase::Began, {100, 20});
    send(EventTouch::Phase::Moved, {100, 40});
    send(EventTouch::Phase::Moved, {100, 60});
    send(EventTouch::Phase::Ended, {100, 60});
    // The finger travels 40 in all. Asking for just over 20 leaves room for part of the movement
    // not turning into scrolling.
    EXPECT_GT(table_->getContentOffset().y, before.y + 20); // dragged up: later rows come into view
    EXPECT_EQ(rows_.touched.size(), 2u);                    // a drag is not a tap
    // Scrolling may go on after the release, so the table gets time to settle before its offset is
    // checked against both ends of the range.
    runFrames(120);
    EXPECT_GE(table_->getContentOffset().y, table_->getMinContainerOffset().y);
    EXPECT_LE(table_->getContentOffset().y, 0);
}

// The table starts at its minimum offset, so a downward drag of 40 must go beyond it while the
// finger is down. The return happens only after the release, over several frames.
TEST_F(TableTouches, BouncesBackAfterADragPastTheStart) {
    send(EventTouch::Phase::Began, {100, 50});
    send(EventTouch::Phase::Moved, {100, 30});
    send(EventTouch::Phase::Moved, {100, 10});
    EXPECT_LT(table_->getContentOffset().y, table_->getMinContainerOffset().y); // pulled past the first row
    send(EventTouch::Phase::Ended, {100, 10});
    runFrames(60);
    EXPECT_NEAR(table_->getContentOffset().y, table_->getMinContainerOffset().y, 0.5f);
}

TEST_F(TableTouches, AnimatedOffsetArrivesAndReloadFollowsTheData) {
    table_->setContentOffset(table_->offsetForCellAtIndex(50), true);
    // With animation the offset does not jump, so row 50 has no cell until frames have run.
    EXPECT_EQ(table_->cellAtIndex(50), nullptr);
    runFrames(20);
    EXPECT_NE(table_->cellAtIndex(50), nullptr);
    rows_.count = 3;
    table_->reloadData();
    EXPECT_EQ(table_->getNumberOfCells(), 3);
    EXPECT_NE(table_->cellAtIndex(2), nullptr);
    EXPECT_EQ(table_->cellAtIndex(50), nullptr);
    // Three rows are only 60 high in a 100 high view. They must still hang from the top, with row
    // 0 at 80..100, and not sink to the bottom.
    EXPECT_EQ(table_->cellAtIndex(0)->getWorldBoundingBox().getMaxY(), 100);
}

TEST_F(TableTouches, ClipsCellsToTheView) {
    // The layer is taller than the view, so without clipping it would colour both sampled pixels.
    auto* colored = LayerColor::create({0, 255, 0, 255}, 200, 400);
    table_->addChild(colored);
    table_->setViewSize({200, 50});
    runFrames(1);
    // Pixel rows count from the top, hence the subtraction from 99. Height 25 is inside the 50
    // high view and shows the layer, while height 75 is above it and stays black.
    EXPECT_EQ(test::rgb(pixel(10, 99 - 25)), "0,255,0");
    EXPECT_EQ(test::rgb(pixel(10, 99 - 75)), "0,0,0");
}
