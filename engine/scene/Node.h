#pragma once
// The scene graph node: geometry, colour, children ordered by z-order then arrival, actions and callbacks.
// Parents keep their children (retained); a node's own actions and callbacks pause when it leaves the scene.
#include <functional>
#include <string>
#include <vector>

#include "base/Ref.h"
#include "base/Scheduler.h"
#include "math/Geometry.h"

namespace eng {

class Action;
class Renderer;
class Touch;

/// What a parent hands its children while drawing.
struct DrawState {
    AffineTransform world;   // parent's node-to-world transform
    uint8_t opacity = 255;   // cascaded opacity reaching this node
    Color3B color = Color3B::WHITE; // cascaded tint reaching this node

    /// A node's own colour and opacity combined with what cascades from above.
    Color4B tint(Color3B own, uint8_t ownOpacity) const {
        return {static_cast<uint8_t>(own.r * color.r / 255), static_cast<uint8_t>(own.g * color.g / 255),
                static_cast<uint8_t>(own.b * color.b / 255), static_cast<uint8_t>(ownOpacity * opacity / 255)};
    }
};

class Node : public Ref {
public:
    static constexpr int kInvalidTag = -1;

    static Node* create();
    virtual bool init();
    ~Node() override;

    // Geometry -----------------------------------------------------------------------------------------------
    void setPosition(Vec2 p) { position_ = p; }
    void setPosition(float x, float y) { position_ = {x, y}; }
    Vec2 getPosition() const { return position_; }
    void setPositionX(float x) { position_.x = x; }
    void setPositionY(float y) { position_.y = y; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    /// Anchor in content-size fractions; the position is where the anchor sits in the parent.
    virtual void setAnchorPoint(Vec2 anchor) { anchor_ = anchor; }
    Vec2 getAnchorPoint() const { return anchor_; }
    Vec2 getAnchorPointInPoints() const { return {anchor_.x * contentSize_.width, anchor_.y * contentSize_.height}; }
    virtual void setContentSize(Size size) { contentSize_ = size; }
    Size getContentSize() const { return contentSize_; }
    void setScale(float s) { scaleX_ = scaleY_ = s; }
    void setScale(float sx, float sy) { scaleX_ = sx; scaleY_ = sy; }
    void setScaleX(float s) { scaleX_ = s; }
    void setScaleY(float s) { scaleY_ = s; }
    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    /// Degrees, clockwise.
    void setRotation(float degrees) { rotation_ = degrees; }
    float getRotation() const { return rotation_; }

    AffineTransform getNodeToParentTransform() const;
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const;
    Vec2 convertToNodeSpace(Vec2 world) const;
    Vec2 convertToWorldSpace(Vec2 local) const;
    Vec2 convertTouchToNodeSpace(const Touch* touch) const;
    /// The content rectangle in the parent's space.
    Rect getBoundingBox() const;
    /// The content rectangle in world space.
    Rect getWorldBoundingBox() const;

    // Appearance --------------------------------------------------------------------------------------------
    virtual void setVisible(bool visible) { visible_ = visible; }
    bool isVisible() const { return visible_; }
    virtual void setColor(Color3B color) { color_ = color; }
    Color3B getColor() const { return color_; }
    virtual void setOpacity(uint8_t opacity) { opacity_ = opacity; }
    uint8_t getOpacity() const { return opacity_; }
    /// Opacity after the cascade from the ancestors that pass theirs on.
    uint8_t getDisplayedOpacity() const;
    Color3B getDisplayedColor() const;
    /// Whether this node multiplies its children by its own opacity / colour (for fades of whole groups).
    void setCascadeOpacityEnabled(bool on) { cascadeOpacity_ = on; }
    bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
    void setCascadeColorEnabled(bool on) { cascadeColor_ = on; }
    bool isCascadeColorEnabled() const { return cascadeColor_; }

    // Tree --------------------------------------------------------------------------------------------------
    void addChild(Node* child);
    void addChild(Node* child, int zOrder);
    void addChild(Node* child, int zOrder, int tag);
    void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeAllChildren();
    void removeAllChildrenWithCleanup(bool cleanup);
    void removeFromParent();
    void removeFromParentAndCleanup(bool cleanup);
    /// First child with `tag`, or null.
    Node* getChildByTag(int tag) const;
    template <class T>
    T* getChildByTag(int tag) const { return dynamic_cast<T*>(getChildByTag(tag)); }
    /// Children in drawing order (z-order, then order of arrival).
    const std::vector<RefPtr<Node>>& getChildren() const;
    size_t getChildrenCount() const { return children_.size(); }
    Node* getParent() const { return parent_; }
    void setLocalZOrder(int z);
    int getLocalZOrder() const { return zOrder_; }
    void reorderChild(Node* child, int zOrder);
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& getName() const { return name_; }
    /// A retained object the game hangs on the node.
    void setUserObject(Ref* object) { userObject_ = object; }
    Ref* getUserObject() const { return userObject_.get(); }
    /// A raw pointer the game hangs on the node (not owned).
    void setUserData(void* data) { userData_ = data; }
    void* getUserData() const { return userData_; }

    // Life in the running scene -----------------------------------------------------------------------------
    bool isRunning() const { return running_; }
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExit();
    virtual void onExitTransitionDidStart();
    /// Stops actions and callbacks (the node is leaving for good).
    virtual void cleanup();

    // Actions -----------------------------------------------------------------------------------------------
    /// Runs `action` on this node; returns it.
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    void stopAllActionsByTag(int tag);
    Action* getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const;

    // Callbacks ---------------------------------------------------------------------------------------------
    /// Calls update(dt) every frame.
    void scheduleUpdate();
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    virtual void update(float dt);
    /// Calls `callback` every `interval` seconds (0 = every frame) under `key`.
    void schedule(SchedulerCallback callback, float interval, const std::string& key);
    void schedule(SchedulerCallback callback, float interval, unsigned repeat, float delay, const std::string& key);
    void scheduleOnce(SchedulerCallback callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    void unscheduleAllCallbacks();
    bool isScheduled(const std::string& key) const;
    /// Pauses this node's actions, callbacks and touch listeners (not its children's).
    virtual void pause();
    virtual void resume();

    // Drawing -----------------------------------------------------------------------------------------------
    /// Draws this node and its children.
    virtual void visit(Renderer& renderer, const DrawState& parent);
    /// Draws this node alone; `state.world` is this node's own world transform.
    virtual void draw(Renderer& renderer, const DrawState& state);

    // Introspection -----------------------------------------------------------------------------------------
    /// The class name shown in scene dumps: the game's class name, or the engine's kind.
    virtual std::string getTypeName() const;
    /// Text shown in scene dumps (labels), else null.
    virtual const std::string* getDumpText() const { return nullptr; }

    Node();

protected:
    /// The state this node passes to its children.
    DrawState childState(const DrawState& parent, const AffineTransform& world) const;
    void sortChildrenIfNeeded() const;

    Vec2 position_;
    Vec2 anchor_;
    Size contentSize_;
    float scaleX_ = 1, scaleY_ = 1;
    float rotation_ = 0;
    bool visible_ = true;
    Color3B color_ = Color3B::WHITE;
    uint8_t opacity_ = 255;
    bool cascadeOpacity_ = false;
    bool cascadeColor_ = false;

private:
    void insertChild(Node* child, int zOrder, int tag);
    void detachChild(size_t index, bool cleanup);

    Node* parent_ = nullptr;
    mutable std::vector<RefPtr<Node>> children_;
    mutable bool reorderDirty_ = false;
    int zOrder_ = 0;
    unsigned long long arrival_ = 0;
    int tag_ = kInvalidTag;
    std::string name_;
    RefPtr<Ref> userObject_;
    void* userData_ = nullptr;
    bool running_ = false;
};

} // namespace eng
