/*
 * Cuts a nine-slice sprite from a cached picture, loading the texture before allocating so that a
 * failed load leaves no half-made sprite behind.
 */
#include "ui/NineSliceSprite.h"

#include "base/Director.h"
#include "base/Log.h"
#include "render/TextureCache.h"

using namespace eng;

NineSliceSprite* NineSliceSprite::create(const std::string& file, const Rect& rect) { return create(file, rect, {}); }

NineSliceSprite* NineSliceSprite::create(const std::string& file, const Rect& rect, const Rect& capInsets) {
    Texture* texture = Director::instance().getTextureCache().addImage(file);
    if (!texture) {
        log("NineSliceSprite::create() - cannot load %s", file.c_str());
        return nullptr;
    }
    auto* sprite = new NineSliceSprite();
    sprite->initWithTexture(texture, rect, capInsets);
    // Gives up the reference from new; a caller that keeps the sprite retains it or adds it to a
    // parent.
    sprite->autorelease();
    return sprite;
}
