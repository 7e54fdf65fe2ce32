#pragma once
// Runs every node's actions once per frame. A node with running actions is kept alive by the manager.
#include <memory>
#include <vector>

#include "base/Ref.h"

namespace eng {

class Action;
class Node;

class ActionManager {
public:
    ~ActionManager();

    /// Starts `action` on `target` (both retained until the action ends or is removed).
    void addAction(Action* action, Node* target, bool paused);
    void removeAllActions();
    void removeAllActionsFromTarget(Node* target);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsByTag(int tag, Node* target);
    Action* getActionByTag(int tag, const Node* target) const;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;

    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    bool isTargetPaused(const Node* target) const;

    /// Steps every action of every unpaused target by dt seconds.
    void update(float dt);

private:
    struct Element {
        RefPtr<Node> target;
        std::vector<RefPtr<Action>> actions;
        bool paused = false;
    };
    Element* find(const Node* target);
    const Element* find(const Node* target) const;
    void removeActionAt(Element& element, size_t index);
    void sweep();

    std::vector<std::unique_ptr<Element>> elements_;
    std::vector<std::unique_ptr<Element>> spare_;
    std::vector<RefPtr<Node>> releasing_;
    Element* current_ = nullptr;
    bool sweeping_ = false;
};

} // namespace eng
