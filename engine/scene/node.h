// The scene graph node. Parents own their children (one reference each); game code keeps plain
// pointers. Transform: position, anchor, scale, rotation (degrees, clockwise), z-order among
// siblings with ties kept in insertion order.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/base/ref.h"
#include "engine/base/types.h"

namespace twig {

class Action;
class Renderer;
class Scene;
class Touch;
class EventListener;

class Node : public Ref {
public:
    static Node* create();

    // Tree
    virtual void addChild(Node* child, int localZOrder = 0, int tag = -1);
    void addChild(Node* child, int localZOrder, const std::string& name);
    void removeFromParent() { removeFromParentAndCleanup(true); }
    void removeFromParentAndCleanup(bool cleanup);
    void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeChildByName(const std::string& name, bool cleanup = true);
    void removeAllChildren();
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    const std::vector<Node*>& getChildren() const { return children_; }
    size_t getChildrenCount() const { return children_.size(); }
    Node* getParent() const { return parent_; }
    // Depth-first search below this node (not including it).
    Node* findByName(const std::string& name) const;
    void setLocalZOrder(int z);
    int getLocalZOrder() const { return z_; }
    void reorderChild(Node* child, int z);

    // Properties
    virtual void setPosition(Vec2 p);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return position_; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
    void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }
    virtual void setAnchorPoint(Vec2 a);
    const Vec2& getAnchorPoint() const { return anchor_; }
    Vec2 getAnchorPointInPoints() const { return {anchor_.x * size_.width, anchor_.y * size_.height}; }
    // Layers and scenes place their lower-left corner at the position; scale and rotation still
    // act around the anchor.
    void setIgnoreAnchorPointForPosition(bool v);
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchor_; }
    virtual void setContentSize(Size s);
    const Size& getContentSize() const { return size_; }
    void setScale(float s) { setScaleX(s), setScaleY(s); }
    void setScale(float sx, float sy) { setScaleX(sx), setScaleY(sy); }
    void setScaleX(float s);
    void setScaleY(float s);
    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    void setRotation(float degrees);
    float getRotation() const { return rotation_; }
    virtual void setOpacity(uint8_t o);
    uint8_t getOpacity() const { return opacity_; }
    // Opacity that reaches the screen: the node's own, times its parents' when they cascade.
    uint8_t getDisplayedOpacity() const;
    void setCascadeOpacityEnabled(bool v) { cascadeOpacity_ = v; }
    bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
    virtual void setColor(Rgb8 c) { color_ = c; }
    Rgb8 getColor() const { return color_; }
    virtual void setVisible(bool v) { visible_ = v; }
    bool isVisible() const { return visible_; }
    // Visible here and in every ancestor.
    bool isVisibleInTree() const;
    void setTag(int t) { tag_ = t; }
    int getTag() const { return tag_; }
    void setName(const std::string& n) { name_ = n; }
    const std::string& getName() const { return name_; }

    // Geometry
    AffineTransform getNodeToParentTransform() const;
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const { return getNodeToWorldTransform().inverse(); }
    // The content rectangle in the parent's space.
    Rect getBoundingBox() const;
    Vec2 worldToLocal(Vec2 world) const;
    Vec2 localToWorld(Vec2 local) const;
    Vec2 worldToLocalAroundAnchor(Vec2 world) const;
    Vec2 convertTouchToNodeSpace(const Touch* touch) const;

    // Actions (run while the node is in the running scene)
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const;

    // Scheduled calls, keyed by name on this node
    void scheduleOnce(std::function<void(float)> fn, float delay, const std::string& key);
    void schedule(std::function<void(float)> fn, float interval, unsigned repeat, float delay,
                  const std::string& key);
    void schedule(std::function<void(float)> fn, float interval, const std::string& key);
    void unschedule(const std::string& key);
    void unscheduleAllCallbacks();
    bool isScheduled(const std::string& key) const;
    // Per-frame update(dt), when scheduleUpdate() was called.
    void scheduleUpdate();
    void unscheduleUpdate();
    virtual void update(float dt) {}

    // Lifecycle: onEnter when the node joins the running scene tree, onExit when it leaves.
    virtual void onEnter();
    virtual void onExit();
    bool isRunning() const { return running_; }
    // Stops actions and timers and removes event listeners, for this node and its children.
    virtual void cleanup();
    // Frees the node's resources when its last reference goes; override for cleanup of your own.
    Scene* getScene() const;

    // Drawing
    virtual void visit(Renderer& renderer, const AffineTransform& parentTransform, uint8_t parentOpacity);
    virtual void draw(Renderer& renderer, const AffineTransform& transform, uint8_t opacity) {}
    // Position in the last draw order (higher draws later); used for touch priority.
    uint32_t getDrawOrder() const { return drawOrder_; }
    void sortAllChildren();

protected:
    Node();
    ~Node() override;

    Node* parent_ = nullptr;
    std::vector<Node*> children_;
    Vec2 position_;
    Vec2 anchor_;
    Size size_;
    float scaleX_ = 1, scaleY_ = 1, rotation_ = 0;
    uint8_t opacity_ = 255;
    Rgb8 color_;
    bool visible_ = true;
    bool ignoreAnchor_ = false;
    bool cascadeOpacity_ = false;
    bool running_ = false;
    bool childrenDirty_ = false;
    bool updateScheduled_ = false;
    // Taken off its parent with cleanup and not added since: its actions would never run.
    bool removedForGood_ = false;
    int z_ = 0;
    int tag_ = -1;
    uint64_t arrival_ = 0;
    uint32_t drawOrder_ = 0;
    std::string name_;

private:
    void detachChild(Node* child, bool cleanup);
};

}  // namespace twig
