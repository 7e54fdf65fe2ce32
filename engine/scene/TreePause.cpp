#include "scene/TreePause.h"

#include "base/Director.h"
#include "scene/Node.h"

namespace eng {

void TreePause::pause(Node* root) {
    if (holding_ || !root) return;
    holding_ = true;
    pauseBelow(root);
}

void TreePause::pauseBelow(Node* node) {
    // A node's pause always marks it in the scheduler, so that flag tells a node paused by its owner.
    if (!Director::instance().getScheduler().isTargetPaused(node)) {
        node->pause();
        paused_.emplace_back(node);
    }
    for (const RefPtr<Node>& child : node->getChildren()) pauseBelow(child.get());
}

void TreePause::resume() {
    for (const RefPtr<Node>& node : paused_)
        if (node->isRunning()) node->resume();
    paused_.clear();
    holding_ = false;
}

} // namespace eng
