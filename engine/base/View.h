#pragma once
// The view: the device frame in pixels and the design resolution the game lays out in.
#include <string>

#include "base/Ref.h"
#include "math/Geometry.h"

namespace eng {

enum class ResolutionPolicy { FixedWidth, FixedHeight, ExactFit };

class View : public Ref {
public:
    static View* create(const std::string& name);
    bool init() { return true; }
    const std::string& getName() const { return name_; }

    void setFrameSize(float width, float height);
    Size getFrameSize() const { return frameSize_; }
    /// Lays out in `width` x `height` design units; FixedWidth recomputes the height from the frame's aspect.
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    Size getDesignResolutionSize() const { return designSize_; }
    /// Device pixels per design unit.
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }

    View() = default;

private:
    void update();
    std::string name_;
    Size frameSize_{540, 960};
    Size requestedDesign_{540, 960};
    Size designSize_{540, 960};
    ResolutionPolicy policy_ = ResolutionPolicy::ExactFit;
    float scaleX_ = 1, scaleY_ = 1;
};

} // namespace eng
