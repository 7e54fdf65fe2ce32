#pragma once
// Markers that pop up over a board and go (a dropped tile's, a bonus's): from a tenth of their size up to one
// and a half, a moment's pause, down to nothing and off the layer. Each marker and its pop are kept and used
// again once gone, so steady play makes neither.
#include <vector>

#include "base/Ref.h"
#include "math/Geometry.h"

namespace eng {
class Action;
class Node;
class Sprite;
class Texture;
} // namespace eng

class PopUpMarkers {
public:
    PopUpMarkers();
    ~PopUpMarkers(); // out of line: the kept pops are complete only there
    PopUpMarkers(const PopUpMarkers&) = delete;
    PopUpMarkers& operator=(const PopUpMarkers&) = delete;

    /// A marker not on screen, showing `picture` at its own size (nothing for a null picture), for the caller
    /// to place and pop() before the next take(); a new one when every marker is popping.
    eng::Sprite* take(eng::Texture* picture);
    /// Adds `marker` (from take(), placed) to `parent` at `z` and pops it.
    void pop(eng::Sprite* marker, eng::Node* parent, int z);

private:
    struct Marker {
        eng::RefPtr<eng::Sprite> sprite;
        eng::RefPtr<eng::Action> pop; // made with the marker, run again on each pop
    };
    std::vector<Marker> markers_;
};
