// The skeleton cache and the generated characters inside the running game: loading once, nodes
// that share cached data, animations that meet in one pose, and a look at the menu's characters.
#include "effects/spine_helper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>

#include "engine/base/files.h"
#include "engine/render/texture.h"
#include "engine/scene/engine.h"
#include "engine/skeleton/skeleton_animation.h"
#include "tests/support/game_driver.h"

using namespace twig;
using pw_test::GameDriver;

namespace {

struct Character {
    const char* atlas;
    const char* json;
    std::vector<const char*> animations;
};
const Character kCharacters[] = {
    {"Tiger.atlas", "Tiger.json", {"Idle", "Idle_EB"}},
    {"Girl.atlas", "Girl.json", {"Move"}},
    {"Cow.atlas", "Cow.json", {"Idle", "Idle_EB"}},
    {"Bird.atlas", "Bird.json", {"Idle", "Idle_EB"}},
};

// A screenshot as straight RGBA rows top-down.
struct Picture {
    std::string rgba;
    int w = 0, h = 0;
    int diff(const Picture& o, int x, int y) const {
        size_t i = (size_t(y) * size_t(w) + size_t(x)) * 4;
        int d = 0;
        for (int c = 0; c < 3; ++c) d += std::abs(int(uint8_t(rgba[i + c])) - int(uint8_t(o.rgba[i + c])));
        return d;
    }
};

SkeletonRenderer* cached(const char* atlas, const char* json) {
    loadSkeletonIntoCache(atlas, json);  // a no-op when the splash has loaded it already
    return findCachedSkeleton(atlas);
}

std::vector<SkeletonAnimation*> skeletonsIn(Node* n) {
    std::vector<SkeletonAnimation*> out;
    if (!n) return out;
    if (auto* s = dynamic_cast<SkeletonAnimation*>(n)) out.push_back(s);
    for (Node* c : n->getChildren()) {
        auto more = skeletonsIn(c);
        out.insert(out.end(), more.begin(), more.end());
    }
    return out;
}

SkeletonAnimation* characterIn(Node* root, const char* atlas) {
    SkeletonRenderer* r = findCachedSkeleton(atlas);
    for (SkeletonAnimation* s : skeletonsIn(root))
        if (r && s->getSkeletonData() == r->getSkeletonData()) return s;
    return nullptr;
}

// Local pose of every bone, scales in hundredths so that one unit means about as much everywhere.
std::vector<float> pose(Skeleton& sk) {
    std::vector<float> p;
    for (const Bone& b : sk.getBones())
        p.insert(p.end(), {b.rotation, b.x, b.y, b.scaleX * 100, b.scaleY * 100});
    return p;
}

float largestChange(const std::vector<float>& a, const std::vector<float>& b) {
    float m = 0;
    for (size_t i = 0; i < a.size(); ++i) m = std::max(m, std::fabs(a[i] - b[i]));
    return m;
}

TEST(SpineHelper, LoadingTheSameAtlasAgainKeepsTheFirstRenderer) {
    GameDriver g;
    g.advance(0.6);  // past the splash's loading
    SkeletonRenderer* first = cached("Tiger.atlas", "Tiger.json");
    ASSERT_NE(first, nullptr);
    ASSERT_FALSE(first->isEmpty());
    uint32_t refs = first->getReferenceCount();
    size_t entries = skeleRendererCache.size();
    // Even with another character's file, nothing is read: the tiger stays.
    EXPECT_FALSE(loadSkeletonIntoCache("Tiger.atlas", "Cow.json"));
    Spine_Helper::loadIntoCache("Cow.json", "Tiger.atlas");
    EXPECT_EQ(findCachedSkeleton("Tiger.atlas"), first);
    EXPECT_EQ(first->getReferenceCount(), refs);
    EXPECT_EQ(skeleRendererCache.size(), entries);
    EXPECT_NE(first->getSkeletonData()->findBone("tail1"), nullptr);
    EXPECT_EQ(first->getSkeletonData()->findBone("leg_bl"), nullptr);
    // The cached renderers are never part of a scene.
    for (auto& [name, r] : skeleRendererCache) EXPECT_EQ(r->getParent(), nullptr) << name;
}

TEST(SpineHelper, TwoNodesFromOneCachedSkeletonAnimateApartAndLeaveTheCacheIntact) {
    GameDriver g;
    g.advance(0.6);
    SkeletonRenderer* cow = cached("Cow.atlas", "Cow.json");
    ASSERT_NE(cow, nullptr);
    SkeletonData* data = cow->getSkeletonData();
    ASSERT_NE(data, nullptr);
    const uint32_t dataRefs = data->getReferenceCount();

    Engine::getInstance().replaceScene(Spine_Helper::createScene());
    g.step();
    Node* layer = g.findLayer<Spine_Helper>();
    ASSERT_NE(layer, nullptr);
    SkeletonAnimation* a = Spine_Helper::createFromCache("Cow.atlas");
    SkeletonAnimation* b = Spine_Helper::createFromCache("Cow.atlas");
    layer->addChild(a);
    layer->addChild(b);
    EXPECT_EQ(data->getReferenceCount(), dataRefs + 2);
    Spine_Helper::setAnimation(a, 1, "Idle_EB", false);
    g.advance(0.5);
    Spine_Helper::setAnimation(b, 1, "Idle_EB", false);
    g.advance(0.25);

    // Each node is where its own clock says: a 0.75 s in, b 0.25 s in.
    const Animation* eb = data->findAnimation("Idle_EB");
    for (auto [node, t] : {std::pair{a, 0.75f}, std::pair{b, 0.25f}}) {
        Skeleton expected(data);
        applyAnimation(*eb, expected, node->getCurrent(1)->trackTime);
        EXPECT_NEAR(node->getCurrent(1)->trackTime, t, 1e-3);
        EXPECT_NEAR(node->findBone("tail")->rotation, expected.findBone("tail")->rotation, 1e-4);
        EXPECT_NEAR(node->findBone("head")->rotation, expected.findBone("head")->rotation, 1e-4);
    }
    EXPECT_GT(std::fabs(a->findBone("tail")->rotation - b->findBone("tail")->rotation), 5);
    Spine_Helper::hideSlot(a, "head");
    EXPECT_FLOAT_EQ(b->findSlot("head")->color.a, 1.0f);

    a->removeFromParent();
    b->removeFromParent();
    g.step();
    EXPECT_EQ(data->getReferenceCount(), dataRefs);
    EXPECT_EQ(findCachedSkeleton("Cow.atlas"), cow);
    EXPECT_FALSE(cow->isEmpty());
    EXPECT_EQ(cow->findSlot("head")->color.a, 1.0f);  // the cached pose was never touched
    // The data still serves a new node.
    SkeletonAnimation* c = Spine_Helper::createFromCache("Cow.atlas");
    layer->addChild(c);
    Spine_Helper::setAnimation(c, 1, "Idle", true);
    float before = c->findBone("tail")->rotation;
    g.advance(0.5);
    EXPECT_NE(c->findBone("tail")->rotation, before);
}

TEST(SpineHelper, TheGeneratedCharactersLoadWithTheirAnimations) {
    GameDriver g;
    for (const Character& ch : kCharacters) {
        SCOPED_TRACE(ch.atlas);
        SkeletonRenderer* r = cached(ch.atlas, ch.json);
        ASSERT_NE(r, nullptr);
        ASSERT_FALSE(r->isEmpty());
        SkeletonData* d = r->getSkeletonData();
        // About 200-260 points tall, standing on its root bone.
        Rect box = r->getSkeletonBounds();
        EXPECT_GE(box.size.height, 195);
        EXPECT_LE(box.size.height, 265);
        EXPECT_LE(box.getMinY(), 0);
        EXPECT_GE(box.getMinY(), -25);
        EXPECT_LT(box.getMinX(), 0);
        EXPECT_GT(box.getMaxX(), 0);
        ASSERT_NE(d->findSlot("eyes_closed"), nullptr);
        EXPECT_EQ(d->findSlot("eyes_closed")->color.a, 0);

        for (const char* name : ch.animations) {
            SCOPED_TRACE(name);
            const Animation* a = d->findAnimation(name);
            ASSERT_NE(a, nullptr);
            EXPECT_GE(a->getDuration(), 1.4f);
            EXPECT_LE(a->getDuration(), 2.2f);
            // Every animation starts and ends in the setup pose, so any of them follows any other
            // (and a loop wraps) without a jump.
            Skeleton setup(d);
            for (float t : {0.0f, a->getDuration()}) {
                Skeleton sk(d);
                applyAnimation(*a, sk, t);
                EXPECT_LT(largestChange(pose(sk), pose(setup)), 1e-3) << "t=" << t;
                for (size_t i = 0; i < sk.getSlots().size(); ++i)
                    EXPECT_NEAR(sk.getSlots()[i].color.a, setup.getSlots()[i].color.a, 1e-3) << "t=" << t;
            }
        }
    }
    // The livelier idles blink: the closed eyes show for a moment.
    for (auto [atlas, anim] : {std::pair{"Tiger.atlas", "Idle_EB"}, std::pair{"Cow.atlas", "Idle_EB"},
                               std::pair{"Girl.atlas", "Move"}, std::pair{"Bird.atlas", "Idle_EB"}}) {
        SkeletonData* d = findCachedSkeleton(atlas)->getSkeletonData();
        const Animation* a = d->findAnimation(anim);
        float most = 0;
        for (float t = 0; t <= a->getDuration(); t += 1.0f / 60) {
            Skeleton sk(d);
            applyAnimation(*a, sk, t);
            most = std::max(most, sk.findSlot("eyes_closed")->color.a);
        }
        EXPECT_FLOAT_EQ(most, 1.0f) << atlas;
    }
}

// On the running menu the cow and the tiger switch between their two idles exactly when one ends:
// the switch frames move the bones no more than the animations themselves do from frame to frame.
TEST(SpineHelper, TheMenuSwitchesIdlesWithoutAPop) {
    GameDriver g(568, 320);
    ASSERT_TRUE(g.advanceUntil([&] { return characterIn(g.scene(), "Tiger.atlas") != nullptr; }, 4.0));
    for (const char* atlas : {"Cow.atlas", "Tiger.atlas"}) {
        SCOPED_TRACE(atlas);
        SkeletonAnimation* who = characterIn(g.scene(), atlas);
        ASSERT_NE(who, nullptr);
        const float idle = Spine_Helper::getAnimatonDuration(who, "Idle");
        const float idleEB = Spine_Helper::getAnimatonDuration(who, "Idle_EB");
        ASSERT_NE(who->getCurrent(1), nullptr);
        std::vector<float> last = pose(*who->getSkeleton());
        const Animation* lastAnim = who->getCurrent(1)->animation;
        float lastTime = who->getCurrent(1)->trackTime;
        float switchJump = 0, ordinaryJump = 0;
        int switches = 0, heldFrames = 0;
        // Two full rounds; the other character runs on meanwhile and is checked next.
        for (int f = 0; f < int(2 * (idle + idleEB) * 60) + 4; ++f) {
            g.step();
            TrackEntry* e = who->getCurrent(1);
            ASSERT_NE(e, nullptr);
            std::vector<float> now = pose(*who->getSkeleton());
            float jump = largestChange(now, last);
            if (e->animation != lastAnim) {
                ++switches;
                switchJump = std::max(switchJump, jump);
                // The one before ran to its end, and the new one started this very frame.
                EXPECT_NEAR(lastTime, lastAnim->getDuration(), 1.5f / 60);
                EXPECT_LE(e->trackTime, 1.0f / 60 + 1e-4f);
            } else {
                ordinaryJump = std::max(ordinaryJump, jump);
                if (e->isComplete() && lastTime >= e->animation->getDuration()) ++heldFrames;
            }
            last = now;
            lastAnim = e->animation;
            lastTime = e->trackTime;
        }
        EXPECT_GE(switches, 3);
        EXPECT_EQ(heldFrames, 0);  // never standing still at an end waiting for the next
        EXPECT_GT(ordinaryJump, 0.5f);
        EXPECT_LE(switchJump, ordinaryJump);
    }
}

// Looks at the menu with its characters (and the bird beside them) at two moments half a second
// apart: the pictures are kept in the build folder to be opened and looked at.
TEST(SpineHelper, TheCharactersShowAndMoveOnTheMenu) {
    GameDriver g;
    ASSERT_TRUE(g.advanceUntil([&] { return characterIn(g.scene(), "Girl.atlas") != nullptr; }, 4.0));
    Node* layer = characterIn(g.scene(), "Girl.atlas")->getParent();
    SkeletonAnimation* bird = Spine_Helper::createFromCache("Bird.atlas");
    bird->setPosition(780, 250);
    layer->addChild(bird);
    Spine_Helper::setAnimation(bird, 1, "Idle_EB", true);
    g.advance(3.2);  // the buttons have popped in

    namespace fs = std::filesystem;
    const fs::path dir = fs::path(PW_TEST_BINARY_DIR) / "skeleton-check";
    fs::create_directories(dir);
    auto shot = [&](const char* name) {
        Picture img;
        std::string path = (dir / name).string();
        EXPECT_TRUE(g.screenshot(path));
        auto bytes = Files::getInstance().readFile(path);
        EXPECT_TRUE(bytes && decodePNG(*bytes, img.rgba, img.w, img.h));
        return img;
    };
    auto first = shot("menu_characters_a.png");
    g.advance(0.5 - 1.0 / 60);
    auto second = shot("menu_characters_b.png");
    std::vector<SkeletonAnimation*> all = skeletonsIn(g.scene());
    ASSERT_EQ(all.size(), 4u);
    for (auto* s : all) s->setVisible(false);
    auto without = shot("menu_without_characters.png");
    ASSERT_EQ(first.w, 1136);

    for (SkeletonAnimation* s : all) {
        // The character's box on screen (y from the top of the picture).
        Rect box = s->getSkeletonBounds();
        Vec2 lo = s->localToWorld({box.getMinX(), box.getMinY()});
        Vec2 hi = s->localToWorld({box.getMaxX(), box.getMaxY()});
        int x0 = std::max(0, int(lo.x)), x1 = std::min(first.w - 1, int(hi.x));
        int y0 = std::max(0, first.h - 1 - int(hi.y)), y1 = std::min(first.h - 1, first.h - 1 - int(lo.y));
        int drawn = 0, moved = 0, total = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x, ++total) {
                if (first.diff(without, x, y) > 40) ++drawn;
                if (first.diff(second, x, y) > 40) ++moved;
            }
        SCOPED_TRACE(s->getPositionX());
        EXPECT_GT(drawn, total / 3);    // the character covers much of its box
        EXPECT_GT(moved, total / 100);  // and half a second later parts of it are elsewhere
    }
}

}  // namespace
