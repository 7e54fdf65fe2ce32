#pragma once
// A nine-slice picture: corners keep their size, edges stretch along one axis, the centre along both.
#include <string>

#include "render/SpriteFrame.h"
#include "scene/Node.h"

namespace eng {

class Scale9Sprite : public Node {
public:
    /// `capInsets` is the stretchable centre in design units of the picture, origin at its top-left;
    /// an empty rectangle takes the middle third each way. A missing picture gives an empty node (logged).
    static Scale9Sprite* create(const std::string& fileName, const Rect& capInsets = {});
    static Scale9Sprite* createWithSpriteFrameName(const std::string& name, const Rect& capInsets = {});
    static Scale9Sprite* createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets = {});
    bool initWithTexture(Texture* texture, const Rect& rect, const Rect& capInsets);

    void setCapInsets(const Rect& insets);
    const Rect& getCapInsets() const { return capInsets_; }
    /// The drawn size; same as setContentSize.
    void setPreferredSize(Size size) { setContentSize(size); }
    Size getPreferredSize() const { return getContentSize(); }
    Size getOriginalSize() const { return rect_.size; }

    void draw(Renderer& renderer, const DrawState& state) override;

private:
    RefPtr<Texture> texture_;
    Rect rect_;      // the picture's region of the texture, design units, top-left origin
    Rect capInsets_; // inside rect_
};

} // namespace eng
