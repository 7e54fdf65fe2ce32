#pragma once
// The colour theme screen: a preview board scrolling up behind a horizontal picker of 35 swatches; tapping
// a swatch selects or deselects its colour (at most 10), a strip along the bottom shows the selection in
// order and the preview's black tiles take random selected colours. The selection is stored under
// "SelectedColorKey", which every tile board reads when it is built.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "scene/Scene.h"
#include "ui/TableView.h"

namespace eng {
class Label;
class Sprite;
} // namespace eng

/// The selectable black-tile colours.
inline constexpr std::array<eng::Color3B, 35> THEME_PALETTE = {{
    {81, 102, 86},  {126, 140, 119}, {191, 172, 133}, {255, 102, 0},  {229, 76, 0},   {160, 35, 0},
    {137, 53, 30},  {137, 76, 0},    {191, 124, 0},   {229, 149, 0},  {255, 178, 0},  {234, 234, 0},
    {140, 255, 12}, {114, 229, 0},   {26, 178, 26},   {0, 204, 102},  {12, 255, 140}, {12, 255, 178},
    {25, 209, 229}, {25, 178, 255},  {0, 114, 255},   {20, 81, 183},  {76, 51, 255},  {114, 51, 255},
    {153, 25, 255}, {211, 12, 255},  {216, 0, 178},   {191, 0, 102},  {229, 0, 102},  {229, 0, 51},
    {255, 38, 63},  {255, 89, 25},   {255, 127, 0},   {255, 178, 0},  {255, 216, 0},
}};

class ThemeLayer;

/// The picker's cells: a swatch (tag 115) in its palette colour and a check mark (tag 99) when selected.
class ColorDataSource : public eng::TableViewDataSource {
public:
    explicit ColorDataSource(ThemeLayer* layer) : layer_(layer) {}
    eng::Size cellSizeForTable(eng::TableView*) override { return {90, 100}; }
    eng::TableViewCell* tableCellAtIndex(eng::TableView* table, long index) override;
    long numberOfCellsInTableView(eng::TableView*) override { return static_cast<long>(THEME_PALETTE.size()); }

private:
    ThemeLayer* layer_; // owns this source
};

class ThemeLayer : public eng::Layer, public eng::TableViewDelegate {
public:
    static constexpr size_t kMaxSelected = 10;
    static constexpr int kContentTag = 98;
    static constexpr int kSwatchTag = 115;
    static constexpr int kCheckTag = 99;
    static constexpr int kStripTag = 990;

    static ThemeLayer* create();
    bool init() override;
    ~ThemeLayer() override;
    void onExit() override;

    /// Slides the home screen back in from the left.
    void back(eng::Ref* sender);
    void initTiles();
    void initColorPicker();
    void initColorStrip();
    void showColorStrip();
    /// Moves the preview up by 10 units (per frame) and recycles the row that left the top.
    void scroll(float);
    void setTileRandomColor(eng::Sprite* tile);
    /// Gives every black preview tile a random selected colour (the argument is not used).
    void setTapTileColor(eng::Color3B);
    bool isColorSelected(unsigned index) const;
    void showMaxTip(eng::TableViewCell* cell);
    void tableCellTouched(eng::TableView* table, eng::TableViewCell* cell) override;
    void scrollViewDidScroll(eng::ScrollView*) override;

    const std::vector<unsigned>& getSelectedIndices() const { return selectedIndices; }
    /// The stored form: each palette colour as decimal R*65536+G*256+B followed by ",".
    static std::string encodeSelection(const std::vector<unsigned>& indices);
    /// Palette indices of a stored selection in order: unreadable pieces, colours outside the palette and
    /// repeats are dropped, and at most ten are kept.
    static std::vector<unsigned> decodeSelection(const std::string& stored);

    ThemeLayer() = default;

private:
    void saveSelection();
    void recycleTopRow();
    /// Tag 1 and a random selected colour for the row's black tile, tag 2 and white for the others.
    void paintPreviewTile(eng::Sprite* tile, bool black);
    bool onTouchBegan(eng::Touch* touch);

    eng::Node* contentNode = nullptr;                // child, tag 98
    std::unique_ptr<ColorDataSource> colorSource;
    std::vector<eng::Sprite*> previewTiles;          // children of contentNode, lowest row first
    std::vector<unsigned> selectedIndices;
    eng::Size previewTileSize;
    bool scrolling = true;
    eng::Label* maxTip = nullptr;                    // child
    eng::TableView* colorPicker = nullptr;           // child
};
