/*
 * Turns touches into button presses. A menu registers one listener on entering and follows the
 * first touch: the item under it when it begins is tracked, shown pressed or not as the finger
 * moves, and activated only if the touch ends on it. The tracked item is retained throughout, so
 * removing it mid-press leaves no dangling pointer.
 */
#include "engine/scene/menu.h"

#include "engine/event/event_dispatcher.h"
#include "engine/event/touch.h"
#include "engine/scene/director.h"

namespace twig {

MenuItemSprite* MenuItemSprite::create(Sprite* normal, Sprite* selected, Callback cb) {
    auto* item = new MenuItemSprite();
    item->autorelease();
    item->normal_ = normal;
    item->selected_ = selected;
    item->callback_ = std::move(cb);
    // The normal sprite alone sets the item's size, and so the area itemAt tests; the selected one
    // is laid over the same corner, hidden.
    if (normal) {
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

MenuItemSprite* MenuItemSprite::create(const std::string& normalFile, const std::string& selectedFile,
                                       Callback cb) {
    return create(Sprite::create(normalFile), Sprite::create(selectedFile), std::move(cb));
}

void MenuItemSprite::setOpacity(uint8_t o) {
    Node::setOpacity(o);
    if (normal_) normal_->setOpacity(o);
    if (selected_) selected_->setOpacity(o);
}

void MenuItemSprite::selected() {
    isSelected_ = true;
    // Without a selected sprite the normal one stays visible, so a pressed item never vanishes.
    if (selected_) {
        selected_->setVisible(true);
        if (normal_) normal_->setVisible(false);
    }
}

void MenuItemSprite::unselected() {
    isSelected_ = false;
    if (normal_) normal_->setVisible(true);
    if (selected_) selected_->setVisible(false);
}

void MenuItemSprite::activate() {
    if (enabled_ && callback_) callback_(this);
}

Menu* Menu::create(const std::vector<MenuItemSprite*>& items) {
    auto* m = new Menu();
    m->autorelease();
    for (auto* it : items) m->addItem(it);
    return m;
}

void Menu::addItem(MenuItemSprite* item, int z) { addChild(item, z); }

MenuItemSprite* Menu::itemAt(Vec2 world) const {
    // Topmost first.
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
        auto* item = dynamic_cast<MenuItemSprite*>(*it);
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        // Bounding boxes are in the menu's own space, so the world point is converted before the
        // test.
        if (item->getBoundingBox().containsPoint(convertToNodeSpace(world))) return item;
    }
    return nullptr;
}

Menu::~Menu() { track(nullptr); }

void Menu::track(MenuItemSprite* item) {
    // Retain comes before release because the new item may be the one already tracked.
    if (item) item->retain();
    if (tracked_) tracked_->release();
    tracked_ = item;
}

void Menu::onEnter() {
    Node::onEnter();
    // Entering again without a cleanup in between keeps the existing listener instead of adding a
    // second.
    if (listener_) return;
    listener_ = EventListenerTouchAllAtOnce::create();
    listener_->onTouchesBegan = [this](const std::vector<Touch*>& touches, Event*) {
        if (!enabled_ || !isVisibleInTree() || touches.empty()) return;
        track(itemAt(touches[0]->getLocation()));
        if (tracked_) tracked_->selected();
    };
    listener_->onTouchesMoved = [this](const std::vector<Touch*>& touches, Event*) {
        if (!tracked_ || touches.empty()) return;
        MenuItemSprite* now = itemAt(touches[0]->getLocation());
        // Sliding off only unpresses the item: it stays tracked, so sliding back presses it again,
        // while sliding onto another item does not press that one.
        if (now == tracked_) tracked_->selected(); else tracked_->unselected();
    };
    listener_->onTouchesEnded = [this](const std::vector<Touch*>& touches, Event*) {
        if (!tracked_ || touches.empty()) return;
        MenuItemSprite* item = tracked_;
        track(nullptr);  // still alive: deletion waits for the end of the frame
        item->unselected();
        // itemAt only finds items still in this menu: one taken away while pressed does nothing.
        if (itemAt(touches[0]->getLocation()) == item) item->activate();
    };
    listener_->onTouchesCancelled = [this](const std::vector<Touch*>&, Event*) {
        if (tracked_) tracked_->unselected();
        track(nullptr);
    };
    Director::getInstance().getEventDispatcher().addEventListenerWithSceneGraphPriority(listener_, this);
}

void Menu::cleanup() {
    Node::cleanup();  // removes the listener
    // Forgetting the removed listener lets a later onEnter register a new one.
    listener_ = nullptr;
    track(nullptr);
}

}  // namespace twig
