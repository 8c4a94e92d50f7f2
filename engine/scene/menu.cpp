/*
 * Turns touches into button presses. Menu::onEnter() registers one listener whose callbacks share
 * tracked_: a touch that begins picks the button through itemAt(), moving shows it pressed or not,
 * and ending on it calls its callback. Just the first touch of an event is looked at.
 * Menu::cleanup() forgets both listener and button, so a later onEnter() can register again.
 */
#include "engine/scene/menu.h"

#include "engine/event/event_dispatcher.h"
#include "engine/event/touch.h"
#include "engine/scene/engine.h"

namespace twig {

MenuButton* MenuButton::create(Sprite* normal, Sprite* selected, Callback cb) {
    auto* item = new MenuButton();
    item->normal_ = normal;
    item->selected_ = selected;
    item->callback_ = std::move(cb);
    if (normal) {
        // Anchored at its corner, the picture fills the button's box exactly; that box, sized from
        // the normal picture alone, is what itemAt() tests.
        normal->setAnchorPoint(Vec2(0, 0));
        item->addChild(normal);
        item->setContentSize(normal->getContentSize());
    }
    if (selected) {
        selected->setAnchorPoint(Vec2(0, 0));
        selected->setVisible(false);
        item->addChild(selected);
    }
    return item;
}

MenuButton* MenuButton::create(const std::string& normalFile, const std::string& selectedFile, Callback cb) {
    return create(Sprite::create(normalFile), Sprite::create(selectedFile), std::move(cb));
}

void MenuButton::setOpacity(uint8_t o) {
    Node::setOpacity(o);
    if (normal_) normal_->setOpacity(o);
    if (selected_) selected_->setOpacity(o);
}

void MenuButton::selected() {
    isSelected_ = true;
    // Without a pressed picture the normal one stays visible, so the button never vanishes under
    // the finger.
    if (selected_) {
        selected_->setVisible(true);
        if (normal_) normal_->setVisible(false);
    }
}

void MenuButton::unselected() {
    isSelected_ = false;
    if (normal_) normal_->setVisible(true);
    if (selected_) selected_->setVisible(false);
}

void MenuButton::activate() {
    if (enabled_ && callback_) callback_(this);
}

Menu* Menu::create(const std::vector<MenuButton*>& items) {
    auto* m = new Menu();
    for (auto* it : items) m->addItem(it);
    return m;
}

void Menu::addItem(MenuButton* item, int z) { addChild(item, z); }

MenuButton* Menu::itemAt(Vec2 world) const {
    // Topmost first.
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
        auto* item = dynamic_cast<MenuButton*>(*it);
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        // The bounding box is in the menu's coordinates, so the touch is converted to those and
        // not to the button's own.
        if (item->getBoundingBox().containsPoint(worldToLocal(world))) return item;
    }
    return nullptr;
}

Menu::~Menu() { track(nullptr); }

void Menu::track(MenuButton* item) {
    // Retained before the release, so tracking the same button again cannot drop its last
    // reference.
    if (item) item->retain();
    if (tracked_) tracked_->release();
    tracked_ = item;
}

void Menu::onEnter() {
    Node::onEnter();
    // Entering again without a cleanup() keeps the listener already registered.
    if (listener_) return;
    listener_ = TouchListener::create();
    listener_->onTouchesBegan = [this](const std::vector<Touch*>& touches, Event*) {
        // The menu's own enabled_ is checked only here: disabling the menu during a press does not
        // stop that press from finishing.
        if (!enabled_ || !isVisibleInTree() || touches.empty()) return;
        track(itemAt(touches[0]->getLocation()));
        if (tracked_) tracked_->selected();
    };
    listener_->onTouchesMoved = [this](const std::vector<Touch*>& touches, Event*) {
        // Sliding off the button keeps it tracked, so sliding back on shows it pressed again.
        if (!tracked_ || touches.empty()) return;
        MenuButton* now = itemAt(touches[0]->getLocation());
        if (now == tracked_)
            tracked_->selected();
        else
            tracked_->unselected();
    };
    listener_->onTouchesEnded = [this](const std::vector<Touch*>& touches, Event*) {
        if (!tracked_ || touches.empty()) return;
        MenuButton* item = tracked_;
        track(nullptr);  // still alive: deletion waits for the end of the frame
        item->unselected();
        // itemAt only finds items still in this menu: one taken away while pressed does nothing.
        if (itemAt(touches[0]->getLocation()) == item) item->activate();
    };
    listener_->onTouchesCancelled = [this](const std::vector<Touch*>&, Event*) {
        if (tracked_) tracked_->unselected();
        track(nullptr);
    };
    Engine::getInstance().getEventDispatcher().addEventListenerWithSceneGraphPriority(listener_, this);
}

void Menu::cleanup() {
    Node::cleanup();  // removes the listener
    // Cleared because onEnter() takes a non-null pointer to mean that the listener is still
    // registered.
    listener_ = nullptr;
    track(nullptr);
}

}  // namespace twig
