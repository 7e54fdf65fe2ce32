// The colour theme screen through real touches: selection, strip, "Max" tip, preview and the stored list.
#include <cmath>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "Helper/Share/Sharer.h"
#include "TableViewExt.h"
#include "ThemeLayer.h"
#include "input/NotificationCenter.h"
#include "platform/TouchInput.h"
#include "scene/Scene.h"
#include "scene/Sprite.h"
#include "text/Label.h"

namespace eng::test {
namespace {

// One stored string and the palette indices expected from it, in order. The name becomes part of
// the test's name, so it must be unique and alphanumeric.
struct DecodeCase {
    const char* name;
    std::string stored;
    std::vector<unsigned> indices;
};

class ThemeDecodeTest : public ::testing::TestWithParam<DecodeCase> {};

// Decoding keeps the order of the list, drops pieces that are no palette colour, and stops at ten
// different entries. A colour that occurs twice in the palette comes back as its first index. In
// the last case 33 and 10 therefore become a single 10, the entries 1 to 9 fill the list up to
// ten, and 11 is left out.
TEST_P(ThemeDecodeTest, StoredListLoadsCleanly) {
    EXPECT_EQ(ThemeLayer::decodeSelection(GetParam().stored), GetParam().indices);
}

// 16757248 is (255, 178, 0): palette entries 10 and 33 alike.
INSTANTIATE_TEST_SUITE_P(
    Stored, ThemeDecodeTest,
    ::testing::Values(DecodeCase{"Empty", "", {}}, DecodeCase{"TwoEntries", "5334614,9240332,", {0, 12}},
                      DecodeCase{"NoTrailingComma", "5334614,9240332", {0, 12}},
                      DecodeCase{"TheSameColourTwice", "16757248,16757248,", {10}},
                      DecodeCase{"DamagedPiecesDropped", "abc,5334614,12x,,-5,99999999999,", {0}},
                      DecodeCase{"NotAPaletteColour", "1,9240332,", {12}},
                      DecodeCase{"AtMostTen", ThemeLayer::encodeSelection({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12}),
                                 {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
                      DecodeCase{"DuplicateDoesNotCountTowardsTen",
                                 ThemeLayer::encodeSelection({33, 10, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11}),
                                 {10, 1, 2, 3, 4, 5, 6, 7, 8, 9}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ThemeEncode, EachColourIsItsDecimalCodeAndAComma) {
    EXPECT_EQ(ThemeLayer::encodeSelection({0, 12}), "5334614,9240332,");
    EXPECT_EQ(ThemeLayer::encodeSelection({}), "");
}

class ThemeTest : public GameFixture {
protected:
    // The list is stored before the layer is created, because the layer takes its selection from
    // the store. An empty argument leaves the store untouched. The other helpers use theme_, so a
    // test calls this first.
    ThemeLayer* open(const std::string& stored = "") {
        if (!stored.empty()) KeyValueStore::instance().setStringForKey("SelectedColorKey", stored);
        Scene* scene = Scene::create();
        Director::instance().runWithScene(scene);
        theme_ = ThemeLayer::create();
        scene->addChild(theme_);
        runFrames(1);
        return theme_;
    }
    TableViewExt* picker() const {
        for (const auto& child : theme_->getChildren())
            if (auto* table = dynamic_cast<TableViewExt*>(child.get())) return table;
        return nullptr;
    }
    /// Swatch i is at world (100 i + 45, 65) while the picker is at its start.
    void tapSwatch(int i) {
        // Swatches are 100 apart, so swatch 3 is tapped at x 345. Down and up at the same point,
        // with no move between, make a tap.
        const Vec2 p{100.0f * i + 45, 65};
        input_.down(0, p, 0);
        input_.up(0, p, 0);
    }
    // Here k is a place in the strip, counted from 0, not a palette index.
    Node* strip(int k) const { return theme_->getChildByTag(ThemeLayer::kContentTag)->getChildByTag(ThemeLayer::kStripTag + k); }
    // Needs the cell of swatch i to exist at this moment; swatchAt below tests for null because a
    // cell can be absent.
    bool checked(int i) const { return picker()->cellAtIndex(i)->getChildByTag(ThemeLayer::kCheckTag)->isVisible(); }
    std::vector<Color3B> blackTileColours() const {
        std::vector<Color3B> colours;
        for (const auto& child : theme_->getChildByTag(ThemeLayer::kContentTag)->getChildren())
            if (child->getTag() == 1) colours.push_back(child->getColor());
        return colours;
    }
    // Found by its text among the layer's direct children; null if there is no such label.
    Label* maxTip() const {
        for (const auto& child : theme_->getChildren())
            if (auto* label = dynamic_cast<Label*>(child.get()); label && label->getString() == "Max") return label;
        return nullptr;
    }
    // The default "?" tells a missing key from a stored empty selection, which encodes to an empty
    // string.
    std::string stored() { return KeyValueStore::instance().getStringForKey("SelectedColorKey", "?"); }
    ThemeLayer* theme_ = nullptr;
    TouchInput input_;
};

TEST_F(ThemeTest, WithNothingStoredNoSwatchIsCheckedAndBlackTilesStayBlack) {
    open();
    for (int i = 0; i < 8; ++i) EXPECT_FALSE(checked(i)) << i;
    for (Color3B c : blackTileColours()) EXPECT_EQ(c, (Color3B{32, 32, 32}));
    // Also keeps the colour loop above from passing on an empty list.
    EXPECT_EQ(blackTileColours().size(), 6u) << "one black tile in each of the six rows";
}

TEST_F(ThemeTest, TappedSwatchesAreCheckedShownInTheStripAndColourThePreview) {
    open();
    tapSwatch(0);
    tapSwatch(3);
    EXPECT_TRUE(checked(0));
    EXPECT_TRUE(checked(3));
    EXPECT_EQ(theme_->getSelectedIndices(), (std::vector<unsigned>{0, 3}));
    EXPECT_EQ(strip(0)->getColor(), THEME_PALETTE[0]);
    EXPECT_EQ(strip(1)->getColor(), THEME_PALETTE[3]);
    EXPECT_TRUE(strip(1)->isVisible());
    EXPECT_FALSE(strip(2)->isVisible());
    // Which selected colour a tile gets is left open, so either one is accepted.
    for (Color3B c : blackTileColours()) EXPECT_TRUE(c == THEME_PALETTE[0] || c == THEME_PALETTE[3]);
}

TEST_F(ThemeTest, DeselectingTheFirstOfThreeShiftsTheStrip) {
    open();
    tapSwatch(1);
    tapSwatch(2);
    tapSwatch(5);
    // The second tap on 1 turns the selection {1, 2, 5} into {2, 5}: both colours move up one
    // place and the third place is hidden.
    tapSwatch(1);
    EXPECT_FALSE(checked(1));
    EXPECT_EQ(strip(0)->getColor(), THEME_PALETTE[2]);
    EXPECT_EQ(strip(1)->getColor(), THEME_PALETTE[5]);
    EXPECT_FALSE(strip(2)->isVisible());
}

TEST_F(ThemeTest, AnEleventhColourShowsMaxOverItsSwatchAndChangesNothing) {
    // Starts at the limit of ten and leaves out 0, whose swatch is in view to be tapped.
    open(ThemeLayer::encodeSelection({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    ASSERT_EQ(theme_->getSelectedIndices().size(), 10u);
    tapSwatch(0);
    EXPECT_FALSE(checked(0));
    EXPECT_EQ(theme_->getSelectedIndices().size(), 10u);
    Label* tip = maxTip();
    ASSERT_NE(tip, nullptr);
    EXPECT_TRUE(tip->isVisible());
    // The inverse of the swatch's own colour: palette entry 0 is 5334614, or (81, 102, 86), which
    // gives (174, 153, 169).
    EXPECT_EQ(tip->getColor(), (Color3B{255 - 81, 255 - 102, 255 - 86}));
    EXPECT_NEAR(tip->getPositionX(), 45, 0.5);
    EXPECT_NEAR(tip->getPositionY(), 65, 0.5);
    // At 60 frames a second 1.5 s is 90 frames; two more give some slack.
    runFrames(92);
    EXPECT_EQ(tip->getOpacity(), 0) << "faded out after 1.5 s";
}

TEST_F(ThemeTest, ThePickerTakesTouchesAgainOnceADragHasEnded) {
    open();
    // The swatch whose centre lies within 50 units of world x now, or -1.
    auto swatchAt = [this](float x) {
        // Centres are 100 apart and the limit is below 50, so at most one swatch matches. Cells
        // that do not exist now are passed over.
        for (int i = 0; i < 35; ++i) {
            TableViewCell* cell = picker()->cellAtIndex(i);
            if (cell && std::fabs(cell->convertToWorldSpace({45, 45}).x - x) < 50) return i;
        }
        return -1;
    };
    auto tapAt = [this](int finger, Vec2 p) {
        input_.down(finger, p, 0);
        input_.up(finger, p, 0);
    };
    // Moves in ten equal steps with a frame after each, 60 units a step from 700 to 100. The
    // finger stays down; the caller lifts it.
    auto drag = [this](int finger, float from, float to) {
        input_.down(finger, {from, 65}, 0);
        for (int step = 1; step <= 10; ++step) {
            input_.move(finger, {from + (to - from) * step / 10, 65}, 0);
            runFrames(1);
        }
    };

    // One finger drags the picker to the left and lifts: a swatch that was off screen can be picked.
    drag(0, 700, 100);
    input_.up(0, {100, 65}, 0);
    runFrames(120); // the picker comes to rest
    const int offScreen = swatchAt(345);
    ASSERT_GE(offScreen, 8) << "the drag brought new swatches in; offset " << picker()->getContentOffset().x << ", "
                            << picker()->getContentOffset().y;
    tapAt(0, {345, 65});
    EXPECT_TRUE(checked(offScreen)) << "a new gesture starts clean";

    // Two fingers: while one drags, the other's tap is not a pick; once both are up, a tap picks again.
    drag(1, 600, 400);
    const int under = swatchAt(645);
    // The swatch picked above is already checked, so it could not show that this tap was ignored.
    ASSERT_NE(under, offScreen);
    tapAt(2, {645, 65});
    EXPECT_FALSE(checked(under)) << "a touch of a gesture that moved";
    input_.up(1, {400, 65}, 0);
    runFrames(120);
    // Looked up again because the picker may have moved on since the last reading. A tap on the
    // swatch picked earlier would deselect it, hence the check that follows.
    const int next = swatchAt(645);
    ASSERT_NE(next, offScreen);
    tapAt(0, {645, 65});
    EXPECT_TRUE(checked(next));
    // Exactly the two valid picks, in tapping order: the touches of the two-finger gesture added
    // nothing.
    EXPECT_EQ(theme_->getSelectedIndices(), (std::vector<unsigned>{unsigned(offScreen), unsigned(next)}));
}

TEST_F(ThemeTest, ScrollingThePickerHidesTheTip) {
    open(ThemeLayer::encodeSelection({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    tapSwatch(0);
    ASSERT_TRUE(maxTip()->isVisible());
    // No frame runs before the check, so the tip must be hidden by the change of offset itself.
    picker()->setContentOffset({0, -150});
    EXPECT_FALSE(maxTip()->isVisible());
}

TEST_F(ThemeTest, ADamagedOrDuplicatedListLoadsCleanlyAndIsStoredCleanOnTheWayOut) {
    // "abc" is no number, 16757248 gives entry 10 and its repeat is dropped, 5334614 gives entry
    // 0, and 1 is no palette colour.
    open("abc,16757248,16757248,5334614,1,");
    EXPECT_EQ(theme_->getSelectedIndices(), (std::vector<unsigned>{10, 0}));
    theme_->removeFromParent(); // the slide out ends with this
    EXPECT_EQ(stored(), "16757248,5334614,");
    // Reads the store afresh, so a value that was only held in memory would not pass.
    KeyValueStore::instance().reloadForTesting();
    EXPECT_EQ(stored(), "16757248,5334614,") << "flushed at once";
}

TEST_F(ThemeTest, GoingToTheBackgroundStoresTheSelection) {
    open();
    tapSwatch(2);
    // The layer stays in its scene here, so going to the background alone has to store the list.
    Sharer::shareApp()->applicationDidEnterBackground();
    KeyValueStore::instance().reloadForTesting();
    EXPECT_EQ(stored(), ThemeLayer::encodeSelection({2}));
}

TEST_F(ThemeTest, TappingThePreviewStopsItAndTappingAgainRestartsIt) {
    open();
    Node* tile = theme_->getChildByTag(ThemeLayer::kContentTag)->getChildren().front();
    const float y = tile->getPositionY();
    runFrames(3);
    // Three frames move the tile 30 units, 10 a frame. It must stay there while stopped, and the
    // one frame after the restart brings it to 40, with no jump for the time spent standing.
    EXPECT_FLOAT_EQ(tile->getPositionY(), y + 30);
    input_.down(0, {384, 700}, 0);
    input_.up(0, {384, 700}, 0);
    runFrames(3);
    EXPECT_FLOAT_EQ(tile->getPositionY(), y + 30);
    input_.down(0, {384, 700}, 0);
    input_.up(0, {384, 700}, 0);
    runFrames(1);
    EXPECT_FLOAT_EQ(tile->getPositionY(), y + 40);
}

TEST_F(ThemeTest, ThePreviewRecyclesRowsForeverWithoutGaps) {
    open();
    // At 10 units a frame this is 6000 units, or about 17 rows of 341.33, so each of the six rows
    // is recycled more than once.
    runFrames(600);
    std::vector<float> rows;
    for (const auto& child : theme_->getChildByTag(ThemeLayer::kContentTag)->getChildren())
        if (child->getTag() == 1) rows.push_back(child->getPositionY());
    // Recycling changes which row is lowest, so child order says nothing about position. Sorted,
    // neighbours must be one row height apart, and the tight tolerance catches an error that grows
    // with each recycling.
    std::sort(rows.begin(), rows.end());
    ASSERT_EQ(rows.size(), 6u);
    for (size_t i = 1; i < rows.size(); ++i) EXPECT_NEAR(rows[i] - rows[i - 1], 1365.333f / 4, 0.01) << i;
}

} // namespace
} // namespace eng::test
