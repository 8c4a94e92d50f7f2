#include "screens/rate_popup.h"

#include "app/base/comman_bridge.h"
#include "app/base/globals.h"
#include "app/base/layout.h"
#include "engine/action/action.h"
#include "engine/base/log.h"
#include "engine/event/event_dispatcher.h"
#include "engine/event/touch.h"
#include "engine/scene/engine.h"
#include "engine/scene/menu.h"
#include "engine/scene/sprite.h"

using namespace twig;

namespace {

constexpr uint8_t kBackdropOpacity = 150;
constexpr float kJellyStep = 0.2f;

// A button at scale 0 covers no area, not even the point it sits on.
bool hits(const Node* n, Vec2 p) {
    Rect box = n->getBoundingBox();
    return box.size.width > 0 && box.size.height > 0 && box.containsPoint(p);
}

MenuButton* pictureButton(const char* file) { return MenuButton::create(file, file); }

}  // namespace

RatePopup* RatePopup::create() { return NodeFactory::create<RatePopup>(); }

RatePopup::~RatePopup() { twig::log("RatePopup", "closed"); }

bool RatePopup::init() {
    const float fx = layout::fx(), fy = layout::fy();

    listener_ = TouchListener::create();
    listener_->onTouchesBegan = [this](const std::vector<Touch*>& t, Event* e) { onTouchesBegan(t, e); };
    listener_->onTouchesMoved = [this](const std::vector<Touch*>& t, Event* e) { onTouchesMoved(t, e); };
    listener_->onTouchesEnded = [this](const std::vector<Touch*>& t, Event* e) { onTouchesEnded(t, e); };
    Engine::getInstance().getEventDispatcher().addEventListenerWithSceneGraphPriority(listener_, this);

    // The backdrop sits in a menu only so it can be a disabled item: it dims, it takes no taps.
    Backdrop = pictureButton("RP_BG.png");
    Backdrop->setScale(fx, fy);
    bool portrait = screenSize.width < screenSize.height;
    Backdrop->setPosition(portrait ? Vec2(320, 568) : Vec2(568, 320));
    if (Backdrop->getNormalImage()) Backdrop->getNormalImage()->setOpacity(kBackdropOpacity);
    if (Backdrop->getSelectedImage()) Backdrop->getSelectedImage()->setOpacity(kBackdropOpacity);
    Backdrop->setEnabled(false);
    Menu* menu = Menu::create({Backdrop});
    menu->setPosition(0, 0);
    addChild(menu);

    isReviewRunning = true;

    Size bs = Backdrop->getContentSize();
    Panel = Sprite::create("RP_Back_Panel.png");
    Panel->setPosition(bs.width / 2, bs.height / 2);
    Panel->setScale(fx, fy);
    Backdrop->addChild(Panel);
    Size ps = Panel->getContentSize();

    Title = Sprite::create("RP_Rate_Us.png");
    Title->setPosition(0.5f * ps.width, 0.83f * ps.height);
    Panel->addChild(Title);

    Close_Btn = Sprite::create("Rate_Close_Button.png");
    Close_Btn->setPosition(537, 368);
    Panel->addChild(Close_Btn);

    for (int k = 1; k <= 5; ++k) {
        MenuButton* off = pictureButton("RP_Star_Off.png");
        off->setPosition(93.5f + 99.0f * float(k - 1), 0.55f * ps.height);
        off->setTag(kStarTag + k);
        Panel->addChild(off);
        Sprite* on = Sprite::create("RP_Star_On.png");
        Size ss = off->getContentSize();
        on->setPosition(0.5f * ss.width, 0.49f * ss.height);
        on->setVisible(false);
        off->addChild(on);
        Star_Off[k - 1] = off;
        Star_On[k - 1] = on;
    }

    Contact_Btn = pictureButton("RP_Contect.png");
    Contact_Btn->setPosition(0.5f * ps.width, 0.25f * ps.height);
    Contact_Btn->setTag(kContactTag);
    Contact_Btn->setScale(0);
    Panel->addChild(Contact_Btn);

    Rate_Btn = pictureButton("RP_Rate.png");
    Rate_Btn->setPosition(0.5f * ps.width, 0.25f * ps.height);
    Rate_Btn->setTag(kRateTag);
    Rate_Btn->setScale(0);
    Panel->addChild(Rate_Btn);
    return true;
}

void RatePopup::jellyEffect(Node* button) {
    const float fx = layout::fx(), fy = layout::fy();
    button->runAction(Sequence::create(ScaleTo::create(kJellyStep, 0.9f * fx, fy),
                                       ScaleTo::create(kJellyStep, fx, 0.9f * fy),
                                       ScaleTo::create(kJellyStep, (fx + fy) / 2)));
}

void RatePopup::onTouchesBegan(const std::vector<Touch*>& touches, Event*) {
    if (touches.empty()) return;
    Vec2 p = Panel->worldToLocal(touches.front()->getLocation());
    auto* bridge = CommanBridge::getInstance();

    // The buttons count only when idle: a second tap during the jelly falls through to the tests
    // below. Each bridge call may remove this popup; it stays alive to the end of the frame.
    // Rating and writing to us leave the game, so the bridge asks a grown-up first; refused, the
    // popup stays as after a refused link.
    struct Button {
        Node* node;
        void (CommanBridge::*action)();
    };
    const Button buttons[] = {{Contact_Btn, &CommanBridge::contactUs},
                              {Rate_Btn, &CommanBridge::giveRate},
                              {Close_Btn, &CommanBridge::Remove_ReviewPopUP}};
    for (const Button& b : buttons) {
        if (!hits(b.node, p) || b.node->getNumberOfRunningActions() > 0) continue;
        bridge->playSEffect("tap button.mp3", false);
        jellyEffect(b.node);
        (bridge->*b.action)();
        return;
    }

    for (int k = 1; k <= 5; ++k)
        if (hits(Star_Off[k - 1], p)) {
            chooseStars(k);
            return;
        }
}

void RatePopup::chooseStars(int k) {
    if (k == Star_Count) return;
    Star_On[0]->setVisible(true);
    for (int j = 2; j <= 5; ++j) Star_On[j - 1]->setVisible(j <= k);
    Star_Count = k;
    bool rate = k >= 4;
    // A jelly still running on the button that goes away would grow it back over the other one.
    (rate ? Contact_Btn : Rate_Btn)->stopAllActions();
    Rate_Btn->setScale(rate ? 1.0f : 0.0f);
    Contact_Btn->setScale(rate ? 0.0f : 1.0f);
}

void RatePopup::onTouchesMoved(const std::vector<Touch*>&, Event*) {}
void RatePopup::onTouchesEnded(const std::vector<Touch*>&, Event*) {}
