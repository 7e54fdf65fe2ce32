#pragma once
// The root of a screen: fills the design size.
#include "scene/Node.h"

namespace eng {

class Scene : public Node {
public:
    static Scene* create();
    bool init() override;
};

/// A full-screen container for a screen's content.
class Layer : public Node {
public:
    static Layer* create();
    bool init() override;
};

/// A layer filled with one colour (opacity from the colour's alpha).
class LayerColor : public Layer {
public:
    static LayerColor* create(Color4B color);
    static LayerColor* create(Color4B color, float width, float height);
    bool initWithColor(Color4B color, float width, float height);
    void draw(Renderer& renderer, const DrawState& state) override;
};

} // namespace eng
