#pragma once
// A dark overlay with see-through holes: touches in a hole reach what lies below, touches elsewhere are
// swallowed and reported.
#include <functional>
#include <map>

#include "scene/Scene.h"

namespace eng {
class EventListenerTouchOneByOne;
}

class TouchMaskLayer : public eng::Layer {
public:
    static TouchMaskLayer* create();
    ~TouchMaskLayer() override;
    bool init() override;

    /// Switches the mask's touch listener on or off.
    void setEnabled(bool enabled);
    /// Adds a hole (world coordinates) under `tag`; one hole per tag.
    void addTouchArea(const eng::Rect& rect, int tag);
    void removeTouchAreaByTag(int tag);
    void removeAllTouchArea();

    std::map<int, eng::Rect> touchAreas;
    eng::Node* stencil = nullptr;
    eng::EventListenerTouchOneByOne* maskListener = nullptr;
    /// Called with (mask, false) for a touch outside every hole; may be empty.
    std::function<void(TouchMaskLayer*, bool)> touchResult;

private:
    bool onTouchBegan(eng::Touch* touch);
};
