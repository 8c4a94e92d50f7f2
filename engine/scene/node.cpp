/*
 * Keeps a tree in which a parent holds one reference to each child, and carries lifecycle,
 * transforms and drawing down it. Joining a running parent leads to onEnter, which resumes actions
 * and timers; leaving one leads to onExit, then to cleanup if asked for, and only then is the
 * reference dropped. Actions, timers and listeners live in the Engine's managers, filed under the
 * node. A change of z-order only marks the parent's list, and visit sorts it before drawing.
 */
#include "engine/scene/node.h"

#include <algorithm>
#include <cmath>

#include "engine/action/action_manager.h"
#include "engine/base/misuse.h"
#include "engine/base/scheduler.h"
#include "engine/event/event_dispatcher.h"
#include "engine/event/touch.h"
#include "engine/scene/engine.h"
#include "engine/scene/scene.h"

namespace twig {
namespace {
// Shared by all nodes and only ever counted up, so a child that is removed and added again sorts
// after its siblings of equal z.
uint64_t g_arrival = 0;
}

Node* Node::create() {
    auto* n = new Node();
    return n;
}

Node::Node() = default;

Node::~Node() {
    // Children go with their parent; they are deleted at the end of the frame.
    for (Node* c : children_) {
        // A child that someone else still holds outlives this node, so its back pointer must not
        // be left dangling.
        c->parent_ = nullptr;
        c->release();
    }
    children_.clear();
    auto& d = Engine::getInstance();
    // The managers know this node by its address, so their entries have to go before the memory
    // does.
    d.getActionManager().removeAllActionsFromTarget(this);
    d.getScheduler().unscheduleAllForTarget(this);
    d.getEventDispatcher().removeEventListenersForTarget(this);
}

namespace {
// How a misuse line names the node: its name or tag where it has one.
std::string called(const Node* n) {
    if (!n->getName().empty()) return " \"" + n->getName() + "\"";
    if (n->getTag() != -1) return " tagged " + std::to_string(n->getTag());
    return "";
}
}  // namespace

void Node::addChild(Node* child, int localZOrder, int tag) {
    if (!child) return;
    if (child->parent_) {
        reportMisuse(
            "addChild",
            "addChild: node%s already has a parent and was not added again; take it "
            "off its parent first (removeFromParentAndCleanup(false) keeps its actions) or add a new node",
            called(child).c_str());
        return;
    }
    child->removedForGood_ = false;
    // The parent's one reference, given back in detachChild or in the destructor.
    child->retain();
    child->parent_ = this;
    child->z_ = localZOrder;
    // -1 stands for "no tag given" and leaves a tag set earlier in place.
    if (tag != -1) child->tag_ = tag;
    child->arrival_ = ++g_arrival;
    children_.push_back(child);
    childrenDirty_ = true;
    // Entering comes last, so that an onEnter override already finds its parent, z, tag and place
    // in the list.
    if (running_) child->onEnter();
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    if (!child) return;
    // A refused child keeps its name: it stays what it was where it is.
    if (!child->parent_) child->setName(name);
    // Goes through the virtual overload, so a subclass that overrides it sees named additions too.
    addChild(child, localZOrder);
}

// The child must be in children_; callers check that first. onExit and cleanup run while the child
// is still attached, so their overrides can still reach the parent and the scene.
void Node::detachChild(Node* child, bool cleanup) {
    if (child->running_) child->onExit();
    if (cleanup) child->cleanup();
    // An onExit or cleanup of the game's may have added or removed children meanwhile (even this
    // one): look the child up again rather than trusting an index taken before.
    auto it = std::find(children_.begin(), children_.end(), child);
    // A handler already took the child off and released it; a second release here would drop a
    // reference this node does not hold.
    if (it == children_.end()) return;
    child->parent_ = nullptr;
    child->removedForGood_ = cleanup;
    children_.erase(it);
    // This may be the last reference, so it follows the final write to the child.
    child->release();
}

void Node::removeChild(Node* child, bool cleanup) {
    if (std::find(children_.begin(), children_.end(), child) == children_.end()) return;
    detachChild(child, cleanup);
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (parent_) parent_->removeChild(this, cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* c = getChildByTag(tag)) removeChild(c, cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    if (Node* c = getChildByName(name)) removeChild(c, cleanup);
}

// The list is read afresh each round, so children that an onExit or cleanup adds here are removed
// as well. Taking from the back spares erase from shifting the rest.
void Node::removeAllChildren() {
    while (!children_.empty()) detachChild(children_.back(), true);
}

Node* Node::getChildByTag(int tag) const {
    for (Node* c : children_)
        if (c->tag_ == tag) return c;
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (Node* c : children_)
        if (c->name_ == name) return c;
    return nullptr;
}

// A child's whole subtree is searched before its next sibling: a match deep under the first child
// wins over the second child itself.
Node* Node::findByName(const std::string& name) const {
    for (Node* c : children_) {
        if (c->name_ == name) return c;
        if (Node* f = c->findByName(name)) return f;
    }
    return nullptr;
}

// arrival_ is left alone, so siblings that end up with equal z keep the order they were added in.
void Node::setLocalZOrder(int z) {
    z_ = z;
    if (parent_) parent_->childrenDirty_ = true;
}

void Node::reorderChild(Node* child, int z) {
    if (child && child->parent_ == this) child->setLocalZOrder(z);
}

void Node::sortAllChildren() {
    if (!childrenDirty_) return;
    // Children given as (z, arrival) (0, 5), (0, 3), (-1, 9) come out as (-1, 9), (0, 3), (0, 5).
    std::stable_sort(children_.begin(), children_.end(), [](const Node* a, const Node* b) {
        return a->z_ != b->z_ ? a->z_ < b->z_ : a->arrival_ < b->arrival_;
    });
    childrenDirty_ = false;
}

void Node::setPosition(Vec2 p) { position_ = p; }
void Node::setAnchorPoint(Vec2 a) { anchor_ = a; }
void Node::setIgnoreAnchorPointForPosition(bool v) { ignoreAnchor_ = v; }
void Node::setContentSize(Size s) { size_ = s; }
void Node::setScaleX(float s) { scaleX_ = s; }
void Node::setScaleY(float s) { scaleY_ = s; }
void Node::setRotation(float degrees) { rotation_ = degrees; }
void Node::setOpacity(uint8_t o) { opacity_ = o; }

// Integer arithmetic rounds down: 128 under a cascading parent shown at 128 gives 16384 / 255 =
// 64.
uint8_t Node::getDisplayedOpacity() const {
    if (parent_ && parent_->cascadeOpacity_)
        return uint8_t(unsigned(opacity_) * parent_->getDisplayedOpacity() / 255);
    return opacity_;
}

bool Node::isVisibleInTree() const {
    for (const Node* n = this; n; n = n->parent_)
        if (!n->visible_) return false;
    return true;
}

AffineTransform Node::getNodeToParentTransform() const {
    // T(position [+ anchor when ignored]) * R * S * T(-anchor)
    Vec2 ap = getAnchorPointInPoints();
    // Adding the anchor offset here cancels the one subtracted below, so an unscaled, unrotated
    // node has its lower-left corner at position_.
    Vec2 pos = ignoreAnchor_ ? position_ + ap : position_;
    float rad = -rotation_ * float(M_PI) / 180.0f;  // clockwise for positive degrees
    float c = std::cos(rad), s = std::sin(rad);
    AffineTransform t;
    t.a = c * scaleX_;
    t.b = s * scaleX_;
    t.c = -s * scaleY_;
    t.d = c * scaleY_;
    // Chosen so that the anchor point lands exactly on pos. With size 100x50, anchor (0.5, 0.5),
    // scale 2, no rotation and position (200, 100), ap is (50, 25) and the translation is (200 -
    // 100, 100 - 50) = (100, 50).
    t.tx = pos.x - (t.a * ap.x + t.c * ap.y);
    t.ty = pos.y - (t.b * ap.x + t.d * ap.y);
    return t;
}

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    // The ancestor goes on the left, as in visit, so the child's own transform applies first.
    // Nothing is cached; each call walks up to the root.
    for (const Node* p = parent_; p; p = p->parent_) t = p->getNodeToParentTransform().concat(t);
    return t;
}

Rect Node::getBoundingBox() const {
    return getNodeToParentTransform().applyToRect(Rect(0, 0, size_.width, size_.height));
}

Vec2 Node::worldToLocal(Vec2 world) const { return getWorldToNodeTransform().apply(world); }
Vec2 Node::localToWorld(Vec2 local) const { return getNodeToWorldTransform().apply(local); }
Vec2 Node::worldToLocalAroundAnchor(Vec2 world) const {
    return worldToLocal(world) - getAnchorPointInPoints();
}
Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const { return worldToLocal(touch->getLocation()); }

Action* Node::runAction(Action* action) {
    if (!action) return nullptr;
    // This only reports; the action is still added, paused, and onEnter resumes it if the node
    // gets a parent again.
    if (removedForGood_)
        reportMisuse("runAction",
                     "runAction on node%s, removed with cleanup: the action waits for the node "
                     "to be added again and never runs if it is not; run it before the removal, or remove "
                     "with removeFromParentAndCleanup(false)",
                     called(this).c_str());
    Engine::getInstance().getActionManager().addAction(action, this, !running_);
    return action;
}

void Node::stopAllActions() { Engine::getInstance().getActionManager().removeAllActionsFromTarget(this); }
void Node::stopAction(Action* action) { Engine::getInstance().getActionManager().removeAction(action); }
void Node::stopActionByTag(int tag) { Engine::getInstance().getActionManager().removeActionByTag(tag, this); }
Action* Node::getActionByTag(int tag) const {
    return Engine::getInstance().getActionManager().getActionByTag(tag, this);
}
size_t Node::getNumberOfRunningActions() const {
    return Engine::getInstance().getActionManager().getNumberOfRunningActionsInTarget(this);
}

void Node::scheduleOnce(std::function<void(float)> fn, float delay, const std::string& key) {
    // Repeat 0 means a single call after the delay. As with actions, a node that is not running
    // files its timer paused.
    Engine::getInstance().getScheduler().schedule(std::move(fn), this, 0, 0, delay, !running_, key);
}

void Node::schedule(std::function<void(float)> fn, float interval, unsigned repeat, float delay,
                    const std::string& key) {
    Engine::getInstance().getScheduler().schedule(std::move(fn), this, interval, repeat, delay, !running_,
                                                  key);
}

void Node::schedule(std::function<void(float)> fn, float interval, const std::string& key) {
    schedule(std::move(fn), interval, Scheduler::kRepeatForever, 0, key);
}

void Node::unschedule(const std::string& key) { Engine::getInstance().getScheduler().unschedule(key, this); }
void Node::unscheduleAllCallbacks() { Engine::getInstance().getScheduler().unscheduleAllForTarget(this); }
bool Node::isScheduled(const std::string& key) const {
    return Engine::getInstance().getScheduler().isScheduled(key, const_cast<Node*>(this));
}

void Node::scheduleUpdate() {
    updateScheduled_ = true;
    // unscheduleUpdate finds the timer by this key, so no other timer on the node may use it. The
    // lambda holds a bare this, which is sound because the destructor unschedules everything for
    // the node.
    schedule([this](float dt) { update(dt); }, 0, "__update");
}

void Node::unscheduleUpdate() {
    updateScheduled_ = false;
    unschedule("__update");
}

void Node::onEnter() {
    // Set before anything else, so that children added and actions started from here on begin at
    // once instead of paused.
    running_ = true;
    auto& d = Engine::getInstance();
    d.getActionManager().resumeTarget(this);
    d.getScheduler().resumeTarget(this);
    // Copy: a child's onEnter may change the list.
    auto kids = children_;
    // The tests skip a child that a sibling's onEnter took away, and one that has already entered,
    // which would otherwise enter twice.
    for (Node* c : kids)
        if (c->parent_ == this && !c->running_) c->onEnter();
}

// Pauses rather than removes, so a node taken off without cleanup carries on where it stopped when
// it is added again. An override has to call this, or the timers and the children keep running.
void Node::onExit() {
    running_ = false;
    auto& d = Engine::getInstance();
    d.getActionManager().pauseTarget(this);
    d.getScheduler().pauseTarget(this);
    auto kids = children_;
    for (Node* c : kids)
        if (c->parent_ == this && c->running_) c->onExit();
}

// Unlike onExit this cannot be undone by adding the node again: what it removes has to be started
// anew. Children stay attached.
void Node::cleanup() {
    auto& d = Engine::getInstance();
    d.getActionManager().removeAllActionsFromTarget(this);
    d.getScheduler().unscheduleAllForTarget(this);
    d.getEventDispatcher().removeEventListenersForTarget(this);
    auto kids = children_;
    for (Node* c : kids) c->cleanup();
}

// Gives nullptr when the topmost ancestor is not a Scene, as in a tree not yet added to one; a
// scene without a parent gives itself.
Scene* Node::getScene() const {
    const Node* n = this;
    while (n->parent_) n = n->parent_;
    return dynamic_cast<Scene*>(const_cast<Node*>(n));
}

void Node::visit(Renderer& renderer, const AffineTransform& parentTransform, uint8_t parentOpacity) {
    // Skips the whole subtree, whose nodes then keep the draw order of an earlier frame.
    if (!visible_) return;
    // Must precede the loops below: the first stops at the first child with z of 0 or more and the
    // second goes on from there, which splits the list properly only when it is sorted.
    sortAllChildren();
    AffineTransform t = parentTransform.concat(getNodeToParentTransform());
    uint8_t op = opacity_;
    if (parentOpacity != 255) op = uint8_t(unsigned(op) * parentOpacity / 255);
    uint8_t childOpacity = cascadeOpacity_ ? op : parentOpacity;
    auto& d = Engine::getInstance();
    size_t i = 0;
    // Children with negative z draw behind the node itself.
    for (; i < children_.size() && children_[i]->z_ < 0; ++i) children_[i]->visit(renderer, t, childOpacity);
    // Taken between the two loops, so children behind the node get lower numbers than it and those
    // in front higher ones.
    drawOrder_ = d.nextDrawOrder();
    draw(renderer, t, op);
    for (; i < children_.size(); ++i) children_[i]->visit(renderer, t, childOpacity);
}

}  // namespace twig
