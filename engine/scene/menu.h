// Menus of picture items: an item shows its normal picture, the pressed one while a touch holds
// it, and calls back when the touch ends on it. Disabled items take no taps.
#pragma once
#include <functional>
#include <vector>

#include "engine/scene/sprite.h"

namespace twig {

class TouchListener;

class MenuButton : public Node {
public:
    using Callback = std::function<void(MenuButton*)>;
    static MenuButton* create(Sprite* normal, Sprite* selected, Callback cb = nullptr);
    static MenuButton* create(const std::string& normalFile, const std::string& selectedFile,
                              Callback cb = nullptr);
    Sprite* getNormalImage() const { return normal_; }
    Sprite* getSelectedImage() const { return selected_; }
    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }
    void setCallback(Callback cb) { callback_ = std::move(cb); }
    // Sets the opacity of both pictures.
    void setOpacity(uint8_t o) override;
    void selected();
    void unselected();
    void activate();
    bool isSelected() const { return isSelected_; }

protected:
    MenuButton() { anchor_ = Vec2(0.5f, 0.5f); }
    Sprite* normal_ = nullptr;
    Sprite* selected_ = nullptr;
    Callback callback_;
    bool enabled_ = true, isSelected_ = false;
};

class Menu : public Node {
public:
    static Menu* create(const std::vector<MenuButton*>& items = {});
    void addItem(MenuButton* item, int z = 0);
    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }
    void onEnter() override;
    void cleanup() override;

protected:
    Menu() = default;
    ~Menu() override;
    MenuButton* itemAt(Vec2 world) const;
    // The item under the finger. Held (retained) so that an item removed while pressed cannot
    // leave a dangling pointer behind; released when the touch ends.
    void track(MenuButton* item);
    TouchListener* listener_ = nullptr;
    MenuButton* tracked_ = nullptr;
    bool enabled_ = true;
};

}  // namespace twig
