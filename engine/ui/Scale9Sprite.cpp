/*
 * Draws a texture region as up to nine quads, so that a picture can fill a node of another size
 * with its corners undistorted. The factories find a texture and a region and hand them to
 * initWithTexture, which derives the cap insets and takes the region's size as the first content
 * size. Resizing later changes only the content size, since draw works out the slices on each
 * call.
 */
#include "ui/Scale9Sprite.h"

#include <algorithm>

#include "base/Director.h"
#include "base/Log.h"
#include "render/Renderer.h"
#include "render/TextureCache.h"

namespace eng {

Scale9Sprite* Scale9Sprite::create(const std::string& fileName, const Rect& capInsets) {
    Texture* texture = Director::instance().getTextureCache().addImage(fileName);
    if (!texture) log("Scale9Sprite::create() - empty nine-slice for missing picture %s", fileName.c_str());
    auto* sprite = new Scale9Sprite();
    // A null texture gets an empty region, so the node has zero size and draw returns at once.
    sprite->initWithTexture(texture, texture ? Rect{{0, 0}, texture->getContentSize()} : Rect{}, capInsets);
    sprite->autorelease();
    return sprite;
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& name, const Rect& capInsets) {
    SpriteFrame* frame = Director::instance().getSpriteFrameCache().getSpriteFrameByName(name);
    if (!frame) log("Scale9Sprite::createWithSpriteFrameName() - no frame named %s", name.c_str());
    return createWithSpriteFrame(frame, capInsets);
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    auto* sprite = new Scale9Sprite();
    sprite->initWithTexture(frame ? frame->getTexture() : nullptr, frame ? frame->getRect() : Rect{}, capInsets);
    sprite->autorelease();
    return sprite;
}

bool Scale9Sprite::initWithTexture(Texture* texture, const Rect& rect, const Rect& capInsets) {
    setAnchorPoint({0.5f, 0.5f});
    texture_ = texture;
    rect_ = rect;
    // Needs rect_ already set, because the insets are clamped to its size.
    setCapInsets(capInsets);
    setContentSize(rect.size);
    return true;
}

// Keeps the centre inside the region so that no cap turns negative. On a region 30 wide, x 10 with
// width 40 is cut to width 20, leaving a right cap of 0; an empty rectangle gives x 10 and width
// 10.
void Scale9Sprite::setCapInsets(const Rect& insets) {
    const Size s = rect_.size;
    if (insets.size.width <= 0 || insets.size.height <= 0) {
        capInsets_ = {s.width / 3, s.height / 3, s.width / 3, s.height / 3};
        return;
    }
    const float x = std::clamp(insets.origin.x, 0.0f, s.width), y = std::clamp(insets.origin.y, 0.0f, s.height);
    capInsets_ = {x, y, std::clamp(insets.size.width, 0.0f, s.width - x), std::clamp(insets.size.height, 0.0f, s.height - y)};
}

void Scale9Sprite::draw(Renderer& renderer, const DrawState& state) {
    if (!texture_ || contentSize_.width <= 0 || contentSize_.height <= 0) return;
    const Color4B color = state.tint(color_, opacity_);
    // Source columns and rows (picture units, rows top-down) and their drawn sizes (bottom-up rows).
    const float left = capInsets_.origin.x, right = rect_.size.width - capInsets_.getMaxX();
    const float top = capInsets_.origin.y, bottom = rect_.size.height - capInsets_.getMaxY();
    // Caps shrink together when the size is smaller than both caps.
    const float sx = std::min(1.0f, contentSize_.width / std::max(left + right, 1e-6f));
    const float sy = std::min(1.0f, contentSize_.height / std::max(top + bottom, 1e-6f));
    const float srcW[3] = {left, capInsets_.size.width, right};
    const float srcH[3] = {top, capInsets_.size.height, bottom};
    // With caps of 20 and 30, a width of 100 leaves 50 for the middle; a width of 25 makes sx 0.5
    // and the columns 10, 0 and 15.
    const float dstW[3] = {left * sx, std::max(0.0f, contentSize_.width - (left + right) * sx), right * sx};
    const float dstH[3] = {top * sy, std::max(0.0f, contentSize_.height - (top + bottom) * sy), bottom * sy};
    const float scale = texture_->getContentScale();
    float srcY = rect_.origin.y, dstTop = contentSize_.height;
    for (int row = 0; row < 3; ++row) {
        float srcX = rect_.origin.x, dstX = 0;
        // Rows run from the picture's top while y grows upwards, so the height comes off first to
        // reach the row's bottom edge.
        dstTop -= dstH[row];
        for (int col = 0; col < 3; ++col) {
            if (srcW[col] > 0 && srcH[row] > 0 && dstW[col] > 0 && dstH[row] > 0) {
                const AffineTransform at = state.world * AffineTransform{1, 0, 0, 1, dstX, dstTop};
                renderer.drawTexturedQuad(texture_.get(), {srcX * scale, srcY * scale, srcW[col] * scale, srcH[row] * scale},
                                          {dstW[col], dstH[row]}, at, color);
            }
            srcX += srcW[col];
            dstX += dstW[col];
        }
        srcY += srcH[row];
    }
}

} // namespace eng
