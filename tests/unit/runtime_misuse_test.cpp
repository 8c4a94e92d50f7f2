// Misuse of the runtime is refused or ignored as before, and told once a run: one line that names
// what was misused and how to do it right, however often the mistake comes back.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/action/action.h"
#include "engine/render/gl.h"
#include "engine/render/texture.h"
#include "engine/scene/sprite.h"
#include "tests/support/game_driver.h"

using namespace twig;
using pw_test::GameDriver;

namespace {

int runtimeLinesWith(const GameDriver& g, const std::string& part) {
    return int(std::count_if(g.logs().begin(), g.logs().end(), [&](const pw_test::LogLine& l) {
        return l.tag == "twig" && l.text.find(part) != std::string::npos;
    }));
}

TEST(RuntimeMisuse, ANodeAddedTwiceStaysWhereItWasAndIsToldOnce) {
    GameDriver g;
    Layer* layer = g.runEmptyScene();
    Node* first = Node::create();
    Node* second = Node::create();
    layer->addChild(first);
    layer->addChild(second);
    Sprite* star = Sprite::createEmpty();
    star->setName("star");
    first->addChild(star, 1);

    second->addChild(star, 3, "moon");
    EXPECT_EQ(star->getParent(), first);
    EXPECT_EQ(second->getChildrenCount(), 0u);
    EXPECT_EQ(star->getName(), "star") << "a refused node keeps its name";
    EXPECT_EQ(star->getLocalZOrder(), 1);
    EXPECT_EQ(runtimeLinesWith(g, "addChild: node \"star\" already has a parent and was not added again"), 1);
    EXPECT_EQ(runtimeLinesWith(g, "take it off its parent first"), 1);

    second->addChild(star);
    first->addChild(star);  // its own parent
    layer->addChild(first);
    EXPECT_EQ(runtimeLinesWith(g, "addChild"), 1) << "told once a run";
    EXPECT_EQ(first->getChildrenCount(), 1u);
    EXPECT_EQ(layer->getChildrenCount(), 2u);
    g.step(2);
}

TEST(RuntimeMisuse, AnActionOnANodeRemovedWithCleanupIsToldOnceAndRunsIfTheNodeComesBack) {
    GameDriver g;
    Layer* layer = g.runEmptyScene();
    // Right uses first: an action on a node not added yet, and on one taken off without cleanup.
    Node* fresh = Node::create();
    fresh->runAction(MoveBy::create(0.1f, Vec2(10, 0)));
    layer->addChild(fresh);
    Node* moved = Node::create();
    layer->addChild(moved);
    moved->retain();
    moved->removeFromParentAndCleanup(false);
    moved->runAction(MoveBy::create(0.1f, Vec2(10, 0)));
    layer->addChild(moved);
    moved->release();
    EXPECT_EQ(runtimeLinesWith(g, "runAction"), 0);

    Node* gone = Node::create();
    gone->setTag(7);
    layer->addChild(gone);
    gone->retain();
    gone->removeFromParent();
    gone->runAction(MoveBy::create(0.1f, Vec2(10, 0)));
    EXPECT_EQ(runtimeLinesWith(g, "runAction on node tagged 7, removed with cleanup"), 1);
    EXPECT_EQ(runtimeLinesWith(g, "run it before the removal"), 1);
    gone->runAction(ScaleTo::create(0.1f, 2.0f));
    EXPECT_EQ(runtimeLinesWith(g, "runAction"), 1) << "told once a run";

    // Added again, it runs what it was given, as it always did.
    layer->addChild(gone);
    gone->release();
    g.step(12);
    EXPECT_FLOAT_EQ(gone->getPosition().x, 10);
    EXPECT_FLOAT_EQ(gone->getScale(), 2.0f);
    EXPECT_FLOAT_EQ(fresh->getPosition().x, 10);
    EXPECT_FLOAT_EQ(moved->getPosition().x, 10);
    EXPECT_EQ(runtimeLinesWith(g, "runAction"), 1);
}

TEST(RuntimeMisuse, ATextureLargerThanTheGLTakesIsNotMadeAndIsToldOnce) {
    GameDriver g;
    g.step();
    GLint gl = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &gl);
    ASSERT_GT(gl, 0);
    // Ours is 8192 a side, or less where the GL takes less: find it from the sizes made.
    ASSERT_NE(Texture::createEmpty(std::min(int(gl), 8192), 1), nullptr);
    const int most = std::min(int(gl), 8192);
    EXPECT_EQ(runtimeLinesWith(g, "texture of"), 0);

    EXPECT_EQ(Texture::createEmpty(most + 1, 4), nullptr);
    EXPECT_EQ(runtimeLinesWith(g, "texture of " + std::to_string(most + 1) + "x4 pixels not made: at most " +
                                      std::to_string(most) + " a side"),
              1);
    EXPECT_EQ(runtimeLinesWith(g, "use a smaller picture or cut it into pieces"), 1);

    // Made from pixels, two colours (one colour needs a single texel of the GL, any size).
    std::string two(size_t(most + 1) * 4, '\xff');
    two[0] = 0;
    EXPECT_EQ(Texture::createWithRGBA(reinterpret_cast<const unsigned char*>(two.data()), 1, most + 1),
              nullptr);
    EXPECT_EQ(Texture::createEmpty(4, most + 1), nullptr);
    EXPECT_EQ(runtimeLinesWith(g, "texture of"), 1) << "told once a run";
    g.step();
}

}  // namespace
