/*
 * Sets up the containers of a screen. Scenes and plain layers take the window size once, in
 * init(), and do not follow later changes by themselves; a colour layer gets its size from its
 * factory and paints a quad that large.
 */
#include "scene/Scene.h"

#include "base/Director.h"
#include "render/Renderer.h"

namespace eng {

Scene* Scene::create() { return createAutoreleased<Scene>(); }

bool Scene::init() {
    setContentSize(Director::instance().getWinSize());
    return true;
}

Layer* Layer::create() { return createAutoreleased<Layer>(); }

bool Layer::init() {
    setContentSize(Director::instance().getWinSize());
    return true;
}

LayerColor* LayerColor::create(Color4B color) {
    Size size = Director::instance().getWinSize();
    return create(color, size.width, size.height);
}

LayerColor* LayerColor::create(Color4B color, float width, float height) {
    auto* layer = new LayerColor();
    if (!layer->initWithColor(color, width, height)) {
        layer->release();
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool LayerColor::initWithColor(Color4B color, float width, float height) {
    setContentSize({width, height});
    // Alpha is kept apart from the colour, as the node's opacity; draw() joins the two again
    // through the tint.
    setColor({color.r, color.g, color.b});
    setOpacity(color.a);
    return true;
}

void LayerColor::draw(Renderer& renderer, const DrawState& state) {
    const Color4B color = state.tint(getColor(), getOpacity());
    if (color.a == 0) return;
    renderer.drawSolidQuad(contentSize_, state.world, color);
}

} // namespace eng
