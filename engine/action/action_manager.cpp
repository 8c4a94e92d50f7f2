/*
 * Runs the actions of all nodes, one step per update, taking nodes in the order they got their
 * entries. order_ drives the pass and byTarget_ finds a node's entry; both point to the same heap
 * element, which this class deletes. Removing an action empties its slot at once, but slots and
 * elements are not erased while an update runs, so its loops stay valid. Actions added during an
 * update are marked fresh and first step in the next one.
 */
#include "engine/action/action_manager.h"

#include <algorithm>

#include "engine/action/action.h"
#include "engine/scene/node.h"

namespace twig {

ActionManager::Element* ActionManager::find(const Node* target) const {
    auto it = byTarget_.find(target);
    return it == byTarget_.end() ? nullptr : it->second;
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    Element* e = find(target);
    if (!e) {
        // paused is used only for a new entry; a target that already has one keeps its current
        // state.
        e = new Element{target, {}, paused};
        byTarget_[target] = e;
        order_.push_back(e);
    }
    action->retain();
    e->slots.push_back(Slot{action, updating_});
    addedFresh_ = addedFresh_ || updating_;
    action->startWithTarget(target);
}

// The slot is emptied before stop and release, so code they trigger finds no action here and
// cannot release it a second time.
void ActionManager::clearSlot(Slot& s) {
    if (!s.action) return;
    Action* a = s.action;
    s.action = nullptr;
    removed_ = true;
    a->stop();
    a->release();
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    for (auto* e : order_)
        for (auto& s : e->slots)
            if (s.action == action) clearSlot(s);
    prune();
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    Element* e = find(target);
    if (!e) return;
    for (auto& s : e->slots) clearSlot(s);
    if (updating_) return;  // the update sweeps when it ends
    // Only this target's entry goes: a scene's teardown clears node after node, and a sweep of
    // every target each time would make it quadratic.
    byTarget_.erase(target);
    order_.erase(std::find(order_.begin(), order_.end(), e));
    delete e;
}

// Clears only the first match, in the order the actions were added.
void ActionManager::removeActionByTag(int tag, Node* target) {
    if (Element* e = find(target)) {
        for (auto& s : e->slots)
            if (s.action && s.action->getTag() == tag) {
                clearSlot(s);
                break;
            }
        prune();
    }
}

void ActionManager::removeAllActions() {
    for (auto* e : order_)
        for (auto& s : e->slots) clearSlot(s);
    prune();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    if (Element* e = find(target))
        for (auto& s : e->slots)
            if (s.action && s.action->getTag() == tag) return s.action;
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    Element* e = find(target);
    if (!e) return 0;
    // Counts filled slots rather than using the size, since cleared ones remain until the next
    // prune.
    return size_t(std::count_if(e->slots.begin(), e->slots.end(), [](const Slot& s) { return s.action; }));
}

void ActionManager::pauseTarget(Node* target) {
    if (Element* e = find(target)) e->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (Element* e = find(target)) e->paused = false;
}

void ActionManager::prune() {
    if (updating_ || !removed_) return;
    removed_ = false;
    for (auto* e : order_)
        e->slots.erase(
            std::remove_if(e->slots.begin(), e->slots.end(), [](const Slot& s) { return !s.action; }),
            e->slots.end());
    auto empty = [](Element* e) { return e->slots.empty(); };
    // Map entries go first, while the elements that hold their keys still exist.
    for (auto* e : order_)
        if (empty(e)) byTarget_.erase(e->target);
    // A partition keeps the empty elements intact at the tail so they can be deleted, where
    // remove_if would leave unspecified values there. With the middle one empty, A B C becomes A C
    // B and B is deleted; the order of the rest is unchanged.
    auto mid = std::stable_partition(order_.begin(), order_.end(), [&](Element* e) { return !empty(e); });
    for (auto it = mid; it != order_.end(); ++it) delete *it;
    order_.erase(mid, order_.end());
}

void ActionManager::update(float dt) {
    updating_ = true;
    // Index loops: actions may add targets and actions while they run.
    for (size_t ei = 0; ei < order_.size(); ++ei) {
        Element* e = order_[ei];
        if (e->paused) continue;
        Node* target = e->target;
        target->retain();  // a callback may remove the node from the tree
        for (size_t i = 0; i < e->slots.size(); ++i) {
            // Slots are reached by index each time, because an action added by a callback can
            // reallocate the vector.
            Action* a = e->slots[i].action;
            if (!a || e->slots[i].fresh) continue;
            // The callback may remove this very action and drop the manager's reference; isDone is
            // still read after the step.
            a->retain();
            a->step(dt);
            if (a->isDone()) {
                for (auto& s : e->slots)
                    if (s.action == a) clearSlot(s);
            }
            a->release();
            // A callback may have paused this target, so its remaining actions wait as well.
            if (e->paused) break;
        }
        target->release();
    }
    if (addedFresh_)
        for (auto* e : order_)
            for (auto& s : e->slots) s.fresh = false;
    addedFresh_ = false;
    // Has to be reset before prune, which returns at once while an update is marked as running.
    updating_ = false;
    prune();
}

}  // namespace twig
