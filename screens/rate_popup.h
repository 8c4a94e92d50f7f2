// The rate-us popup: five stars on a panel over a dimmed backdrop. One to three stars offer the
// contact button (a review mail), four or five the rate button (the store page). The host bridge
// creates it, names it "RatePopup" and puts it on top of the running scene; while it exists the
// screens behind ignore touches and the back key.
#pragma once
#include <vector>

#include "engine/scene/menu.h"
#include "engine/scene/node_factory.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"

namespace twig {
class Event;
class TouchListener;
class Touch;
}  // namespace twig

class RatePopup : public twig::Layer {
public:
    static constexpr int kStarTag = 100;  // star k has tag 100 + k
    static constexpr int kContactTag = 201;
    static constexpr int kRateTag = 202;

    static RatePopup* create();

    virtual void onTouchesBegan(const std::vector<twig::Touch*>& touches, twig::Event* event);
    virtual void onTouchesMoved(const std::vector<twig::Touch*>& touches, twig::Event* event);
    virtual void onTouchesEnded(const std::vector<twig::Touch*>& touches, twig::Event* event);

    // Squeezes a tapped button: 0.6 s in three steps, back to its resting scale.
    void jellyEffect(twig::Node* button);

    // Members; [0] is star 1.
    twig::MenuButton* Backdrop = nullptr;
    twig::Sprite* Panel = nullptr;
    twig::Sprite* Title = nullptr;
    twig::Sprite* Close_Btn = nullptr;
    twig::MenuButton* Star_Off[5] = {};
    twig::Sprite* Star_On[5] = {};
    twig::MenuButton* Contact_Btn = nullptr;
    twig::MenuButton* Rate_Btn = nullptr;
    int Star_Count = 0;

protected:
    friend class twig::NodeFactory;
    RatePopup() = default;
    ~RatePopup() override;
    bool init();

private:
    void chooseStars(int k);
    twig::TouchListener* listener_ = nullptr;
};
