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
    const float pixel = scale > 0 ? 1 / scale : 1; // one screen pixel
    const float width = static_cast<float>(columns) * kCell;
    const float height = static_cast<float>(rows) * kCell;
    for (int i = 0; i <= columns; ++i) addLine({pixel, height}, {static_cast<float>(i) * kCell, 0}, 0);
    // Turned a quarter clockwise, a line standing up from its corner runs to the right.
    for (int i = 0; i <= rows; ++i) addLine({pixel, width}, {0, static_cast<float>(i) * kCell}, 90);
    setContentSize({width, height});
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
    if (local.x < 0 || local.y < 0) return -1;
    const int column = static_cast<int>(local.x / kCell);
    const int row = static_cast<int>(local.y / kCell);
    if (column >= columns || row >= rows) return -1;
    return row * columns + column;
}

Vec2 GridNode::getNodePosition(int index) const {
    return {(static_cast<float>(index % columns) + 0.5f) * kCell, (static_cast<float>(index / columns) + 0.5f) * kCell};
}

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
    Node* block = nodes[from];
    auto* slide = Sequence::create(MoveTo::create(kSlideSeconds, getNodePosition(to)),
                                   CallFunc::create([this, from, to, block, arrived = std::move(arrived)] {
                                       nodes.erase(from);
                                       nodes[to] = block;
                                       if (arrived) arrived();
                                   }));
    slide->setTag(kSlideTag);
    block->runAction(slide);
}

void GridNode::stopSlides() {
    for (const auto& [index, block] : nodes) {
        block->stopAllActions();
        block->setPosition(getNodePosition(index));
    }
}

void GridNode::repositionNode(const std::vector<int>& indices) {
    const std::vector<int> keys = getNodeIndex();
    for (size_t k = 0; k < keys.size() && k < indices.size(); ++k) {
        if (indices[k] == keys[k]) continue;
        Node* block = nodes[keys[k]];
        nodes.erase(keys[k]);
        nodes[indices[k]] = block;
        block->setPosition(getNodePosition(indices[k]));
    }
}
