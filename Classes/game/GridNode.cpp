/*
 * Keeps blocks in a map from cell index to node and animates their moves between cells. During a
 * slide the block stays listed under the cell it left; the arrival step calls relist() and then
 * the caller's function. Slides are pooled and reused, so code here must not hold a Slide
 * reference across a call that may start another slide.
 */
#include "game/GridNode.h"

#include <utility>

#include "actions/Actions.h"
#include "base/Director.h"
#include "scene/Sprite.h"

using namespace eng;

namespace {
constexpr int kSlideTag = 7;
} // namespace

GridNode* GridNode::create(int columns, int rows) { return createAutoreleased<GridNode>(columns, rows); }

GridNode::GridNode(int columns_, int rows_) : columns(columns_), rows(rows_) {}

bool GridNode::init() {
    if (!Node::init()) return false;
    setCascadeOpacityEnabled(true);
    const float scale = Director::instance().getScaleX();
    // At a view scale of 2 a pixel is half a unit.
    const float pixel = scale > 0 ? 1 / scale : 1; // one screen pixel
    const float width = static_cast<float>(columns) * kCell;
    const float height = static_cast<float>(rows) * kCell;
    for (int i = 0; i <= columns; ++i) addLine({pixel, height}, {static_cast<float>(i) * kCell, 0}, 0);
    // Turned a quarter clockwise, a line standing up from its corner runs to the right.
    for (int i = 0; i <= rows; ++i) addLine({pixel, width}, {0, static_cast<float>(i) * kCell}, 90);
    setContentSize({width, height});
    cells_.reserve(static_cast<size_t>(columns * rows));
    return true;
}

void GridNode::addLine(Size size, Vec2 at, float rotation) {
    Sprite* line = Sprite::create("whiteBlock.png");
    line->setTextureRect({0, 0, size.width, size.height});
    line->setAnchorPoint({0, 0});
    line->setPosition(at);
    line->setRotation(rotation);
    line->setColor(Color3B::BLACK);
    addChild(line);
}

int GridNode::getTouchIdx(Vec2 world) const {
    const Vec2 local = convertToNodeSpace(world);
    // Tested before the casts, which round towards zero and would turn -0.3 into cell 0.
    if (local.x < 0 || local.y < 0) return -1;
    const int column = static_cast<int>(local.x / kCell);
    const int row = static_cast<int>(local.y / kCell);
    if (column >= columns || row >= rows) return -1;
    // With 5 columns, the local point (170, 90) is column 2, row 1, so cell 7; getNodePosition(7)
    // gives its centre, (200, 120).
    return row * columns + column;
}

Vec2 GridNode::getNodePosition(int index) const {
    return {(static_cast<float>(index % columns) + 0.5f) * kCell, (static_cast<float>(index / columns) + 0.5f) * kCell};
}

// The cell should be free: an entry already there is replaced, while its block stays a child of
// the grid.
void GridNode::addNode(Node* node, int index) {
    nodes[index] = node;
    node->setAnchorPoint({0.5f, 0.5f});
    node->setPosition(getNodePosition(index));
    addChild(node, 1);
}

bool GridNode::hasNode(int index) const { return nodes.count(index) > 0; }

std::vector<int> GridNode::getNodeIndex() const {
    std::vector<int> indices;
    indices.reserve(nodes.size());
    for (const auto& entry : nodes) indices.push_back(entry.first);
    return indices;
}

bool GridNode::isSliding(int index) const {
    auto it = nodes.find(index);
    return it != nodes.end() && it->second->getActionByTag(kSlideTag) != nullptr;
}

void GridNode::moveNode(int from, int to, std::function<void()> arrived) {
    if (from == to || !hasNode(from) || isSliding(from)) return;
    Slide& slide = idleSlide();
    slide.block = nodes[from];
    slide.from = from;
    slide.to = to;
    slide.arrived = std::move(arrived);
    // The pooled move sits inside the sequence, so giving it a new target is enough to reuse the
    // whole slide.
    slide.move->initWithDuration(kSlideSeconds, getNodePosition(to));
    slide.block->runAction(slide.action.get());
}

GridNode::Slide& GridNode::idleSlide() {
    for (Slide& slide : slides_)
        if (!slide.action->getTarget()) return slide;
    // Taken before the list grows, so it is the index of the new entry.
    const size_t i = slides_.size();
    Slide& slide = slides_.emplace_back();
    slide.move = MoveTo::create(kSlideSeconds, {});
    // Found by index: the list may move as it grows, and the arrival may start another slide.
    slide.action = Sequence::create(slide.move.get(), CallFunc::create([this, i] {
                                        Slide& arriving = slides_[i];
                                        relist(arriving.from, arriving.to, arriving.block);
                                        // Moved out before the call, since `arrived` may start a
                                        // slide that makes the list grow and leaves `arriving`
                                        // dangling.
                                        const std::function<void()> arrived = std::move(arriving.arrived);
                                        if (arrived) arrived();
                                    }));
    slide.action->setTag(kSlideTag);
    return slide;
}

void GridNode::relist(int from, int to, Node* block) {
    auto held = nodes.find(to);
    auto source = nodes.find(from);
    if (held != nodes.end()) {
        held->second = block;
        // `from` and `to` must differ, or this would erase the entry just written; both callers
        // skip equal cells. The replaced block is unlisted but stays a child.
        if (source != nodes.end()) nodes.erase(source);
    } else if (source != nodes.end()) {
        auto entry = nodes.extract(source);
        entry.key() = to;
        entry.mapped() = block;
        nodes.insert(std::move(entry));
    } else {
        nodes[to] = block;
    }
}

void GridNode::stopSlides() {
    for (const auto& [index, block] : nodes) {
        // This ends every action on the block, not just its slide. The map still lists it under
        // the cell it left, so it returns there.
        block->stopAllActions();
        block->setPosition(getNodePosition(index));
    }
}

void GridNode::repositionNode(std::span<const int> indices) {
    // A copy is needed because relist() changes the map during the loop. With blocks in 2 and 5,
    // targets {0, 2} work, as cell 2 is free by the second step; {5, 2} would drop the block of 5.
    cells_.clear();
    for (const auto& entry : nodes) cells_.push_back(entry.first);
    for (size_t k = 0; k < cells_.size() && k < indices.size(); ++k) {
        if (indices[k] == cells_[k]) continue;
        Node* block = nodes[cells_[k]];
        relist(cells_[k], indices[k], block);
        block->setPosition(getNodePosition(indices[k]));
    }
}
