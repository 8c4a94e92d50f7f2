// Handles to runtime objects: a weak handle to a popup that removes itself, and owning handles in
// closures that run after the node has left the tree.
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "engine/action/action.h"
#include "engine/base/ref_ptr.h"
#include "engine/scene/director.h"
#include "engine/scene/sprite.h"
#include "tests/support/game_driver.h"

using namespace twig;
using pw_test::GameDriver;

namespace {

struct Stage {
    GameDriver g;
    Scene* scene = Scene::create();
    Stage() {
        Director::getInstance().replaceScene(scene);
        g.step();
    }
};

// A popup with a close button, the way the level's hint is built, that fades out by itself.
TEST(RuntimeHandles, WeakHandlesToAPopupThatRemovesItselfReadNullOnceItIsGone) {
    Stage s;
    Layer* popup = Layer::create();
    Sprite* close = Sprite::createEmpty();
    popup->addChild(close);
    s.scene->addChild(popup);
    WeakNode<Layer> weakPopup = popup;
    WeakNode<Sprite> weakClose = close;
    popup->runAction(Sequence::create(DelayTime::create(0.5f), RemoveSelf::create()));

    s.g.advance(0.3);
    EXPECT_EQ(weakPopup.get(), popup);
    EXPECT_EQ(weakClose.get(), close);
    EXPECT_EQ(weakClose->getParent(), popup);

    s.g.advance(0.5);
    EXPECT_EQ(weakPopup.get(), nullptr);
    EXPECT_EQ(weakClose.get(), nullptr);
    EXPECT_FALSE(weakPopup);
    EXPECT_EQ(s.scene->getChildrenCount(), 0u);
}

TEST(RuntimeHandles, ANodeTakenOutAndPutBackInTheSameFrameKeepsItsWeakHandle) {
    Stage s;
    Sprite* moved = Sprite::createEmpty();
    Layer* from = Layer::create();
    Layer* to = Layer::create();
    s.scene->addChild(from);
    s.scene->addChild(to);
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
    s.scene->addChild(node);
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
    s.scene->addChild(a);
    s.scene->addChild(b);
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
