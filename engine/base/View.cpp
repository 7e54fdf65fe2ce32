/*
 * Derives the design size and the pixel-per-unit scales from the stored frame, requested design
 * and policy; both setters rerun the same calculation, so they work in either order.
 */
#include "base/View.h"

namespace eng {

View* View::create(const std::string& name) {
    View* view = createAutoreleased<View>();
    view->name_ = name;
    return view;
}

void View::setFrameSize(float width, float height) {
    frameSize_ = {width, height};
    update();
}

void View::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    requestedDesign_ = {width, height};
    policy_ = policy;
    update();
}

void View::update() {
    if (frameSize_.width <= 0 || frameSize_.height <= 0 || requestedDesign_.width <= 0 ||
        requestedDesign_.height <= 0)
        return;
    // Starts again from the requested size, so repeated frame changes do not build on an earlier
    // result.
    designSize_ = requestedDesign_;
    switch (policy_) {
    case ResolutionPolicy::FixedWidth:
        // With a 1080 x 1920 frame and a requested width of 540, 540 / 1080 * 1920 = 960.
        designSize_.height = requestedDesign_.width / frameSize_.width * frameSize_.height;
        break;
    case ResolutionPolicy::FixedHeight:
        designSize_.width = requestedDesign_.height / frameSize_.height * frameSize_.width;
        break;
    case ResolutionPolicy::ExactFit:
        break;
    }
    scaleX_ = frameSize_.width / designSize_.width;
    scaleY_ = frameSize_.height / designSize_.height;
}

} // namespace eng
