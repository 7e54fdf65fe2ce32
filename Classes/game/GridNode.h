#pragma once
// A grid of square cells holding blocks by cell index (row x columns + column, row 0 at the bottom), drawn
// with one-pixel lines; blocks slide from cell to cell. Opacity cascades, so fading the grid fades it all.
#include <functional>
#include <map>
#include <span>
#include <vector>

#include "scene/Node.h"

namespace eng {
class Action;
class MoveTo;
} // namespace eng

class GridNode : public eng::Node {
public:
    /// Side of a cell in design units (not scaled with the screen).
    static constexpr float kCell = 80;
    /// How long a block takes to slide from one cell to another.
    static constexpr float kSlideSeconds = 0.3f;

    static GridNode* create(int columns, int rows);
    GridNode(int columns, int rows);
    bool init() override;

    /// The cell under `world` (world coordinates), or -1 outside the grid.
    int getTouchIdx(eng::Vec2 world) const;
    /// The centre of cell `index` in the grid's own coordinates.
    eng::Vec2 getNodePosition(int index) const;
    /// Puts `node` into cell `index`: a child (z-order 1) centred on the cell.
    void addNode(eng::Node* node, int index);
    bool hasNode(int index) const;
    /// The occupied cells, ascending.
    std::vector<int> getNodeIndex() const;
    /// Slides the block of `from` to `to` over kSlideSeconds; the map moves it and `arrived` runs when it gets there.
    /// Nothing (and no call) when from = to, when `from` is empty, or when its block is still sliding: a
    /// second slide of the same block would enter it under two cells.
    void moveNode(int from, int to, std::function<void()> arrived);
    /// Whether the block of `index` is sliding (it is listed under the cell it left until it arrives).
    bool isSliding(int index) const;
    /// Stops every slide, its arrival call included, and puts each block back on the centre of its cell.
    void stopSlides();
    /// Puts the k-th occupied block (ascending) into cell indices[k] at once. `indices` holds one entry per
    /// block; a new cell must not be held by a block placed later.
    void repositionNode(std::span<const int> indices);

    int columns;
    int rows;
    std::map<int, eng::Node*> nodes; // block by cell; children of the grid

private:
    /// One block's slide, kept and run again: a block slides once at a time, and slides come with every
    /// drag. The slide is idle when it has no target.
    struct Slide {
        eng::RefPtr<eng::MoveTo> move;
        eng::RefPtr<eng::Action> action; // the move, then the arrival
        eng::Node* block = nullptr;
        int from = 0;
        int to = 0;
        std::function<void()> arrived;
    };

    void addLine(eng::Size size, eng::Vec2 at, float rotation);
    /// An idle slide, else a new one.
    Slide& idleSlide();
    /// Lists `block` (that of cell `from`) under cell `to` instead, replacing what `to` held; the map's
    /// entry of `from` is reused, so that nothing is allocated.
    void relist(int from, int to, eng::Node* block);

    std::vector<Slide> slides_;
    std::vector<int> cells_; // repositionNode()'s copy of the occupied cells, room for every cell
};
