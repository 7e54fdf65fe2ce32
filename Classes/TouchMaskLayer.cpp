/*
 * Draws a shade with holes and lets touches through where the holes are. Each hole exists twice
 * under one tag, as a shape in the stencil and as a rectangle in touchAreas, and both must be
 * added and removed together. init creates the stencil, so it has to run before any hole is added.
 */
#include "TouchMaskLayer.h"

#include "base/Assert.h"
#include "base/Director.h"
#include "input/EventDispatcher.h"
#include "scene/ClippingNode.h"
#include "scene/DrawNode.h"

using namespace eng;

TouchMaskLayer* TouchMaskLayer::create() { return createAutoreleased<TouchMaskLayer>(); }

TouchMaskLayer::~TouchMaskLayer() {
    // The listener's callback captures this mask, so it must not outlive it; the pointer is null
    // if init stopped early.
    if (maskListener) Director::instance().getEventDispatcher().removeEventListener(maskListener);
}

bool TouchMaskLayer::init() {
    if (!Layer::init()) return false;
    setCascadeOpacityEnabled(true);
    stencil = Node::create();
    stencil->setPosition(0, 0);
    ClippingNode* clip = ClippingNode::create(stencil);
    // Inverted, the shade is drawn where the stencil has no shape.
    clip->setInverted(true);
    clip->setCascadeOpacityEnabled(true);
    const Size size = getContentSize();
    LayerColor* shade = LayerColor::create({12, 12, 12, 200}, size.width, size.height);
    clip->addChild(shade);
    addChild(clip);

    maskListener = EventListenerTouchOneByOne::create();
    maskListener->setSwallowTouches(true);
    maskListener->onTouchBegan = [this](Touch* touch, Event*) { return onTouchBegan(touch); };
    Director::instance().getEventDispatcher().addEventListenerWithSceneGraphPriority(maskListener, this);
    return true;
}

void TouchMaskLayer::setEnabled(bool enabled) {
    if (maskListener) maskListener->setEnabled(enabled);
}

void TouchMaskLayer::addTouchArea(const Rect& rect, int tag) {
    // A second hole under the same tag would replace the rectangle but leave the first shape
    // drawn.
    if (!ENG_ASSERT(touchAreas.count(tag) == 0, "TouchMaskLayer::addTouchArea() - tag already has an area")) return;
    DrawNode* hole = DrawNode::create();
    const Vec2 corners[4] = {{rect.getMinX(), rect.getMinY()}, {rect.getMaxX(), rect.getMinY()},
                             {rect.getMaxX(), rect.getMaxY()}, {rect.getMinX(), rect.getMaxY()}};
    hole->drawPolygon(corners, 4, {255, 255, 255, 255}, 1, {255, 255, 255, 255});
    stencil->addChild(hole, 0, tag);
    touchAreas[tag] = rect;
}

void TouchMaskLayer::removeTouchAreaByTag(int tag) {
    touchAreas.erase(tag);
    stencil->removeChildByTag(tag);
}

void TouchMaskLayer::removeAllTouchArea() {
    // The map supplies the tags, so the shapes go before it is cleared.
    for (const auto& [tag, rect] : touchAreas) stencil->removeChildByTag(tag);
    touchAreas.clear();
}

bool TouchMaskLayer::onTouchBegan(Touch* touch) {
    // Answering false leaves the touch to whatever lies below, so a hidden mask blocks nothing.
    if (!isVisible()) return false;
    const Vec2 point = touch->getLocation();
    for (const auto& [tag, rect] : touchAreas)
        if (rect.containsPoint(point)) return false;
    if (touchResult) touchResult(this, false);
    return true;
}
