#pragma once
// Holds a whole subtree still (callbacks, actions, touch listeners) and lets go of exactly what it stopped:
// nodes the subtree had paused itself stay paused afterwards.
#include <vector>

#include "base/Ref.h"

namespace eng {

class Node;

class TreePause {
public:
    /// Pauses `root` and every node below it that is not paused already; does nothing while holding.
    void pause(Node* root);
    /// Resumes the nodes pause() stopped that are still on stage (one that left was paused by leaving).
    void resume();
    bool isHolding() const { return holding_; }

private:
    void pauseBelow(Node* node);

    std::vector<RefPtr<Node>> paused_;
    bool holding_ = false;
};

} // namespace eng
