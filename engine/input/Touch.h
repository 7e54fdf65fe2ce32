#pragma once
// A finger (or the mouse as finger 0) in design units, origin bottom-left.
#include <cstdint>

#include "base/Ref.h"
#include "math/Geometry.h"

namespace eng {

class Touch : public Ref {
public:
    int getId() const { return id_; }
    Vec2 getLocation() const { return location_; }
    Vec2 getPreviousLocation() const { return previous_; }
    Vec2 getStartLocation() const { return start_; }
    Vec2 getDelta() const { return location_ - previous_; }
    /// Performance-counter time stamp of the latest event, in seconds.
    double getTimestamp() const { return timestamp_; }

    void setTouchInfo(int id, Vec2 location, double timestamp, bool starting) {
        id_ = id;
        previous_ = starting ? location : location_;
        if (starting) start_ = location;
        location_ = location;
        timestamp_ = timestamp;
    }

private:
    int id_ = 0;
    Vec2 location_, previous_, start_;
    double timestamp_ = 0;
};

} // namespace eng
