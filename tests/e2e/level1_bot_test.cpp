// A bot plays Level 1 as a child would: it looks at the screen, drags the picture in each slot to
// each basket in turn until one takes it, and never reads the item order. It checks the ending
// (unlock at once, popup one second later, cheer) and that the replay brings a new order.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/base/clock.h"
#include "engine/scene/director.h"
#include "engine/scene/sprite.h"
#include "levels/level_content.h"
#include "levels/level_one.h"
#include "tests/support/game_driver.h"

using namespace twig;
using pw_test::GameDriver;

namespace {

bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// Every sprite on the screen whose picture name starts with `prefix`.
std::vector<Sprite*> shownWithPrefix(Node* root, const char* prefix) {
    std::vector<Sprite*> out;
    std::vector<Node*> stack{root};
    while (!stack.empty()) {
        Node* n = stack.back();
        stack.pop_back();
        if (auto* s = dynamic_cast<Sprite*>(n))
            if (startsWith(s->getFileName(), prefix) && GameDriver::isShown(s)) out.push_back(s);
        for (Node* c : n->getChildren()) stack.push_back(c);
    }
    return out;
}

struct Bot {
    GameDriver& g;
    int attempts = 0, refused = 0;
    // Where the slots and the baskets are, from the level's content file: what a child sees.
    std::vector<Vec2> slots, baskets;

    explicit Bot(GameDriver& driver) : g(driver) {
        auto content = LevelContent::load(1);
        if (!content) return;
        slots = content->slots;
        for (const LevelBin& bin : content->bins) baskets.push_back(content->piece(bin.area)->pos);
    }

    Vec2 world(Vec2 design) const { return g.designToWorld(design.x, design.y); }

    // The panel picture a child sees in a slot, or "" when the slot is empty.
    std::string pictureInSlot(int slot) const {
        Vec2 at = world(slots[slot]);
        for (Sprite* s : shownWithPrefix(g.scene(), "Level_1_Panel_Item_")) {
            Rect box = s->getBoundingBox();
            Vec2 p = s->getParent()->convertToNodeSpace(at);
            if (box.containsPoint(p)) return s->getFileName();
        }
        return "";
    }
    // Pictures sitting in the baskets.
    int placed() const { return int(shownWithPrefix(g.scene(), "Level_1_Main_Item_").size()); }
    bool popupShown() const {
        Sprite* p = g.spriteWithFile("Level_Complated_Popup.png");
        return p && GameDriver::isShown(p);
    }

    void closeHint() {
        g.advance(1.0);
        Sprite* close = g.spriteWithFile("Setting_Close.png");
        ASSERT_NE(close, nullptr);
        g.tapWorld(GameDriver::worldCenter(close));
        g.advance(0.4);
        ASSERT_EQ(g.spriteWithFile("Common_Hint_Popup.png"), nullptr) << "the hint went away";
    }

    // Drags the slot's picture so that it is let go over the basket's middle.
    void dragToBasket(int slot, int basket) {
        Vec2 b = world(baskets[basket]);
        g.dragWorld(world(slots[slot]), Vec2(b.x, b.y - 60), 6);
        ++attempts;
    }

    // Plays until 23 pictures are in the baskets; returns the pictures in the order they were first
    // seen in the panel.
    std::vector<std::string> playAllButOne() {
        std::vector<std::string> seen;
        auto look = [&] {
            for (int s = 0; s < 5; ++s) {
                std::string p = pictureInSlot(s);
                if (!p.empty() && std::find(seen.begin(), seen.end(), p) == seen.end()) seen.push_back(p);
            }
        };
        look();
        int guard = 0;
        while (placed() < 23 && ++guard < 200) {
            for (int s = 0; s < 5 && placed() < 23; ++s) {
                std::string picture = pictureInSlot(s);
                if (picture.empty()) continue;
                for (int b = 0; b < 3; ++b) {
                    int before = placed();
                    dragToBasket(s, b);
                    g.advance(0.6);
                    look();
                    bool taken = placed() == before + 1;
                    EXPECT_EQ(taken, pictureInSlot(s) != picture) << "a taken picture does not come back";
                    if (taken) break;
                    ++refused;
                }
            }
        }
        return seen;
    }
};

TEST(Level1Bot, PlaysToTheEndByLookingAndTheReplayShufflesAnew) {
    GameDriver g;
    twig::setWallClock([] { return int64_t(2'000'000'000) * 1000; });
    Director::getInstance().replaceScene(Level_One::createScene());
    g.step();
    Bot bot{g};
    bot.closeHint();
    ASSERT_EQ(bot.placed(), 0);
    std::vector<std::string> firstFive;
    for (int s = 0; s < 5; ++s) firstFive.push_back(bot.pictureInSlot(s));

    std::vector<std::string> seen = bot.playAllButOne();
    ASSERT_EQ(bot.placed(), 23);
    EXPECT_EQ(seen.size(), 24u) << "every picture came through the panel";
    EXPECT_EQ(g.storeInt("Is_Level_Open_2"), 0);

    // The last picture: try the baskets, watching frame by frame after each release.
    int slot = -1;
    for (int s = 0; s < 5; ++s)
        if (!bot.pictureInSlot(s).empty()) slot = s;
    ASSERT_GE(slot, 0);
    int popupFrame = -1;
    for (int b = 0; b < 3 && popupFrame < 0; ++b) {
        g.clearSounds();
        bot.dragToBasket(slot, b);
        bool unlockedAtOnce = g.storeInt("Is_Level_Open_2") == 1;
        for (int f = 2; f <= 70 && popupFrame < 0; ++f) {
            g.step();
            if (bot.popupShown()) popupFrame = f;
        }
        if (popupFrame < 0) {
            EXPECT_FALSE(unlockedAtOnce) << "a refused drop unlocks nothing";
            continue;
        }
        EXPECT_TRUE(unlockedAtOnce) << "level 2 opens with the 24th good drop";
        EXPECT_EQ(popupFrame, 60) << "the popup comes one second after the release";
        EXPECT_EQ(g.playCount("cheer.mp3"), 1);
    }
    ASSERT_GT(popupFrame, 0);
    EXPECT_EQ(bot.placed(), 24);
    std::printf("[ bot      ] %d drags, %d refused\n", bot.attempts, bot.refused);
    // At most two wrong baskets per picture.
    EXPECT_LE(bot.refused, 48);

    // Replay, a few seconds later by the wall clock.
    twig::setWallClock([] { return int64_t(2'000'000'013) * 1000; });
    Scene* old = g.scene();
    Sprite* replay = g.spriteWithFile("Level_Complated_Btn_3.png");
    ASSERT_NE(replay, nullptr);
    g.tapWorld(GameDriver::worldCenter(replay));
    g.advance(0.5 + 0.25 + 0.05);
    ASSERT_NE(g.scene(), old);
    ASSERT_NE(g.findLayer<Level_One>(), nullptr);
    EXPECT_NE(g.spriteWithFile("Common_Hint_Popup.png"), nullptr) << "the replay opens with its hint";
    std::vector<std::string> againFive;
    for (int s = 0; s < 5; ++s) againFive.push_back(bot.pictureInSlot(s));
    EXPECT_NE(againFive, firstFive) << "a new order";
    Bot again{g};
    EXPECT_EQ(again.placed(), 0);
    twig::setWallClock(nullptr);
}

}  // namespace
