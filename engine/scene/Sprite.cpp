/*
 * Shows a rectangle of a texture as a node. The file and frame factories look up their picture and
 * then build through createWithTexture(), while setTextureRect() keeps the rectangle and the
 * content size in step. A null texture is a valid state: the sprite exists and draw() skips it.
 */
#include "scene/Sprite.h"

#include "base/Director.h"
#include "base/Log.h"
#include "render/Renderer.h"
#include "render/TextureCache.h"

namespace eng {

Sprite* Sprite::create() { return createAutoreleased<Sprite>(); }

Sprite* Sprite::create(const std::string& fileName) {
    Texture* texture = Director::instance().getTextureCache().addImage(fileName);
    Sprite* sprite = createWithTexture(texture);
    if (!texture) log("Sprite::create() - empty sprite for missing picture %s", fileName.c_str());
    return sprite;
}

Sprite* Sprite::create(const std::string& fileName, const Rect& rect) {
    Texture* texture = Director::instance().getTextureCache().addImage(fileName);
    if (!texture) log("Sprite::create() - empty sprite for missing picture %s", fileName.c_str());
    return createWithTexture(texture, rect);
}

Sprite* Sprite::createWithTexture(Texture* texture) {
    Rect rect;
    // Covers the whole picture from its origin, in design units.
    if (texture) rect.size = texture->getContentSize();
    return createWithTexture(texture, rect);
}

Sprite* Sprite::createWithTexture(Texture* texture, const Rect& rect) {
    auto* sprite = new Sprite();
    sprite->initWithTexture(texture, rect);
    sprite->autorelease();
    return sprite;
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    // Built empty first, so a null frame, which setSpriteFrame() ignores, still yields a usable
    // sprite.
    Sprite* sprite = createWithTexture(nullptr, {});
    sprite->setSpriteFrame(frame);
    return sprite;
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& name) {
    SpriteFrame* frame = Director::instance().getSpriteFrameCache().getSpriteFrameByName(name);
    if (!frame) log("Sprite::createWithSpriteFrameName() - no frame named %s", name.c_str());
    return createWithSpriteFrame(frame);
}

bool Sprite::init() { return initWithTexture(nullptr, {}); }

bool Sprite::initWithTexture(Texture* texture, const Rect& rect) {
    setAnchorPoint({0.5f, 0.5f});
    texture_ = texture;
    setTextureRect(rect);
    return true;
}

void Sprite::setTexture(Texture* texture) {
    texture_ = texture;
    // Only a rectangle without a size is fitted to the new texture; otherwise the region and
    // content size stay as they were.
    if (texture && rect_.size == Size{}) setTextureRect({{0, 0}, texture->getContentSize()});
}

void Sprite::setTextureRect(const Rect& rect) {
    rect_ = rect;
    setContentSize(rect.size);
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame) return;
    texture_ = frame->getTexture();
    setTextureRect(frame->getRect());
}

void Sprite::draw(Renderer& renderer, const DrawState& state) {
    if (!texture_) return;
    const float scale = texture_->getContentScale();
    // The rectangle is held in design units, but the renderer is given pixels. At content scale 2,
    // origin (10, 0) and size 20x20 become (20, 0) and 40x40, while contentSize_ keeps the drawn
    // size in node units.
    const Rect pixels{rect_.origin.x * scale, rect_.origin.y * scale, rect_.size.width * scale,
                      rect_.size.height * scale};
    renderer.drawTexturedQuad(texture_.get(), pixels, contentSize_, state.world, state.tint(color_, opacity_), flipX_,
                              flipY_);
}

} // namespace eng
