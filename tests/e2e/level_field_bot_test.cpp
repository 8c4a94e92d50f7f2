// A bot plays each strip and board level (3 to 6, 8 to 10) to its end on three screen shapes, as a
// child would: it knows where the strips and boards are (the pieces' pictures on the screen) but
// not the item order or the categories. It takes the picture in a slot, lets it go on an open part
// of a strip or board, away from the pictures already there, and tries the other one when the
// first refuses it. On the way it checks the panel refill, the unlock at the last drop and the
// popup one second later, and writes screenshots (start, half full, complete) to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "engine/render/texture.h"
#include "engine/scene/director.h"
#include "engine/scene/sprite.h"
#include "levels/level_content.h"
#include "levels/level_parts.h"
#include "levels/levels.h"
#include "tests/support/game_driver.h"

using namespace twig;
using pw_test::GameDriver;

namespace {

struct Screen {
    int w, h;
};

struct BotCase {
    int level;
    Screen screen;
};

void PrintTo(const BotCase& c, std::ostream* os) { *os << "level " << c.level << " at " << c.screen.w << "x" << c.screen.h; }

float overlapArea(const Rect& a, const Rect& b) {
    float w = std::min(a.getMaxX(), b.getMaxX()) - std::max(a.getMinX(), b.getMinX());
    float h = std::min(a.getMaxY(), b.getMaxY()) - std::max(a.getMinY(), b.getMinY());
    return w > 0 && h > 0 ? w * h : 0;
}

struct Bot {
    GameDriver& g;
    const LevelContent& content;
    int drops = 0, refused = 0;

    // Everything in game-layer points, which are design points on every screen.
    Vec2 world(Vec2 p) const { return g.designToWorld(p.x, p.y); }
    Sprite* pieceOnScreen(const std::string& name) const { return g.spriteWithFile(content.piece(name)->file); }

    // Every picture of one kind (panel or drag) that shows on the screen.
    std::vector<Sprite*> shown(const std::string& format) const {
        std::vector<Sprite*> out;
        for (int n = 1; n <= content.itemCount(); ++n)
            for (Sprite* s : g.spritesWithFile(level_parts::formatted(format.c_str(), n)))
                if (GameDriver::isShown(s)) out.push_back(s);
        return out;
    }
    // The panel picture showing in a slot, or nullptr.
    Sprite* inSlot(int slot) const {
        for (Sprite* s : shown(content.panelItemFormat))
            if (s->getPosition().distance(content.slots[size_t(slot)]) < 0.5f) return s;
        return nullptr;
    }
    int panelShown() const {
        int n = 0;
        for (int s = 0; s < int(content.slots.size()); ++s) n += inSlot(s) != nullptr;
        return n;
    }
    // Pictures resting on the field (a refused one flying home is not).
    std::vector<Sprite*> placed() const {
        std::vector<Sprite*> out;
        for (Sprite* s : shown(content.dragFormat))
            if (s->getNumberOfRunningActions() == 0) out.push_back(s);
        return out;
    }

    // Open places of a bin: inside the design frame, left of and above the panel, on the painted
    // part of the bin's picture, where a picture of the usual size overlaps the boxes of the other
    // pieces least.
    std::vector<Vec2> openSpots(const std::string& bin) const {
        const float half = 46;
        Rect box = pieceOnScreen(bin)->getBoundingBox();
        Sprite* panelSprite = g.spriteWithFile(content.panelFile);
        Rect panel = panelSprite->getBoundingBox();
        // the settings button, in the game layer's points
        Sprite* settings = g.spriteWithFile("Setting_2.png");
        Rect b = settings->getBoundingBox();
        Node* field = panelSprite->getParent();
        Vec2 lo = field->convertToNodeSpace(settings->getParent()->convertToWorldSpace(b.origin));
        Vec2 hi = field->convertToNodeSpace(settings->getParent()->convertToWorldSpace(Vec2(b.getMaxX(), b.getMaxY())));
        Rect button(lo.x, lo.y, hi.x - lo.x, hi.y - lo.y);
        std::vector<std::pair<float, Vec2>> scored;
        for (float y = half; y <= 640 - half; y += 8)
            for (float x = half; x <= 1136 - half; x += 8) {
                Vec2 p(x, y);
                Rect pic(x - half, y - half, 2 * half, 2 * half);
                if (!box.containsPoint(p) || pic.intersectsRect(panel) || pic.intersectsRect(button)) continue;
                if (!paintedAround(bin, p, half - 10)) continue;
                float cover = 0;
                for (const LevelPiece& other : content.pieces)
                    if (other.name != bin) cover += overlapArea(pic, pieceOnScreen(other.name)->getBoundingBox());
                scored.push_back({cover, p});
            }
        float best = std::numeric_limits<float>::infinity();
        for (auto& s : scored) best = std::min(best, s.first);
        std::vector<Vec2> out;
        for (auto& s : scored)
            if (s.first <= best) out.push_back(s.second);
        return out;
    }

    // Whether the bin's picture is painted at p and at the corners of a square around it.
    bool paintedAround(const std::string& bin, Vec2 p, float r) const {
        Sprite* s = pieceOnScreen(bin);
        int w = 0, h = 0;
        const std::string& rgba = GameDriver::picturePixels(s, w, h);
        Rect box = s->getBoundingBox();
        for (Vec2 d : {Vec2(0, 0), Vec2(-r, -r), Vec2(r, -r), Vec2(-r, r), Vec2(r, r)}) {
            int col = int(p.x + d.x - box.getMinX()), row = int(box.getMaxY() - (p.y + d.y));
            if (col < 0 || row < 0 || col >= w || row >= h) return false;
            if ((unsigned char)rgba[size_t(row * w + col) * 4 + 3] < 250) return false;
        }
        return true;
    }

    // The open spot farthest from the pictures already placed.
    Vec2 freeSpot(const std::vector<Vec2>& spots) const {
        std::vector<Sprite*> there = placed();
        Vec2 best = spots.front();
        float bestGap = -1;
        for (Vec2 s : spots) {
            float gap = std::numeric_limits<float>::infinity();
            for (Sprite* p : there) gap = std::min(gap, s.distance(p->getPosition()));
            if (gap > bestGap) bestGap = gap, best = s;
        }
        return best;
    }

    // Lets the picture in `slot` go centred on `spot`; true when it stayed.
    bool tryDrop(int slot, Vec2 spot) {
        size_t before = placed().size();
        g.dragWorld(world(content.slots[size_t(slot)]), world(Vec2(spot.x, spot.y - 60)), 6);
        ++drops;
        bool taken = placed().size() == before + 1;
        if (!taken) g.advance(0.4);
        return taken;
    }
};

class FieldBot : public ::testing::TestWithParam<BotCase> {};

TEST_P(FieldBot, PlaysTheLevelToItsEndByLooking) {
    const BotCase& c = GetParam();
    GameDriver g(c.screen.w, c.screen.h);
    auto content = LevelContent::load(c.level);
    ASSERT_NE(content, nullptr);
    Director::getInstance().replaceScene(createLevelScene(c.level));
    g.step();
    Bot bot{g, *content};
    g.advance(1.0);
    Sprite* close = g.spriteWithFile("Setting_Close.png");
    ASSERT_NE(close, nullptr);
    g.tapWorld(GameDriver::worldCenter(close));
    g.advance(0.4);

    std::string shots = std::string(PW_TEST_BINARY_DIR) + "/screens";
    std::filesystem::create_directories(shots);
    auto shot = [&](const char* stage) {
        char name[200];
        std::snprintf(name, sizeof name, "%s/level_%d_%dx%d_%s.png", shots.c_str(), c.level, c.screen.w,
                      c.screen.h, stage);
        EXPECT_TRUE(g.screenshot(name));
    };
    shot("start");

    std::vector<std::vector<Vec2>> spots;
    for (const LevelBin& bin : content->bins) spots.push_back(bot.openSpots(bin.area));
    for (auto& s : spots) ASSERT_FALSE(s.empty()) << "every bin has an open place";

    const int total = content->itemCount();
    const std::string key = content->unlockKey;
    int guard = 0;
    while (int(bot.placed().size()) < total && ++guard < 4 * total) {
        int slot = -1;
        for (int s = 0; s < int(content->slots.size()) && slot < 0; ++s)
            if (bot.inSlot(s)) slot = s;
        ASSERT_GE(slot, 0) << "a picture is waiting while the field is not full";
        bool last = int(bot.placed().size()) == total - 1;
        bool taken = false;
        for (size_t b = 0; b < spots.size() && !taken; ++b) {
            taken = bot.tryDrop(slot, bot.freeSpot(spots[b]));
            if (!taken) {
                ++bot.refused;
                EXPECT_EQ(g.storeInt(key), 0) << "a refused drop unlocks nothing";
            }
        }
        ASSERT_TRUE(taken) << "one of the two places takes every picture";
        int placed = int(bot.placed().size());
        EXPECT_EQ(bot.panelShown(), std::min(int(content->slots.size()), total - placed))
            << "the panel refills at once until no picture waits";
        if (placed == total / 2) shot("half");
        if (!last) {
            EXPECT_EQ(g.storeInt(key), 0);
            continue;
        }
        EXPECT_EQ(g.storeInt(key), 1) << "the next level opens with the last drop";
        int popup = -1;
        for (int f = 2; f <= 70 && popup < 0; ++f) {
            if (f == 50)
                shot("complete");  // takes this frame's step
            else
                g.step();
            Sprite* p = g.spriteWithFile("Level_Complated_Popup.png");
            if (p && GameDriver::isShown(p)) popup = f;
        }
        EXPECT_EQ(popup, 60) << "the popup comes one second after the last release";
    }
    EXPECT_EQ(int(bot.placed().size()), total);
    std::printf("[ bot      ] level %d at %dx%d: %d drops, %d refused\n", c.level, c.screen.w, c.screen.h, bot.drops,
                bot.refused);
    EXPECT_LE(bot.refused, total) << "at most the wrong place once per picture";
}

std::vector<BotCase> everyLevelOnEveryScreen() {
    std::vector<BotCase> out;
    for (int level : {3, 4, 5, 6, 8, 9, 10})
        for (Screen s : {Screen{1136, 640}, Screen{2340, 1080}, Screen{2048, 1536}}) out.push_back({level, s});
    return out;
}

INSTANTIATE_TEST_SUITE_P(Levels, FieldBot, ::testing::ValuesIn(everyLevelOnEveryScreen()),
                         [](const ::testing::TestParamInfo<BotCase>& info) {
                             return "level" + std::to_string(info.param.level) + "_" +
                                    std::to_string(info.param.screen.w) + "x" + std::to_string(info.param.screen.h);
                         });

}  // namespace
