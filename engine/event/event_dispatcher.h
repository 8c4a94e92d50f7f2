// Delivers touches and keys to listeners. A listener is tied to a node: it hears events only while
// the node is in the running scene, and the node drawn on top hears first. Listeners receive
// events even when an earlier one handled them (all-at-once listeners do not swallow).
#pragma once
#include <functional>
#include <vector>

#include "engine/base/ref.h"

namespace twig {

class Node;
class Touch;

class Event {
public:
    enum class Type { Touch, Keyboard };
    explicit Event(Type t) : type_(t) {}
    Type getType() const { return type_; }
    void stopPropagation() { stopped_ = true; }
    bool isStopped() const { return stopped_; }

private:
    Type type_;
    bool stopped_ = false;
};

class EventListener : public Ref {
public:
    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }
    Node* getAssociatedNode() const { return node_; }
    bool isRegistered() const { return registered_; }

protected:
    EventListener() = default;

private:
    bool enabled_ = true, registered_ = false;
    Node* node_ = nullptr;
    friend class EventDispatcher;
};

class TouchListener : public EventListener {
public:
    static TouchListener* create();
    using Handler = std::function<void(const std::vector<Touch*>&, Event*)>;
    Handler onTouchesBegan, onTouchesMoved, onTouchesEnded, onTouchesCancelled;

protected:
    TouchListener() = default;
};

class KeyListener : public EventListener {
public:
    static KeyListener* create();
    std::function<void(int keyCode, Event*)> onKeyPressed, onKeyReleased;

protected:
    KeyListener() = default;
};

class EventDispatcher {
public:
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(Node* node);
    void removeAllEventListeners();
    // While disabled (during scene transitions) nothing is delivered.
    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }

    enum class TouchPhase { Began, Moved, Ended, Cancelled };
    void dispatchTouches(TouchPhase phase, const std::vector<Touch*>& touches);
    void dispatchKey(bool pressed, int keyCode);
    size_t listenerCount() const { return listeners_.size(); }

private:
    std::vector<EventListener*> listeners_;
    bool enabled_ = true;
    std::vector<EventListener*> orderedFor(bool touch) const;
};

}  // namespace twig
