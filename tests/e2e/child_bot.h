// A bot that plays any level as a child would: it looks at the screen for the picture waiting in
// a slot (or on show), drags it to one of the places where pictures belong and lets go, and when
// the picture comes back it tries another place. It knows where the places are (the pieces of the
// level's content file, as a child sees the baskets, strips and boards) but never the item order
// or the categories. It reads nothing of the level's state to decide.
//
// It aims once at each place: at the middle of a place the picture flies into, and at an open,
// painted part of a place where the picture stays where it is let go, away from the pictures
// already there. So a picture its own place refuses fails the test, and a picture is refused at
// most once by every other place.
//
// Like a grown-up watching, it knows where each picture belongs (its category in the content
// file; in the size level, the board whose picture looks the same size), and a place that keeps
// a picture that is not its own fails the test too.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "engine/scene/engine.h"
#include "engine/scene/sprite.h"
#include "levels/level_base.h"
#include "levels/level_content.h"
#include "levels/level_parts.h"
#include "levels/levels.h"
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

// Taps the middle of the sprite showing a picture file, as a child taps the button it sees.
inline void tapPicture(GameDriver& g, const std::string& file) {
    Sprite* s = g.spriteWithFile(file);
    ASSERT_NE(s, nullptr) << file;
    g.tapWorld(GameDriver::worldCenter(s));
}

// Taps the hint's close button once the start-up gate is over; the hint is gone from the scene.
inline void closeHint(GameDriver& g) {
    g.advance(1.0);
    ASSERT_NO_FATAL_FAILURE(tapPicture(g, "Setting_Close.png"));
    g.advance(0.4);
    ASSERT_EQ(g.spriteWithFile("Common_Hint_Popup.png"), nullptr) << "the hint went away";
}

// Asks for a screenshot of the next frame that runs, to build/screens/NAME.png; the flag tells
// whether it was written once that frame has run.
inline std::shared_ptr<bool> captureNextFrame(const std::string& name) {
    std::string dir = std::string(PW_TEST_BINARY_DIR) + "/screens";
    std::filesystem::create_directories(dir);
    auto written = std::make_shared<bool>(false);
    twig::Engine::getInstance().captureScreen(dir + "/" + name + ".png",
                                              [written](bool ok, const std::string&) { *written = ok; });
    return written;
}

// Writes a screenshot of the next frame to build/screens/NAME.png.
inline void screenshot(GameDriver& g, const std::string& name) {
    std::shared_ptr<bool> written = captureNextFrame(name);
    g.step();
    EXPECT_TRUE(*written) << name;
}

// A level on a screen of one shape, as the bot tests play them.
struct Screen {
    int w, h;
};
// The design frame, a long phone and a 4:3 tablet.
inline const std::vector<Screen> kScreens = {{1136, 640}, {2340, 1080}, {2048, 1536}};

struct LevelOnScreen {
    int level;
    Screen screen;
};

inline void PrintTo(const LevelOnScreen& c, std::ostream* os) {
    *os << "level " << c.level << " at " << c.screen.w << "x" << c.screen.h;
}

inline std::string shotName(const LevelOnScreen& c, const char* stage) {
    return "level_" + std::to_string(c.level) + "_" + std::to_string(c.screen.w) + "x" +
           std::to_string(c.screen.h) + "_" + stage;
}

inline std::vector<LevelOnScreen> onEveryScreen(std::initializer_list<int> levels) {
    std::vector<LevelOnScreen> out;
    for (int level : levels)
        for (Screen s : kScreens) out.push_back({level, s});
    return out;
}

inline std::string caseName(const ::testing::TestParamInfo<LevelOnScreen>& info) {
    return "level" + std::to_string(info.param.level) + "_" + std::to_string(info.param.screen.w) + "x" +
           std::to_string(info.param.screen.h);
}

inline float overlapArea(const Rect& a, const Rect& b) {
    float w = std::min(a.getMaxX(), b.getMaxX()) - std::max(a.getMinX(), b.getMinX());
    float h = std::min(a.getMaxY(), b.getMaxY()) - std::max(a.getMinY(), b.getMinY());
    return w > 0 && h > 0 ? w * h : 0;
}

struct ChildBot {
    GameDriver& g;
    std::shared_ptr<const LevelContent> content;
    int drops = 0, refused = 0, wrongPlaces = 0;
    std::vector<std::string> kept;  // the pictures the places kept, in order
    // What a test watches: on the release frame of every drop, and once the bot has seen whether
    // the place kept the picture.
    std::function<void()> atRelease;
    std::function<void(bool kept)> afterTry;

    ChildBot(GameDriver& driver, int level) : g(driver), content(LevelContent::load(level)) {
        if (!content) return;
        for (const std::string* format : {&c().panelItemFormat, &c().dragFormat, &c().targetFormat})
            for (int n = 1; n <= kMostPictures && !format->empty(); ++n) {
                std::string file = level_parts::formatted(format->c_str(), n);
                pictureFiles_.insert(file);
                if (format == &c().panelItemFormat) panelFiles_.insert(file);
            }
        if (std::string board = c().ruleString("board_item"); !board.empty())
            for (int n = 1; n <= kMostPictures; ++n)
                boardFiles_.insert(level_parts::formatted(board.c_str(), n));
    }

    const LevelContent& c() const { return *content; }
    Vec2 world(Vec2 design) const { return g.designToWorld(design.x, design.y); }
    Level_Base* level() const { return g.findLayer<Level_Base>(); }

    // Looking --------------------------------------------------------------------------------

    // Where pictures wait: the slots, or the one spot of a level without a panel.
    std::vector<Vec2> waitingSpots() const {
        if (!c().slots.empty()) return c().slots;
        if (std::optional<Vec2> show = c().rulePoint("show_pos")) return {*show};
        return {};
    }

    // Every shown sprite of one of these pictures, by one walk over the scene: the bot looks often.
    std::vector<Sprite*> shownOf(const std::set<std::string>& files) const {
        std::vector<Sprite*> out;
        std::vector<twig::Node*> stack{g.scene()};
        while (!stack.empty()) {
            twig::Node* n = stack.back();
            stack.pop_back();
            if (!n || !n->isVisible()) continue;
            if (auto* s = dynamic_cast<Sprite*>(n))
                if (files.count(s->getFileName()) && GameDriver::isShown(s)) out.push_back(s);
            for (twig::Node* child : n->getChildren()) stack.push_back(child);
        }
        return out;
    }

    // The level's own pictures (waiting, in hand, flying or placed).
    std::vector<Sprite*> pictures() const { return shownOf(pictureFiles_); }

    static bool resting(const Sprite* s) {
        return s->getNumberOfRunningActions() == 0 && s->getScale() >= 0.3f;
    }
    bool atSpot(const Sprite* s) const {
        for (Vec2 spot : waitingSpots())
            if (s->getPosition().distance(spot) < 0.5f) return true;
        return false;
    }

    // The picture a child sees waiting at a spot, resting at full size: its file, or "".
    std::string waitingAt(Vec2 spot) const { return waitingAt(spot, pictures()); }
    std::string waitingAt(Vec2 spot, const std::vector<Sprite*>& shown) const {
        for (Sprite* s : shown)
            if (isPanelPicture(s) && resting(s) && s->getPosition().distance(spot) < 0.5f)
                return s->getFileName();
        return "";
    }

    // One of the pictures that wait in the spots.
    bool isPanelPicture(const Sprite* s) const { return panelFiles_.count(s->getFileName()) > 0; }

    // The first spot with a picture waiting, or -1.
    int firstWaiting() const {
        std::vector<Vec2> spots = waitingSpots();
        for (size_t s = 0; s < spots.size(); ++s)
            if (!waitingAt(spots[s]).empty()) return int(s);
        return -1;
    }

    // Spots with a picture showing in them, still or moving.
    int shownInSpots() const {
        std::vector<Sprite*> shown = pictures();
        int n = 0;
        for (Vec2 spot : waitingSpots())
            n += std::any_of(shown.begin(), shown.end(), [&](Sprite* s) {
                return isPanelPicture(s) && s->getPosition().distance(spot) < 0.5f;
            });
        return n;
    }

    // Pictures resting on the screen away from the spots: placed (a picture in hand or flying is
    // not; nor one put away off the screen).
    std::vector<Sprite*> placed() const {
        std::vector<Sprite*> out;
        for (Sprite* s : pictures())
            if (resting(s) && !atSpot(s)) out.push_back(s);
        return out;
    }

    // Aiming ---------------------------------------------------------------------------------

    // Where pictures belong, in screen order of the bins.
    std::vector<std::string> placeNames() const {
        std::vector<std::string> names;
        for (const LevelBin& b : c().bins) names.push_back(b.area);
        if (names.empty())  // level 7 makes its drop areas on its boards
            for (const LevelPiece& p : c().pieces)
                if (p.name.rfind("board_", 0) == 0) names.push_back(p.name);
        return names;
    }

    // One point to let go at for each place, in the order of placeNames().
    std::vector<Vec2> aims() const {
        std::vector<Vec2> out;
        for (const std::string& name : placeNames())
            out.push_back(c().drop == DropStyle::FlyToTarget ? level()->piece(name)->getPosition()
                                                             : farthestFromPlaced(openSpots(name)));
        return out;
    }

    // Open places of a bin, in game-layer points (design points on every screen): inside the
    // design frame, clear of the panel and the settings button, on the painted part of the bin's
    // picture, where a picture of the usual size overlaps the boxes of the other pieces least.
    const std::vector<Vec2>& openSpots(const std::string& bin) const {
        auto known = openSpots_.find(bin);
        if (known != openSpots_.end()) return known->second;
        const float half = 46;
        Sprite* piece = level()->piece(bin);
        Rect box = piece->getBoundingBox();
        std::optional<Rect> panel;
        if (level()->Panel) panel = level()->Panel->getBoundingBox();
        Rect button = boxInField(level()->Setting_Btn, piece->getParent());
        std::vector<Rect> others;
        for (const LevelPiece& other : c().pieces)
            if (other.name != bin) others.push_back(level()->piece(other.name)->getBoundingBox());
        std::vector<std::pair<float, Vec2>> scored;
        for (float y = half; y <= 640 - half; y += 8)
            for (float x = half; x <= 1136 - half; x += 8) {
                Vec2 p(x, y);
                Rect pic(x - half, y - half, 2 * half, 2 * half);
                if (!box.containsPoint(p) || (panel && pic.intersectsRect(*panel)) ||
                    pic.intersectsRect(button))
                    continue;
                if (!paintedAround(piece, p, half - 10)) continue;
                float cover = 0;
                for (const Rect& other : others) cover += overlapArea(pic, other);
                scored.push_back({cover, p});
            }
        float best = std::numeric_limits<float>::infinity();
        for (auto& s : scored) best = std::min(best, s.first);
        std::vector<Vec2>& out = openSpots_[bin];
        for (auto& s : scored)
            if (s.first <= best) out.push_back(s.second);
        EXPECT_FALSE(out.empty()) << bin << " has an open place";
        return out;
    }

    // A node's box in the space of `field`.
    static Rect boxInField(const twig::Node* n, const twig::Node* field) {
        Rect b = n->getBoundingBox();
        Vec2 lo = field->worldToLocal(n->getParent()->localToWorld(b.origin));
        Vec2 hi = field->worldToLocal(n->getParent()->localToWorld(Vec2(b.getMaxX(), b.getMaxY())));
        return Rect(lo.x, lo.y, hi.x - lo.x, hi.y - lo.y);
    }

    // Whether a piece's picture is painted at p and at the corners of a square around it.
    static bool paintedAround(const Sprite* piece, Vec2 p, float r) {
        int w = 0, h = 0;
        const std::string& rgba = GameDriver::picturePixels(piece, w, h);
        Rect box = piece->getBoundingBox();
        for (Vec2 d : {Vec2(0, 0), Vec2(-r, -r), Vec2(r, -r), Vec2(-r, r), Vec2(r, r)}) {
            int col = int(p.x + d.x - box.getMinX()), row = int(box.getMaxY() - (p.y + d.y));
            if (col < 0 || row < 0 || col >= w || row >= h) return false;
            if ((unsigned char)rgba[size_t(row * w + col) * 4 + 3] < 250) return false;
        }
        return true;
    }

    // The spot farthest from the pictures already placed.
    Vec2 farthestFromPlaced(const std::vector<Vec2>& spots) const {
        if (spots.empty()) return {};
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

    // Judging what the level kept ------------------------------------------------------------

    // The item number a panel picture file shows, or 0.
    int itemOf(const std::string& file) const {
        const std::string& f = c().panelItemFormat;
        size_t at = f.find("%d");
        if (at == std::string::npos || file.size() <= f.size() - 2) return 0;
        std::string head = f.substr(0, at), tail = f.substr(at + 2);
        if (file.compare(0, head.size(), head) != 0 ||
            file.compare(file.size() - tail.size(), tail.size(), tail) != 0)
            return 0;
        return std::atoi(file.substr(head.size(), file.size() - head.size() - tail.size()).c_str());
    }

    static float worldHeight(const Sprite* s) {
        Rect b = s->getBoundingBox();
        return s->getParent()->localToWorld(Vec2(0, b.getMaxY())).y -
               s->getParent()->localToWorld(Vec2(0, b.getMinY())).y;
    }

    // The place (index into placeNames()) where the picture waiting at spot `s` belongs, or -1.
    int rightPlace(int s) const {
        Vec2 spot = waitingSpots()[size_t(s)];
        const Sprite* waiting = nullptr;
        std::vector<Sprite*> shown = pictures();
        for (Sprite* p : shown)
            if (isPanelPicture(p) && resting(p) && p->getPosition().distance(spot) < 0.5f) waiting = p;
        if (!waiting) return -1;
        std::vector<std::string> names = placeNames();
        if (c().bins.empty()) {
            // The size level: the board whose picture looks the same size as the one waiting.
            int best = -1;
            float gap = std::numeric_limits<float>::infinity();
            for (size_t k = 0; k < names.size(); ++k)
                for (Sprite* b : boardPictures())
                    if (b->getPosition().distance(level()->piece(names[k])->getPosition()) < 0.5f &&
                        std::abs(worldHeight(b) - worldHeight(waiting)) < gap)
                        gap = std::abs(worldHeight(b) - worldHeight(waiting)), best = int(k);
            return best;
        }
        int tag = c().categoryTag(itemOf(waiting->getFileName()));
        for (size_t k = 0; k < c().bins.size(); ++k)
            if (const LevelPiece* p = c().piece(c().bins[k].tagOf); p && p->tag == tag) return int(k);
        return -1;
    }

    // The object pictures shown on the boards of the size level.
    std::vector<Sprite*> boardPictures() const { return shownOf(boardFiles_); }

    // A place kept a picture: it must be the picture's own.
    void checkPlace(const std::string& picture, int place, int right) {
        if (place < 0 || right < 0 || place == right) return;
        ++wrongPlaces;
        std::vector<std::string> names = placeNames();
        ADD_FAILURE() << "the level kept " << picture << " in the wrong place: " << names[size_t(place)]
                      << " instead of " << names[size_t(right)];
    }

    // Playing --------------------------------------------------------------------------------

    // Drags the picture waiting at spot `s` so that it is let go centred on `at` (design points);
    // returns on the release frame.
    void release(int s, Vec2 at) {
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
        if (atRelease) atRelease();
    }

    // Lets the picture at spot `s` go on `at`, then looks until the pictures are still: true when
    // it did not come back. A refused drop unlocks nothing.
    // `place` is the index of the aim in aims(), for the check of what the level keeps.
    bool tryDrop(int s, Vec2 at, int place = -1) {
        Vec2 from = waitingSpots()[size_t(s)];
        std::string before = waitingAt(from);
        int right = rightPlace(s);
        int unlockedBefore = g.storeInt(c().unlockKey);
        release(s, at);
        // Looks every few frames until it is still: nothing of the level's pictures moves and a
        // picture waits at the spot again (the one that came back, or the next one); or, with
        // none to come, for 0.6 s.
        for (int frames = 0; frames < 36; frames += 3) {
            g.step(3);
            std::vector<Sprite*> shown = pictures();
            if (std::none_of(shown.begin(), shown.end(),
                             [](Sprite* p) { return p->getNumberOfRunningActions() > 0; }) &&
                !waitingAt(from, shown).empty())
                break;
        }
        bool taken = waitingAt(from) != before || popupShown(g);
        if (taken) {
            kept.push_back(before);
            checkPlace(before, place, right);
        } else {
            ++refused;
            EXPECT_EQ(g.storeInt(c().unlockKey), unlockedBefore) << "a refused drop unlocks nothing";
        }
        if (afterTry) afterTry(taken);
        return taken;
    }

    // Takes the first waiting picture to each place in turn until one keeps it; false when none did.
    bool placeOne() {
        int s = firstWaiting();
        if (s < 0) return false;
        std::vector<Vec2> targets = aims();
        for (size_t k = 0; k < targets.size(); ++k)
            if (tryDrop(s, targets[k], int(k))) return true;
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

    // The last picture, taken to each place in turn and watched frame by frame from each release
    // (the release frame is frame 1): a refused drop unlocks nothing, the kept one unlocks the
    // next level on its release frame. Returns the frame the popup shows on, or -1.
    // `beforeFrame(f)` runs before frame f.
    int playLast(const std::function<void(int)>& beforeFrame = nullptr) {
        if (!g.advanceUntil([&] { return firstWaiting() >= 0; }, 2.0)) {
            ADD_FAILURE() << "no picture waits";
            return -1;
        }
        int s = firstWaiting();
        std::string last = waitingAt(waitingSpots()[size_t(s)]);
        const std::string& key = c().unlockKey;
        int right = rightPlace(s);
        std::vector<Vec2> targets = aims();
        for (size_t k = 0; k < targets.size(); ++k) {
            release(s, targets[k]);
            bool unlocked = g.storeInt(key) == 1;
            for (int f = 2; f <= 90; ++f) {
                if (beforeFrame) beforeFrame(f);
                g.step();
                if (!popupShown(g)) continue;
                EXPECT_TRUE(unlocked) << "the last good drop unlocks at once";
                kept.push_back(last);
                checkPlace(last, int(k), right);
                if (afterTry) afterTry(true);
                return f;
            }
            ++refused;
            EXPECT_FALSE(unlocked) << "a refused drop unlocks nothing";
            if (afterTry) afterTry(false);
        }
        ADD_FAILURE() << "no place keeps the last picture";
        return -1;
    }

private:
    // The open places of each bin: the pieces stand where the content file puts them and the
    // screen stays the same, so they are found once.
    mutable std::map<std::string, std::vector<Vec2>> openSpots_;
    std::set<std::string> pictureFiles_, panelFiles_;  // the files of the level's pictures
    std::set<std::string> boardFiles_;                 // the size level's board pictures
};

// Opens the level on its own, closes the hint it opens with and writes the start screenshot.
inline void openLevel(GameDriver& g, const LevelOnScreen& c) {
    twig::Engine::getInstance().replaceScene(createLevelScene(c.level));
    g.step();
    ASSERT_NE(g.findLayer<Level_Base>(), nullptr);
    ASSERT_TRUE(hintShown(g)) << "the level opens with its hint";
    ASSERT_NO_FATAL_FAILURE(closeHint(g));
    screenshot(g, shotName(c, "start"));
}

// Plays every picture but the last, writing the half-way screenshot; nothing unlocks on the way.
inline void playAllButTheLast(ChildBot& bot, const LevelOnScreen& c) {
    const int total = bot.c().itemCount();
    int good = bot.play(total - 1, [&](int n) {
        EXPECT_EQ(bot.g.storeInt(bot.c().unlockKey), 0) << "nothing unlocks before the last picture";
        if (n == total / 2) screenshot(bot.g, shotName(c, "half"));
    });
    ASSERT_EQ(good, total - 1) << "a place keeps every picture";
    ASSERT_FALSE(popupShown(bot.g));
}

// A level opened on its own on one screen shape, with the child bot to play it. The fixture of
// the bot tests: each names its cases with onEveryScreen and caseName.
class LevelBot : public ::testing::TestWithParam<LevelOnScreen> {
protected:
    const LevelOnScreen& c = GetParam();
    GameDriver g{c.screen.w, c.screen.h};
    ChildBot bot{g, c.level};

    void SetUp() override {
        ASSERT_NE(bot.content, nullptr);
        ASSERT_NO_FATAL_FAILURE(openLevel(g, c));
    }

    // Plays every picture but the last, then the last one watched frame by frame (`beforeFrame`
    // as in ChildBot::playLast): the next level opens with the last drop and the popup shows one
    // second after its release.
    void playToTheEnd(const std::function<void(int)>& beforeFrame = nullptr) {
        ASSERT_NO_FATAL_FAILURE(playAllButTheLast(bot, c));
        EXPECT_EQ(bot.playLast(beforeFrame), 60) << "the popup comes one second after the last release";
        EXPECT_EQ(g.storeInt(bot.c().unlockKey), 1) << "the next level opens with the last drop";
        std::printf("[ bot      ] level %d at %dx%d: %d drops, %d refused\n", c.level, c.screen.w, c.screen.h,
                    bot.drops, bot.refused);
    }
};

}  // namespace pw_bot
