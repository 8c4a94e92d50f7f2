// A bot that plays any level as a child would: it looks at the screen for the picture waiting in
// a slot (or on show), drags it to one of the places where pictures belong and lets go, and when
// the picture comes back it tries another place. It knows where the places are (the pieces of the
// level's content file, as a child sees the baskets and boards) but never the item order or the
// categories. It reads nothing of the level's state to decide.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/director.h"
#include "engine/scene/sprite.h"
#include "levels/level_base.h"
#include "levels/level_content.h"
#include "levels/level_parts.h"
#include "tests/support/game_driver.h"

namespace pw_bot {

using pw_test::GameDriver;
using twig::Rect;
using twig::Sprite;
using twig::Vec2;

// Highest number a picture file of a level carries (level 7's thirteen objects, 40 in level 12).
constexpr int kMostPictures = 40;

inline bool shownFile(GameDriver& g, const std::string& file) {
    for (Sprite* s : g.spritesWithFile(file))
        if (GameDriver::isShown(s)) return true;
    return false;
}

inline bool popupShown(GameDriver& g) { return shownFile(g, "Level_Complated_Popup.png"); }
inline bool hintShown(GameDriver& g) { return shownFile(g, "Common_Hint_Popup.png"); }

// Taps the hint's close button once the start-up gate is over.
inline void closeHint(GameDriver& g) {
    g.advance(1.0);
    Sprite* close = g.spriteWithFile("Setting_Close.png");
    ASSERT_NE(close, nullptr);
    g.tapWorld(GameDriver::worldCenter(close));
    g.advance(0.4);
    ASSERT_FALSE(hintShown(g)) << "the hint went away";
}

// Writes a screenshot to build/screens/NAME.png.
inline void screenshot(GameDriver& g, const std::string& name) {
    std::string dir = std::string(PW_TEST_BINARY_DIR) + "/screens";
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(g.screenshot(dir + "/" + name + ".png"));
}

struct ChildBot {
    GameDriver& g;
    std::shared_ptr<const LevelContent> content;
    int drops = 0, refused = 0;

    ChildBot(GameDriver& driver, int level) : g(driver), content(LevelContent::load(level)) {}

    const LevelContent& c() const { return *content; }
    Vec2 world(Vec2 design) const { return g.designToWorld(design.x, design.y); }
    Level_Base* level() const { return g.findLayer<Level_Base>(); }

    // Where pictures wait: the slots, or the one spot of a level without a panel.
    std::vector<Vec2> waitingSpots() const {
        if (!c().slots.empty()) return c().slots;
        if (std::optional<Vec2> show = c().rulePoint("show_pos")) return {*show};
        return {};
    }

    // The picture a child sees waiting at a spot, resting at full size: its file, or "".
    std::string waitingAt(Vec2 spot) const {
        for (int n = 1; n <= kMostPictures; ++n) {
            std::string file = level_parts::formatted(c().panelItemFormat.c_str(), n);
            for (Sprite* s : g.spritesWithFile(file)) {
                if (!GameDriver::isShown(s) || s->getNumberOfRunningActions() > 0 || s->getScale() < 0.3f) continue;
                if (s->getPosition().distance(spot) < 0.5f) return file;
            }
        }
        return "";
    }

    // The first spot with a picture waiting, or -1.
    int firstWaiting() const {
        std::vector<Vec2> spots = waitingSpots();
        for (size_t s = 0; s < spots.size(); ++s)
            if (!waitingAt(spots[s]).empty()) return int(s);
        return -1;
    }

    // The places to aim at, in screen order of the bins; each a list of points to try in turn.
    // A place where the picture flies in has one point, its middle; a place where the picture
    // stays where it is let go has a spread of points over it, clear of the panel.
    std::vector<std::vector<Vec2>> places() const {
        std::vector<std::string> names;
        for (const LevelBin& b : c().bins) names.push_back(b.area);
        if (names.empty())  // level 7 makes its drop areas on its boards
            for (const LevelPiece& p : c().pieces)
                if (p.name.rfind("board_", 0) == 0) names.push_back(p.name);
        std::vector<std::vector<Vec2>> out;
        for (const std::string& name : names) {
            Sprite* s = level()->piece(name);
            Vec2 mid = s->getPosition();
            if (c().drop == DropStyle::FlyToTarget) {
                out.push_back({mid});
                continue;
            }
            out.push_back(spreadOver(s->getBoundingBox()));
        }
        return out;
    }

    std::vector<Vec2> spreadOver(Rect box) const {
        const float half = 50;
        Rect panel;
        if (level()->Panel) panel = level()->Panel->getBoundingBox();
        std::vector<Vec2> pts;
        for (int iy = 1; iy <= 5; ++iy)
            for (int ix = 1; ix <= 5; ++ix) {
                Vec2 p(box.getMinX() + box.size.width * float(ix) / 6, box.getMinY() + box.size.height * float(iy) / 6);
                p.x = std::clamp(p.x, half, 1136 - half);
                p.y = std::clamp(p.y, half, 640 - half - 40);
                Rect pic(p.x - half, p.y - half, 2 * half, 2 * half);
                if (level()->Panel && pic.intersectsRect(panel)) continue;
                pts.push_back(p);
            }
        // the middle ones first
        Vec2 mid(box.getMidX(), box.getMidY());
        std::stable_sort(pts.begin(), pts.end(), [&](Vec2 a, Vec2 b) { return a.distance(mid) < b.distance(mid); });
        return pts;
    }

    // Drags the picture waiting at spot `s` so that it is let go centred on `at` (design points);
    // true when it did not come back.
    bool tryDrop(int s, Vec2 at) {
        Vec2 from = waitingSpots()[size_t(s)];
        std::string before = waitingAt(from);
        // A picture that does not come up under the finger (a scene still starting up) is
        // touched again a moment later, as a child would.
        for (int again = 0; again < 30; ++again) {
            g.touchDownWorld(world(from));
            g.step();
            if (waitingAt(from) != before) break;
            g.touchUpWorld(world(from));
            g.advance(0.1);
        }
        Vec2 a = world(from), b = world(Vec2(at.x, at.y - Level_Base::kDragOffset));
        for (int i = 1; i <= 6; ++i) {
            g.touchMoveWorld(a + (b - a) * (float(i) / 6));
            g.step();
        }
        g.touchUpWorld(b);
        g.step();
        ++drops;
        g.advance(0.6);
        bool taken = waitingAt(from) != before || popupShown(g);
        if (!taken) ++refused;
        return taken;
    }

    // Takes the first waiting picture to each place in turn, point by point, until one keeps it.
    // Returns whether one did.
    bool placeOne() {
        int s = firstWaiting();
        if (s < 0) return false;
        std::vector<std::vector<Vec2>> where = places();
        size_t longest = 0;
        for (auto& w : where) longest = std::max(longest, w.size());
        for (size_t k = 0; k < longest; ++k)
            for (auto& w : where)
                if (k < w.size() && tryDrop(s, w[k])) return true;
        return false;
    }

    // Plays until the level-complete popup shows (or until `stopAfter` good drops); waits through
    // scene changes (level 7's stages). Returns the good drops made.
    int play(int stopAfter = 1 << 30, const std::function<void(int)>& afterDrop = nullptr) {
        int good = 0;
        for (int guard = 0; guard < 400 && !popupShown(g) && good < stopAfter; ++guard) {
            if (firstWaiting() < 0) {
                g.advance(0.1);
                continue;
            }
            if (!placeOne()) {
                ADD_FAILURE() << "no place keeps the picture";
                return good;
            }
            ++good;
            if (afterDrop) afterDrop(good);
        }
        return good;
    }
};

}  // namespace pw_bot
