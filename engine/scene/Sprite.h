#pragma once
// A textured rectangle. A picture that cannot be loaded gives an empty sprite (logged), never null, so a
// missing asset cannot take the game down.
#include <string>

#include "render/SpriteFrame.h"
#include "scene/Node.h"

namespace eng {

class Sprite : public Node {
public:
    static Sprite* create();
    static Sprite* create(const std::string& fileName);
    /// `rect` in design units of the picture.
    static Sprite* create(const std::string& fileName, const Rect& rect);
    static Sprite* createWithTexture(Texture* texture);
    static Sprite* createWithTexture(Texture* texture, const Rect& rect);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    static Sprite* createWithSpriteFrameName(const std::string& name);

    bool init() override;
    bool initWithTexture(Texture* texture, const Rect& rect);

    void setTexture(Texture* texture);
    Texture* getTexture() const { return texture_.get(); }
    /// Shows `rect` (design units) of the texture; the content size becomes the rectangle's size.
    void setTextureRect(const Rect& rect);
    const Rect& getTextureRect() const { return rect_; }
    void setSpriteFrame(SpriteFrame* frame);
    void setFlippedX(bool flipped) { flipX_ = flipped; }
    void setFlippedY(bool flipped) { flipY_ = flipped; }
    bool isFlippedX() const { return flipX_; }
    bool isFlippedY() const { return flipY_; }

    void draw(Renderer& renderer, const DrawState& state) override;

protected:
    RefPtr<Texture> texture_;
    Rect rect_;
    bool flipX_ = false;
    bool flipY_ = false;
};

} // namespace eng
