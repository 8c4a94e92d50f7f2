/*
 * Keeps a list of listeners, each tied to a node and retained while registered, and passes touches
 * and keys to them. A dispatch walks a sorted snapshot from orderedFor, which holds its own
 * reference to each entry, so handlers may add or remove listeners while an event is going round.
 * Each entry is checked again just before its call and released afterwards. A listener added by a
 * handler first hears the next event.
 */
#include "engine/event/event_dispatcher.h"

#include <algorithm>

#include "engine/scene/node.h"

namespace twig {

TouchListener* TouchListener::create() {
    auto* l = new TouchListener();
    return l;
}

KeyListener* KeyListener::create() {
    auto* l = new KeyListener();
    return l;
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    // The registered_ test keeps a listener in the list at most once; adding it again, even for
    // another node, does nothing until it has been removed.
    if (!listener || !node || listener->registered_) return;
    listener->retain();
    listener->registered_ = true;
    listener->node_ = node;
    listeners_.push_back(listener);
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    auto it = std::find(listeners_.begin(), listeners_.end(), listener);
    if (it == listeners_.end()) return;
    listeners_.erase(it);
    // Both fields are cleared before release, which may drop the last reference. A dispatch under
    // way still holds its own and skips the listener because registered_ is now false.
    listener->registered_ = false;
    listener->node_ = nullptr;
    listener->release();
}

void EventDispatcher::removeEventListenersForTarget(Node* node) {
    // Matches are collected first, since removeEventListener erases from listeners_ and would
    // invalidate the iterators of a loop over it.
    std::vector<EventListener*> gone;
    for (auto* l : listeners_)
        if (l->node_ == node) gone.push_back(l);
    for (auto* l : gone) removeEventListener(l);
}

void EventDispatcher::removeAllEventListeners() {
    auto all = listeners_;
    for (auto* l : all) removeEventListener(l);
}

std::vector<EventListener*> EventDispatcher::orderedFor(bool touch) const {
    std::vector<EventListener*> out;
    for (auto* l : listeners_) {
        bool isTouch = dynamic_cast<TouchListener*>(l) != nullptr;
        // Listeners without a node must be dropped here: the sort below reads the draw order
        // through node_.
        if (isTouch != touch || !l->node_ || !l->node_->isRunning()) continue;
        out.push_back(l);
    }
    // The node drawn last is on top and hears first; ties keep registration order.
    std::stable_sort(out.begin(), out.end(), [](EventListener* a, EventListener* b) {
        return a->node_->getDrawOrder() > b->node_->getDrawOrder();
    });
    for (auto* l : out) l->retain();
    return out;
}

void EventDispatcher::dispatchTouches(TouchPhase phase, const std::vector<Touch*>& touches) {
    if (!enabled_ || touches.empty()) return;
    Event event(Event::Type::Touch);
    auto order = orderedFor(true);
    for (auto* l : order) {
        // A handler may remove or disable later listeners.
        if (!event.isStopped() && l->registered_ && l->enabled_ && l->node_ && l->node_->isRunning()) {
            auto* t = static_cast<TouchListener*>(l);
            TouchListener::Handler* h = nullptr;
            switch (phase) {
                case TouchPhase::Began:
                    h = &t->onTouchesBegan;
                    break;
                case TouchPhase::Moved:
                    h = &t->onTouchesMoved;
                    break;
                case TouchPhase::Ended:
                    h = &t->onTouchesEnded;
                    break;
                case TouchPhase::Cancelled:
                    h = &t->onTouchesCancelled;
                    break;
            }
            if (h && *h) {
                // The handler is called through a copy, so it may replace or clear its own slot on
                // the listener without destroying the function that is running.
                auto fn = *h;
                fn(touches, &event);
            }
        }
        // Released outside the test above, because entries that were skipped or came after a
        // stopPropagation also hold the reference taken by orderedFor.
        l->release();
    }
}

void EventDispatcher::dispatchKey(bool pressed, int keyCode) {
    if (!enabled_) return;
    Event event(Event::Type::Keyboard);
    auto order = orderedFor(false);
    for (auto* l : order) {
        if (!event.isStopped() && l->registered_ && l->enabled_ && l->node_ && l->node_->isRunning()) {
            auto* k = static_cast<KeyListener*>(l);
            // Copied for the same reason as in dispatchTouches; an unset handler is empty and is
            // passed over.
            auto fn = pressed ? k->onKeyPressed : k->onKeyReleased;
            if (fn) fn(keyCode, &event);
        }
        l->release();
    }
}

}  // namespace twig
