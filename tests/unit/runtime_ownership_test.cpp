// Ownership under the game's feet: nodes and buttons taken away while a finger or a callback still
// refers to them, touch input the platform gets wrong, and the handles that outlive a node.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/action/action.h"
#include "engine/base/ref_ptr.h"
#include "engine/event/event_dispatcher.h"
#include "engine/event/touch.h"
#include "engine/platform/platform_view.h"
#include "engine/scene/engine.h"
#include "engine/scene/menu.h"
#include "engine/scene/sprite.h"
#include "tests/support/game_driver.h"

using namespace twig;
using pw_test::GameDriver;

namespace {

// A fresh empty scene, running.
struct Stage {
    GameDriver g;
    Layer* layer = g.runEmptyScene();
};

MenuButton* button(Vec2 at, int& pressed) {
    auto* item = MenuButton::create(Sprite::createEmpty(), Sprite::createEmpty(),
                                    [&pressed](MenuButton*) { ++pressed; });
    item->setContentSize(Size(120, 80));
    item->setPosition(at);
    return item;
}

// A child holds a button down; while the finger is on it the game takes the button (or its whole
// menu) away, frames pass so it is gone for good, then the finger lifts on the same spot.
TEST(RuntimeOwnership, AButtonTakenAwayWhileHeldDoesNothingWhenTheFingerLifts) {
    struct Case {
        const char* what;
        bool wholeMenu, withCleanup;
    };
    for (Case c : {Case{"the button", false, true}, Case{"the button, kept for later", false, false},
                   Case{"the whole menu", true, true}}) {
        SCOPED_TRACE(c.what);
        Stage s;
        int pressed = 0, other = 0;
        MenuButton* held = button(Vec2(300, 300), pressed);
        Menu* menu = Menu::create({held, button(Vec2(700, 300), other)});
        menu->setPosition(Vec2(0, 0));
        s.layer->addChild(menu);
        s.g.step();
        s.g.touchDownWorld(Vec2(300, 300));
        s.g.step();
        ASSERT_TRUE(held->isSelected());
        if (c.wholeMenu)
            menu->removeFromParentAndCleanup(c.withCleanup);
        else
            held->removeFromParentAndCleanup(c.withCleanup);
        s.g.step(3);
        s.g.touchUpWorld(Vec2(300, 300));
        s.g.step();
        EXPECT_EQ(pressed, 0);
        EXPECT_EQ(other, 0);
    }
}

TEST(RuntimeOwnership, AButtonStillThereIsPressedAsBefore) {
    Stage s;
    int pressed = 0;
    Menu* menu = Menu::create({button(Vec2(300, 300), pressed)});
    menu->setPosition(Vec2(0, 0));
    s.layer->addChild(menu);
    s.g.step();
    s.g.tapWorld(Vec2(300, 300));
    EXPECT_EQ(pressed, 1);
    s.g.tapWorld(Vec2(600, 300));
    EXPECT_EQ(pressed, 1) << "a tap beside it";
}

// A node of the game's whose onExit takes a sibling with it (a picture that drops its shadow).
struct Leaving : Node {
    static Leaving* make(Node* partner) {
        auto* n = new Leaving();
        n->partner_ = partner;
        return n;
    }
    void onExit() override {
        Node::onExit();
        if (partner_) partner_->removeFromParent();
        partner_ = nullptr;
    }
    Node* partner_ = nullptr;
};

TEST(RuntimeOwnership, AnOnExitThatRemovesASiblingRemovesExactlyThoseTwo) {
    struct Case {
        const char* remove;  // "self": the node itself; "all": every child
        int partnerIndex;    // the sibling it takes along, before or after it
    };
    for (Case c : {Case{"self", 0}, Case{"self", 4}, Case{"all", 0}, Case{"all", 4}}) {
        SCOPED_TRACE(std::string(c.remove) + " partner " + std::to_string(c.partnerIndex));
        Stage s;
        std::vector<Node*> kids;
        for (int i = 0; i < 5; ++i) {
            Node* n = Node::create();
            n->setName("n" + std::to_string(i));
            kids.push_back(n);
        }
        Leaving* leaving = Leaving::make(kids[size_t(c.partnerIndex)]);
        leaving->setName("leaving");
        for (int i = 0; i < 5; ++i) {
            if (i == 2) s.layer->addChild(leaving);
            s.layer->addChild(kids[size_t(i)]);
        }
        if (std::string(c.remove) == "self")
            leaving->removeFromParent();
        else
            s.layer->removeAllChildren();
        std::vector<std::string> left;
        for (Node* n : s.layer->getChildren()) left.push_back(n->getName());
        std::vector<std::string> want;
        if (std::string(c.remove) == "self")
            for (int i = 0; i < 5; ++i)
                if (i != c.partnerIndex) want.push_back("n" + std::to_string(i));
        EXPECT_EQ(left, want);
        EXPECT_EQ(leaving->getParent(), nullptr);
        EXPECT_EQ(kids[size_t(c.partnerIndex)]->getParent(), nullptr);
        s.g.step(3);  // the removed ones are deleted at the end of the frame, the rest still draw
    }
}

// Two entries for one finger in one platform call: the finger is one touch, where it first came.
TEST(RuntimeOwnership, AFingerGivenTwiceInOneCallIsOneTouch) {
    Stage s;
    std::vector<std::vector<Vec2>> began, ended;
    auto* l = TouchListener::create();
    auto record = [](std::vector<std::vector<Vec2>>& into) {
        return [&into](const std::vector<Touch*>& touches, Event*) {
            std::vector<Vec2> at;
            for (Touch* t : touches) at.push_back(t->getLocationInView());
            into.push_back(at);
        };
    };
    l->onTouchesBegan = record(began);
    l->onTouchesEnded = record(ended);
    Engine::getInstance().getEventDispatcher().addEventListenerWithSceneGraphPriority(l, s.layer);
    intptr_t ids[3] = {7, 8, 7};
    float xs[3] = {100, 200, 300}, ys[3] = {50, 60, 70};
    s.g.view()->handleTouchesBegin(3, ids, xs, ys);
    s.g.view()->handleTouchesEnd(3, ids, xs, ys);
    s.g.step();
    ASSERT_EQ(began.size(), 1u);
    EXPECT_EQ(began[0], (std::vector<Vec2>{Vec2(100, 50), Vec2(200, 60)}));
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0], (std::vector<Vec2>{Vec2(100, 50), Vec2(200, 60)}));
}

// A popup with a close button, the way the level's hint is built, that fades out by itself.
TEST(RuntimeHandles, WeakHandlesToAPopupThatRemovesItselfReadNullOnceItIsGone) {
    Stage s;
    Layer* popup = Layer::create();
    Sprite* close = Sprite::createEmpty();
    popup->addChild(close);
    s.layer->addChild(popup);
    WeakNode<Layer> weakPopup = popup;
    WeakNode<Sprite> weakClose = close;
    popup->runAction(Sequence::create(Wait::create(0.5f), RemoveSelf::create()));

    s.g.advance(0.3);
    EXPECT_EQ(weakPopup.get(), popup);
    EXPECT_EQ(weakClose.get(), close);
    EXPECT_EQ(weakClose->getParent(), popup);

    s.g.advance(0.5);
    EXPECT_EQ(weakPopup.get(), nullptr);
    EXPECT_EQ(weakClose.get(), nullptr);
    EXPECT_FALSE(weakPopup);
    EXPECT_EQ(s.layer->getChildrenCount(), 0u);
}

TEST(RuntimeHandles, ANodeTakenOutAndPutBackInTheSameFrameKeepsItsWeakHandle) {
    Stage s;
    Sprite* moved = Sprite::createEmpty();
    Layer* from = Layer::create();
    Layer* to = Layer::create();
    s.layer->addChild(from);
    s.layer->addChild(to);
    from->addChild(moved);
    WeakNode<Node> weak = moved;
    s.g.step();
    moved->retain();
    moved->removeFromParent();
    to->addChild(moved);
    moved->release();
    s.g.step(2);
    EXPECT_EQ(weak.get(), moved);
    EXPECT_EQ(weak->getParent(), to);
    // Pointed elsewhere, the handle follows the new node only.
    Sprite* other = Sprite::createEmpty();
    to->addChild(other);
    weak = other;
    moved->removeFromParent();
    s.g.step();
    EXPECT_EQ(weak.get(), other);
    weak.reset();
    EXPECT_EQ(weak.get(), nullptr);
}

// A closure queued for later holds the node it will touch; the last copy lets it go.
TEST(RuntimeHandles, AnOwningHandleKeepsANodeAliveUntilTheLastCopyIsGone) {
    Stage s;
    Sprite* node = Sprite::createEmpty();
    s.layer->addChild(node);
    s.g.step();
    WeakNode<Sprite> watch = node;
    const uint32_t inTree = node->getReferenceCount();

    std::function<float()> later = [keep = RefPtr<Sprite>(node)] { return keep->getPosition().x; };
    EXPECT_EQ(node->getReferenceCount(), inTree + 1);
    std::function<float()> copy = later;
    EXPECT_EQ(node->getReferenceCount(), inTree + 2);

    node->setPosition(Vec2(42, 0));
    node->removeFromParent();
    s.g.step(2);
    ASSERT_EQ(watch.get(), node) << "held by the closures";
    EXPECT_FLOAT_EQ(copy(), 42);

    later = nullptr;
    s.g.step();
    EXPECT_EQ(watch.get(), node) << "one copy still holds it";
    copy = nullptr;
    EXPECT_EQ(watch.get(), node) << "deletion waits for the end of the frame";
    s.g.step();
    EXPECT_EQ(watch.get(), nullptr);
}

TEST(RuntimeHandles, OwningHandlesMoveAndAssignWithoutLosingOrLeakingAReference) {
    Stage s;
    Sprite* a = Sprite::createEmpty();
    Sprite* b = Sprite::createEmpty();
    s.layer->addChild(a);
    s.layer->addChild(b);
    s.g.step();
    const uint32_t base = a->getReferenceCount();
    ASSERT_EQ(b->getReferenceCount(), base);

    RefPtr<Node> p = a;
    RefPtr<Node> q = std::move(p);
    EXPECT_FALSE(p);
    EXPECT_EQ(q, a);
    EXPECT_EQ(a->getReferenceCount(), base + 1);

    q = b;  // drops a, takes b
    EXPECT_EQ(a->getReferenceCount(), base);
    EXPECT_EQ(b->getReferenceCount(), base + 1);
    q = q;  // assigning to itself keeps the one reference
    EXPECT_EQ(b->getReferenceCount(), base + 1);
    RefPtr<Sprite> typed = b;
    RefPtr<Node> widened = typed;
    EXPECT_EQ(b->getReferenceCount(), base + 3);
    widened.reset();
    typed = nullptr;
    q.reset();
    EXPECT_EQ(b->getReferenceCount(), base);
}

}  // namespace
