/*
 * Lets the player choose palette colours and shows the choice on a moving preview board. The
 * selection is a list of palette indices in the order tapped; init() decodes it before building
 * the tiles, whose colours depend on it, and tableCellTouched() changes it and then repaints the
 * strip and the black tiles. Touches outside the picker pause or resume the scrolling. The list is
 * stored when the layer exits or the app goes to the background, so a tap alone writes nothing.
 */
#include "ThemeLayer.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

#include "Helper/Share/Sharer.h"
#include "Helper/Share/Tools.h"
#include "Helper/Share/UniqueNotificationCenter.h"
#include "HomeLayer.h"
#include "Sound.h"
#include "TableViewExt.h"
#include "actions/Actions.h"
#include "base/Director.h"
#include "input/EventDispatcher.h"
#include "input/NotificationCenter.h"
#include "math/Random.h"
#include "scene/Sprite.h"
#include "storage/KeyValueStore.h"
#include "text/Label.h"
#include "ui/Menu.h"
#include "ui/MenuItem.h"
#include "ui/Scale9Sprite.h"
#include "ui/ScreenSlide.h"

using namespace eng;

namespace {

constexpr const char* kSelectionKey = "SelectedColorKey";
constexpr const char* kTilePicture = "whiteBlock.png";
constexpr Color3B kPlainBlack{32, 32, 32};
constexpr int kPreviewColumns = 4;
constexpr int kPreviewRows = 6; // the top two start above the screen
constexpr float kScrollStep = 10;
constexpr int kBlackTag = 1, kWhiteTag = 2;

// The bound must be above zero; setTileRandomColor() tests for an empty list before it asks.
int randomBelow(size_t bound) { return static_cast<int>(Random::shared().below(static_cast<uint32_t>(bound))); }

int colorCode(Color3B c) { return Tools::convertColorToInt(c.r, c.g, c.b); }

} // namespace

// --- Stored selection ------------------------------------------------------------------------------------

std::string ThemeLayer::encodeSelection(const std::vector<unsigned>& indices) {
    std::string stored;
    // Indices are used unchecked, so each must be below 35. The comma also follows the last entry,
    // and an empty selection gives an empty string.
    for (unsigned index : indices) stored += std::to_string(colorCode(THEME_PALETTE[index])) + ",";
    return stored;
}

// Palette entries 10 and 33 are the same colour, so a stored list can repeat a value; an eleventh entry
// would ask the strip for a segment that does not exist.
std::vector<unsigned> ThemeLayer::decodeSelection(const std::string& stored) {
    std::vector<unsigned> indices;
    for (const std::string& piece : Tools::splitString(stored, ",")) {
        int code = 0;
        const char* end = piece.data() + piece.size();
        const auto [stop, error] = std::from_chars(piece.data(), end, code);
        // from_chars stops at the first character it cannot use, so "12x" parses as 12 with stop
        // short of end; comparing the two rejects such a piece as a whole.
        if (error != std::errc() || stop != end || piece.empty()) continue;
        // The search takes the first match, so a stored 16757248 gives entry 10 even when swatch
        // 33 was the one tapped.
        const auto entry = std::find_if(THEME_PALETTE.begin(), THEME_PALETTE.end(),
                                        [code](Color3B c) { return colorCode(c) == code; });
        if (entry == THEME_PALETTE.end()) continue;
        const auto index = static_cast<unsigned>(entry - THEME_PALETTE.begin());
        if (std::find(indices.begin(), indices.end(), index) != indices.end()) continue;
        indices.push_back(index);
        if (indices.size() == kMaxSelected) break;
    }
    return indices;
}

void ThemeLayer::saveSelection() {
    KeyValueStore& store = KeyValueStore::instance();
    store.setStringForKey(kSelectionKey, encodeSelection(selectedIndices));
    store.flush();
}

// --- Building --------------------------------------------------------------------------------------------

ThemeLayer* ThemeLayer::create() { return createAutoreleased<ThemeLayer>(); }

bool ThemeLayer::init() {
    if (!Layer::init()) return false;
    const Size size = getContentSize();
    contentNode = Node::create();
    addChild(contentNode, 0, kContentTag);
    MenuItemImage* backButton =
        MenuItemImage::create("button_back.png", "button_back.png", [this](Ref* sender) { back(sender); });
    backButton->setAnchorPoint({0, 0.5f});
    backButton->setPosition(0, size.height * 0.5f);
    backButton->setColor(Color3B::BLACK);
    backButton->setCascadeColorEnabled(true); // the tint reaches the arrow picture
    addChild(Menu::createWithItems({backButton}), 2, 1);

    selectedIndices = decodeSelection(KeyValueStore::instance().getStringForKey(kSelectionKey, ""));

    const float s = Director::instance().getScaleX();
    // The text is made s times larger and scaled back by 1/s, so it keeps a nominal size of 32:
    // with s = 2, a size 64 font is shown at half scale.
    maxTip = Label::createWithSystemFont("Max", "DejaVu Sans", 32 * s);
    maxTip->setScale(1 / s);
    maxTip->setVisible(false);
    addChild(maxTip, 1);

    initTiles();
    initColorPicker();
    initColorStrip();
    // Comes last, since it looks up by tag the segments that initColorStrip() adds.
    showColorStrip();

    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [this](Touch* touch, Event*) { return onTouchBegan(touch); };
    listener->onTouchEnded = [](Touch*, Event*) {};
    Director::instance().getEventDispatcher().addEventListenerWithSceneGraphPriority(listener, this);
    schedule([this](float dt) { scroll(dt); }, 0, "scroll");

    // A process killed in the background must not lose the selection.
    NotificationCenter::instance().addObserver(this, [this](Ref*) { saveSelection(); },
                                               kNotificationDidEnterBackground);
    return true;
}

ThemeLayer::~ThemeLayer() {
    NotificationCenter::instance().removeAllObservers(this);
    Sharer::shareApp()->shareUniqueNotificationCenter()->removeAllObservers(this);
}

// Leaving the screen (its slide out ends here) stores the selection.
void ThemeLayer::onExit() {
    saveSelection();
    Layer::onExit();
}

void ThemeLayer::initTiles() {
    const Size size = getContentSize();
    // The height is divided by the column count as well, so four rows fill the screen and the six
    // rows together are one and a half screens high.
    previewTileSize = {size.width / kPreviewColumns, size.height / kPreviewColumns};
    const float gapX = 1.0f / Director::instance().getScaleX(), gapY = 1.0f / Director::instance().getScaleY();
    // Each tile is shrunk slightly to leave a gap of 1/scale units: for a width of 80 and a
    // horizontal scale of 2, the gap is 0.5 and the factor 79.5/80.
    const Vec2 scale{(previewTileSize.width - gapX) / previewTileSize.width,
                     (previewTileSize.height - gapY) / previewTileSize.height};
    previewTiles.reserve(kPreviewRows * kPreviewColumns);
    for (int i = 0; i < kPreviewRows; ++i) {
        const int black = randomBelow(kPreviewColumns);
        for (int j = 0; j < kPreviewColumns; ++j) {
            Sprite* tile = Sprite::create(kTilePicture, {0, 0, previewTileSize.width, previewTileSize.height});
            tile->setPosition((j + 0.5f) * previewTileSize.width, (i + 0.5f) * previewTileSize.height);
            tile->setScale(scale.x, scale.y);
            paintPreviewTile(tile, j == black);
            contentNode->addChild(tile);
            // Rows are stored bottom to top and each from left to right; scroll() and
            // recycleTopRow() find the highest and lowest rows by this order.
            previewTiles.push_back(tile);
        }
    }
}

void ThemeLayer::initColorPicker() {
    const float W = getContentSize().width;
    Sprite* bar = Sprite::create(kTilePicture, {0, 0, W, 120});
    bar->setAnchorPoint({0, 0});
    bar->setPosition(0, 0);
    bar->setColor({202, 202, 202});
    bar->setOpacity(192);
    contentNode->addChild(bar, 1);

    colorSource = std::make_unique<ColorDataSource>(this);
    TableViewExt* table = TableViewExt::create(colorSource.get(), {100, W});
    table->setTableDelegate(this);
    table->setDirection(ScrollView::Direction::Vertical);
    // Bottom-up, so that offset (0, 0) shows swatch 0 at the left once the table is turned.
    table->setVerticalFillOrder(TableView::FillOrder::BottomUp);
    table->setClippingToBounds(false);
    // create() filled the table before the fill order was set, so the cells are laid out once
    // more.
    table->reloadData();
    table->setRotation(90);
    table->setAnchorPoint({0, 0});
    // The turn is clockwise about the lower left corner, so the 100 by W view hangs below this
    // point and covers y 10 to 110, just above the 10-unit colour strip.
    table->setPosition(0, 110);
    table->setContentOffset({0, 0});
    addChild(table);
    colorPicker = table;
}

void ThemeLayer::initColorStrip() {
    const float W = getContentSize().width;
    for (int k = 0; k < static_cast<int>(kMaxSelected); ++k) {
        Sprite* segment = Sprite::create(kTilePicture, {0, 0, W / 10, 10});
        segment->setAnchorPoint({0, 0});
        segment->setPosition(k * W / 10, 0);
        segment->setVisible(false);
        contentNode->addChild(segment, 1, kStripTag + k);
    }
}

void ThemeLayer::showColorStrip() {
    // Hiding all segments first clears the leftover when a colour is removed: going from three
    // colours to two leaves segment 2 hidden.
    for (int k = 0; k < static_cast<int>(kMaxSelected); ++k) contentNode->getChildByTag(kStripTag + k)->setVisible(false);
    for (size_t k = 0; k < selectedIndices.size() && k < kMaxSelected; ++k) {
        Node* segment = contentNode->getChildByTag(kStripTag + static_cast<int>(k));
        segment->setColor(THEME_PALETTE[selectedIndices[k]]);
        segment->setVisible(true);
    }
}

// --- Preview ---------------------------------------------------------------------------------------------

void ThemeLayer::paintPreviewTile(Sprite* tile, bool black) {
    // The tag records the tile's role, by which setTapTileColor() finds the black tiles; it is
    // rewritten here because a recycled tile can change role.
    tile->setTag(black ? kBlackTag : kWhiteTag);
    if (black) setTileRandomColor(tile);
    else tile->setColor(Color3B::WHITE);
}

void ThemeLayer::setTileRandomColor(Sprite* tile) {
    tile->setColor(selectedIndices.empty() ? kPlainBlack
                                           : THEME_PALETTE[selectedIndices[randomBelow(selectedIndices.size())]]);
}

void ThemeLayer::setTapTileColor(Color3B) {
    for (Sprite* tile : previewTiles)
        if (tile->getTag() == kBlackTag) setTileRandomColor(tile);
}

void ThemeLayer::scroll(float) {
    if (!scrolling) return;
    for (Sprite* tile : previewTiles) tile->setPositionY(tile->getPositionY() + kScrollStep);
    // The last tile belongs to the highest row and a row shares one height, so one tile's position
    // decides for the whole row.
    if (previewTiles.back()->getPositionY() > getContentSize().height + previewTileSize.width) recycleTopRow();
}

void ThemeLayer::recycleTopRow() {
    // Taken before the rotation, while front() is still in the lowest row: with that row's centre
    // at 70 and a tile height of 120, the recycled row goes to -50.
    const float y = previewTiles.front()->getPositionY() - previewTileSize.height;
    const int black = randomBelow(kPreviewColumns);
    // The top row's tiles are the last four; they become the first four.
    std::rotate(previewTiles.rbegin(), previewTiles.rbegin() + kPreviewColumns, previewTiles.rend());
    for (int i = 0; i < kPreviewColumns; ++i) {
        Sprite* tile = previewTiles[i];
        tile->setPosition((i + 0.5f) * previewTileSize.width, y);
        paintPreviewTile(tile, i == black);
    }
}

bool ThemeLayer::onTouchBegan(Touch* touch) {
    // The picker and the back button keep their own touches.
    const Vec2 inPicker = colorPicker->convertTouchToNodeSpace(touch);
    // The conversion into the table's space undoes its turn, so the unturned view rectangle serves
    // for the test.
    const Size view = colorPicker->getViewSize();
    if (Rect{0, 0, view.width, view.height}.containsPoint(inPicker)) return false;
    scrolling = !scrolling;
    if (scrolling) schedule([this](float dt) { scroll(dt); }, 0, "scroll");
    else unschedule("scroll");
    return true;
}

// --- Picker ----------------------------------------------------------------------------------------------

bool ThemeLayer::isColorSelected(unsigned index) const {
    return std::find(selectedIndices.begin(), selectedIndices.end(), index) != selectedIndices.end();
}

TableViewCell* ColorDataSource::tableCellAtIndex(TableView* table, long index) {
    TableViewCell* cell = table->dequeueCell();
    if (!cell) {
        cell = TableViewCell::create();
        // The insets mark the 1 by 1 centre as the stretchable part, so the round corners keep
        // their shape at 90 by 90.
        Scale9Sprite* swatch = Scale9Sprite::create("white_circle.png", {15.5f, 15.5f, 1, 1});
        swatch->setContentSize({90, 90});
        // Turned back upright like the check mark: the same square as anchor (0, 0) unturned, and the
        // software renderer draws its slices wrongly when they are turned by 90 degrees.
        swatch->setAnchorPoint({0.5f, 0.5f});
        swatch->setPosition(45, 45);
        swatch->setRotation(-90);
        cell->addChild(swatch, 0, ThemeLayer::kSwatchTag);
        Sprite* check = Sprite::create("check.png");
        check->setScale(0.5f);
        check->setPosition(45, 45);
        check->setRotation(-90);
        cell->addChild(check, 1, ThemeLayer::kCheckTag);
    }
    const auto i = static_cast<unsigned>(index);
    // A dequeued cell still shows the swatch it had before, so the check mark and the colour are
    // set on every request, not just for a new cell.
    cell->getChildByTag(ThemeLayer::kCheckTag)->setVisible(layer_->isColorSelected(i));
    cell->getChildByTag(ThemeLayer::kSwatchTag)->setColor(THEME_PALETTE[i]);
    return cell;
}

void ThemeLayer::tableCellTouched(TableView*, TableViewCell* cell) {
    const auto i = static_cast<unsigned>(cell->getIdx());
    Node* check = cell->getChildByTag(kCheckTag);
    if (isColorSelected(i)) {
        check->setVisible(false);
        // Erasing closes the gap, so later colours move one place to the left in the strip.
        selectedIndices.erase(std::find(selectedIndices.begin(), selectedIndices.end(), i));
    } else if (selectedIndices.size() >= kMaxSelected) {
        showMaxTip(cell);
        return;
    } else {
        check->setVisible(true);
        selectedIndices.push_back(i);
    }
    showColorStrip();
    setTapTileColor(Color3B::WHITE);
}

void ThemeLayer::showMaxTip(TableViewCell* cell) {
    const Color3B c = THEME_PALETTE[static_cast<size_t>(cell->getIdx())];
    // A fade left from an earlier tap would go on lowering the opacity set below, so it is stopped
    // first.
    maxTip->stopAllActions();
    maxTip->setVisible(true);
    maxTip->setOpacity(255);
    // The inverse of the swatch colour, for contrast: {255, 102, 0} gives {0, 153, 255}.
    maxTip->setColor({static_cast<uint8_t>(255 - c.r), static_cast<uint8_t>(255 - c.g), static_cast<uint8_t>(255 - c.b)});
    // In the layer's own space: the layer may still be sliding in.
    maxTip->setPosition(convertToNodeSpace(cell->convertToWorldSpace({45, 45})));
    maxTip->runAction(FadeOut::create(1.5f));
}

void ThemeLayer::scrollViewDidScroll(ScrollView*) {
    // The tip is a child of the layer and not of the cell, so it would stay behind when the
    // swatches move.
    if (maxTip) maxTip->setVisible(false);
}

// --- Navigation ------------------------------------------------------------------------------------------

void ThemeLayer::back(Ref*) {
    Scene* scene = Director::instance().getRunningScene();
    // While the layer is sliding its action is still running; ignoring the tap then keeps a second
    // home screen from being added.
    if (!scene || getNumberOfRunningActions() > 0) return;
    const float W = getContentSize().width;
    HomeLayer* home = HomeLayer::create();
    // Placed one screen width to the left, out of view, before the slide brings it in.
    home->setPosition(-W, 0);
    scene->addChild(home);
    slideScreens(home, this, {-W, 0});
    Sound::playTouchEffect(false);
}
