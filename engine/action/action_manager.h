// Runs the actions of every node, once per frame. Actions added while it runs start on the next frame.
#pragma once
#include <cstddef>
#include <unordered_map>
#include <vector>

namespace twig {

class Action;
class Node;

class ActionManager {
public:
    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeAllActionsFromTarget(Node* target);
    void removeActionByTag(int tag, Node* target);
    void removeAllActions();
    Action* getActionByTag(int tag, const Node* target) const;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    size_t getNumberOfTargets() const { return order_.size(); }
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    void update(float dt);

private:
    struct Slot {
        Action* action;
        bool fresh;
    };
    struct Element {
        Node* target;
        std::vector<Slot> slots;  // null action: removed during the update
        bool paused = false;
    };
    std::unordered_map<const Node*, Element*> byTarget_;
    std::vector<Element*> order_;
    bool updating_ = false;
    // Whether some slot was emptied / an action added during the update since the last sweep:
    // a frame in which neither happens (most frames) walks the actions once, not three times.
    bool removed_ = false;
    bool addedFresh_ = false;
    Element* find(const Node* target) const;
    void clearSlot(Slot& s);
    void prune();
};

}  // namespace twig
