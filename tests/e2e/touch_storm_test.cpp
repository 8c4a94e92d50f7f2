// A touch storm on every scene, as a crowd of small children would give it: random taps, drags
// from the panel to anywhere, several fingers at once, touches the system takes away, back keys,
// trips to the background and relaunches on the same data folder, over many virtual minutes and
// from fixed seeds, each printed (PW_STORM_SEED storms from another). Throughout: the running scene
// is a known one, every picture of a level is in a slot, in hand, placed or waiting (none lost,
// none doubled), the store always opens and no level once open is closed again. Under the asan preset the
// sanitisers watch every step and the leak check runs at exit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

#include "app/base/comman_bridge.h"
#include "app/base/globals.h"
#include "app/native_entry.h"
#include "engine/platform/platform_view.h"
#include "engine/scene/engine.h"
#include "engine/scene/sprite.h"
#include "engine/store/user_default.h"
#include "levels/level_base.h"
#include "levels/levels.h"
#include "screens/level_screen.h"
#include "screens/loading_screen.h"
#include "screens/main_scrren.h"
#include "screens/rate_popup.h"
#include "screens/splash_screen.h"
#include "tests/support/game_driver.h"

namespace fs = std::filesystem;
using namespace twig;
using pw_test::GameDriver;

namespace {

std::string describe(Node* n) {
    if (!n) return "none";
    std::string out = typeid(*n).name();
    for (Node* c : n->getChildren()) out += " [" + std::string(typeid(*c).name()) + "]";
    return out;
}

// Out of use (or never made: some levels have no drag picture of their own for a slot).
bool parked(const Node* n) { return !n || (n->getPosition().x >= 9000 && n->getPosition().y >= 9000); }

struct Tally {
    double seconds = 0;
    long touches = 0;
};

class Storm {
public:
    Storm(GameDriver& g, unsigned seed) : g_(g), rng_(seed) {}

    // What is on the screen, by the layer that runs it and the popup on top.
    std::string sceneName() const {
        if (Engine::getInstance().isInTransition()) return "fade between scenes";
        Scene* s = g_.scene();
        // The first scene runs on the first frame the game draws (later, if it went to the
        // background at once); after that there is always a scene.
        if (!s) return sawScene_ ? "" : "launch";
        std::string popup;
        if (s->getChildByName("RatePopup")) popup = " + rate popup";
        if (auto* level = g_.findLayer<Level_Base>()) {
            if (isShareRunning)
                popup += " + sharing";
            else if (level->Complete_Layer && GameDriver::isShown(level->Complete_Layer))
                popup += " + complete popup";
            else if (level->Hint_Layer)
                popup += " + hint";
            return "level " + std::to_string(level->content().number) + popup;
        }
        if (g_.findLayer<SplashScreen>()) return "splash" + popup;
        if (g_.findLayer<Main_Scrren>()) return "menu" + popup;
        if (g_.findLayer<Loading_Screen>()) return "loading" + popup;
        if (g_.findLayer<Level_Screen>()) return "level select" + popup;
        return "";
    }

    // Random play for `seconds` of virtual time, wherever it leads.
    void play(double seconds) {
        double end = g_.now() + seconds;
        while (g_.now() < end && !::testing::Test::HasFatalFailure()) act();
    }

    void goTo(Scene* scene) {
        if (!scene) return;
        Engine::getInstance().replaceScene(scene);
        frames(2);
    }

    // Relaunch on the same data: the store opens sound and keeps every level that was open.
    void relaunch() {
        g_.relaunch();
        sawScene_ = false;
        checkStore();
        frames(1);
    }

    void checkStore() {
        EXPECT_TRUE(UserDefault::getInstance().isPersistent()) << "the store did not open";
        for (auto& e : fs::directory_iterator(g_.dataDir()))
            EXPECT_EQ(e.path().filename().string().find("corrupt"), std::string::npos) << e.path();
        for (int n = 1; n <= 12; ++n) {
            bool open = g_.storeInt("Is_Level_Open_" + std::to_string(n)) == 1;
            if (everOpen_.count(n)) {
                EXPECT_TRUE(open) << "level " << n << " was open and is closed again";
            }
            if (open) everOpen_.insert(n);
        }
    }

    // Quiet for a while: every flight and refill is over, so each picture of a level is exactly
    // in a slot, placed or waiting.
    void checkCalm() {
        frames(150);
        auto* level = g_.findLayer<Level_Base>();
        if (!level || Engine::getInstance().isInTransition()) return;
        EXPECT_EQ(level->Picked_Slot, 0) << "a picture is still in hand with no finger down";
        // The count holds for levels whose pictures all come through the panel (level 11 keeps
        // its own).
        if (level->Panel_Item.size() < size_t(level->Item_Count)) return;
        int inSlots = 0;
        for (int i = 0; i < level->Next_Panel && i < int(level->Panel_Item.size()); ++i)
            if (!parked(level->Panel_Item[size_t(i)])) {
                EXPECT_TRUE(level->Panel_Item[size_t(i)]->isVisible())
                    << "picture " << i << " is lost in its slot";
                ++inSlots;
            }
        int waiting = level->Item_Count - level->Next_Panel;
        EXPECT_EQ(inSlots + level->Placed_Count + waiting, level->Item_Count)
            << "in slots " << inSlots << ", placed " << level->Placed_Count << ", waiting " << waiting
            << " on " << sceneName();
        for (Sprite* drag : level->Main_Item)
            EXPECT_TRUE(parked(drag) || !drag->isVisible()) << "a drag picture is stranded on the field";
    }

    const std::map<std::string, Tally>& tally() const { return tally_; }

    // As for a player who has not rated yet, so the popup is allowed to open.
    static void showRatePopup() {
        CommanBridge::getInstance()->SetIntUserDefault("isReviewCancle", 0);
        CommanBridge::getInstance()->showReviewPopUp();
    }

private:
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            std::string name = sceneName();
            ASSERT_FALSE(name.empty()) << "an unknown scene is running: " << describe(g_.scene());
            tally_[name].seconds += GameDriver::kFrame;
            g_.step();
            if (g_.scene()) sawScene_ = true;
            checkEveryFrame();
        }
    }

    // Cheap checks on every frame: a shown panel picture is never doubled on one slot, and the
    // picture in hand is hidden in its slot.
    void checkEveryFrame() {
        auto* level = g_.findLayer<Level_Base>();
        if (!level) return;
        std::vector<Vec2> shown;
        for (Sprite* s : level->Panel_Item) {
            if (parked(s) || !s->isVisible()) continue;
            for (Vec2 p : shown) EXPECT_GT(p.distance(s->getPosition()), 1.0f) << "two pictures in one slot";
            shown.push_back(s->getPosition());
        }
        if (level->Picked_Slot > 0 && size_t(level->Picked_Slot) <= level->Panel_Item.size()) {
            EXPECT_FALSE(level->Panel_Item[size_t(level->Picked_Slot - 1)]->isVisible());
        }
    }

    Vec2 randomPoint() {
        Size v = g_.view()->getVisibleSize();
        return {float(rng_() % int(v.width)), float(rng_() % int(v.height))};
    }
    int uniform(int n) { return int(rng_() % unsigned(n)); }

    void touch(int phase, const std::vector<intptr_t>& ids, const std::vector<Vec2>& at) {
        std::vector<float> xs, ys;
        for (Vec2 p : at) {
            Vec2 px = g_.worldToPixels(p);
            xs.push_back(px.x);
            ys.push_back(px.y);
        }
        int n = int(ids.size());
        PlatformView* v = g_.view();
        switch (phase) {
            case 0:
                v->handleTouchesBegin(n, ids.data(), xs.data(), ys.data());
                break;
            case 1:
                v->handleTouchesMove(n, ids.data(), xs.data(), ys.data());
                break;
            case 2:
                v->handleTouchesEnd(n, ids.data(), xs.data(), ys.data());
                break;
            default:
                v->handleTouchesCancel(n, ids.data(), xs.data(), ys.data());
                break;
        }
        if (phase == 0) tally_[sceneName()].touches += n;
    }

    // Where a finger that means it would go: a shown panel picture, a bin or a button.
    Vec2 purposefulPoint(bool source) {
        if (auto* level = g_.findLayer<Level_Base>()) {
            std::vector<Node*> nodes;
            if (source) {
                for (Sprite* s : level->Panel_Item)
                    if (!parked(s) && s->isVisible()) nodes.push_back(s);
            } else {
                for (auto& bin : level->Bins) nodes.push_back(bin.area);
            }
            if (level->Complete_Layer && GameDriver::isShown(level->Complete_Layer))
                for (Sprite* b : level->Complete_Btn)
                    if (b) nodes.push_back(b);
            if (!nodes.empty()) return GameDriver::worldCenter(nodes[size_t(uniform(int(nodes.size())))]);
        }
        return randomPoint();
    }

    void act() {
        int roll = uniform(100);
        if (roll < 35) {  // a tap
            Vec2 p = uniform(2) ? purposefulPoint(false) : randomPoint();
            touch(0, {1}, {p});
            frames(uniform(3));
            touch(2, {1}, {p});
            frames(1 + uniform(4));
        } else if (roll < 65) {  // a drag, mostly from a picture towards a bin
            Vec2 a = purposefulPoint(true), b = uniform(4) ? purposefulPoint(false) : randomPoint();
            touch(0, {1}, {a});
            frames(1);
            int steps = 2 + uniform(8);
            int popupAt = uniform(20) == 0 ? 1 + uniform(steps) : -1;
            for (int i = 1; i <= steps; ++i) {
                touch(1, {1}, {a + (b - a) * (float(i) / float(steps))});
                if (i == popupAt) showRatePopup();
                frames(1);
            }
            touch(uniform(10) ? 2 : 3, {1}, {b});
            frames(1 + uniform(3));
            if (popupAt > 0) {
                // The finger lifted while the popup was up; once it is closed, no picture may
                // be left in hand.
                CommanBridge::getInstance()->Remove_ReviewPopUP();
                checkCalm();
            }
        } else if (roll < 77) {  // several fingers, lifted or taken away in any order
            int n = 2 + uniform(4);
            std::vector<intptr_t> ids;
            std::vector<Vec2> at;
            for (int i = 0; i < n; ++i) {
                ids.push_back(10 + i);
                at.push_back(uniform(2) ? purposefulPoint(true) : randomPoint());
            }
            for (int i = 0; i < n; ++i) {
                touch(0, {ids[size_t(i)]}, {at[size_t(i)]});
                frames(uniform(2));
            }
            for (Vec2& p : at) p = p + Vec2(float(uniform(200)) - 100, float(uniform(200)) - 100);
            touch(1, ids, at);
            frames(1 + uniform(3));
            for (int i = n - 1; i >= 0; --i) {
                touch(uniform(5) ? 2 : 3, {ids[size_t(i)]}, {at[size_t(i)]});
                frames(uniform(2));
            }
        } else if (roll < 80) {
            g_.pressBack();
            frames(1 + uniform(20));
        } else if (roll < 82) {
            g_.background();
            frames(uniform(10));
            g_.foreground();
            frames(1);
        } else if (roll < 84) {
            // The rate popup may come up over any scene, also while a finger holds a picture.
            showRatePopup();
            frames(1);
        } else {
            frames(5 + uniform(60));
        }
    }

    GameDriver& g_;
    std::mt19937 rng_;
    std::map<std::string, Tally> tally_;
    std::set<int> everOpen_;
    bool sawScene_ = false;
};

// The suite storms from fixed seeds, so that a failure comes back on the next run. PW_STORM_SEED
// storms from that one seed instead; the long run in bench/ (pw_storm_long) draws fresh ones.
std::vector<unsigned> stormSeeds() {
    if (const char* s = std::getenv("PW_STORM_SEED")) return {unsigned(std::stoul(s))};
#ifdef PW_STORM_FRESH_SEEDS
    std::vector<unsigned> fresh;
    int runs = std::getenv("PW_STORM_RUNS") ? std::atoi(std::getenv("PW_STORM_RUNS")) : 5;
    std::random_device device;
    for (int k = 0; k < runs; ++k) fresh.push_back(device());
    return fresh;
#else
    return {20270102u, 1234567u, 3141592653u};
#endif
}

class TouchStormSeed : public ::testing::TestWithParam<unsigned> {};

TEST_P(TouchStormSeed, EveryScene) {
    const unsigned seed = GetParam();
    std::printf("touch storm seed %u (replay: PW_STORM_SEED=%u)\n", seed, seed);
    std::fflush(stdout);  // a crash must not take the seed with it
    // Every failure names the seed and how to storm from it again.
    SCOPED_TRACE("touch storm seed " + std::to_string(seed) + ", replay: PW_STORM_SEED=" +
                 std::to_string(seed) + " tests/e2e_tests --gtest_filter='*TouchStormSeed*'");
    // Minutes of storm per scene entered; PW_STORM_MINUTES makes it longer.
    double minutes = std::getenv("PW_STORM_MINUTES") ? std::stod(std::getenv("PW_STORM_MINUTES")) : 0.5;

    GameDriver g;
    Storm storm(g, seed);
    storm.checkStore();
    storm.play(3.5);  // the splash, under fire
    storm.relaunch();

    // Every scene in turn, entered afresh and stormed until it has had its share of the storm (the
    // storm may lead elsewhere, and what it finds there is stormed too).
    struct Entry {
        std::string name;  // the scene as sceneName() calls it, up to any popup
        std::function<Scene*()> make;
        std::function<void(GameDriver&)> then;  // once the scene runs
    };
    auto complete = [](GameDriver& gd) {
        if (auto* level = gd.findLayer<Level_Base>()) level->Create_Level_Complated();
    };
    std::vector<Entry> entries = {
        {"menu", [] { return Main_Scrren::createScene(); }, nullptr},
        {"menu + rate popup", [] { return Main_Scrren::createScene(); },
         [](GameDriver& gd) {
             gd.advance(0.5);
             Storm::showRatePopup();
         }},
        {"level select",
         [] {
             Which_Phase = 1;
             return Level_Screen::createScene();
         },
         nullptr},
        {"level select",
         [] {
             Which_Phase = 12;
             return Level_Screen::createScene();
         },
         nullptr},
    };
    for (int n = 1; n <= 12; ++n) {
        std::string level = "level " + std::to_string(n);
        entries.push_back({level, [n] { return createLevelScene(n); }, nullptr});
        entries.push_back({level + " + complete popup", [n] { return createLevelScene(n); }, complete});
    }
    entries.push_back({"level 1 + sharing", [] { return createLevelScene(1); },
                       [&](GameDriver& gd) {
                           complete(gd);
                           gd.advance(1);
                           if (auto* level = gd.findLayer<Level_Base>())
                               if (level->Complete_Btn[3])
                                   gd.tapWorld(GameDriver::worldCenter(level->Complete_Btn[3]));
                           gd.advance(0.5);
                       }});

    const double share = minutes * 60;
    for (size_t round = 0; round < entries.size(); ++round) {
        const Entry& e = entries[round];
        SCOPED_TRACE(e.name);
        // Time spent on the scene, with or without a popup over it.
        auto there = [&] {
            double t = 0;
            for (auto& [name, tally] : storm.tally())
                if (name == e.name || name.rfind(e.name + " + ", 0) == 0) t += tally.seconds;
            return t;
        };
        double before = there();
        for (int visit = 0; visit < 20 && there() - before < share && !::testing::Test::HasFatalFailure();
             ++visit) {
            Scene* scene = e.make();
            if (!scene) break;  // a level whose content file cannot be read
            storm.goTo(scene);
            if (e.then) e.then(g);
            storm.play(std::min(10.0, share));
            if (isShareRunning && visit % 2)
                native_entry::saveShareCallback();  // the host's share sheet closes
        }
        storm.checkCalm();
        if (round % 4 == 3) storm.relaunch();
    }
    storm.relaunch();

    double total = 0;
    long touches = 0;
    for (auto& [name, t] : storm.tally()) {
        std::printf("  %-34s %7.1f virtual s %7ld touches\n", name.c_str(), t.seconds, t.touches);
        total += t.seconds;
        touches += t.touches;
    }
    std::printf("touch storm: %.1f virtual minutes, %ld touches, %zu scenes\n", total / 60, touches,
                storm.tally().size());
    EXPECT_GE(storm.tally().size(), 8u) << "the storm should have reached most scenes";
}

INSTANTIATE_TEST_SUITE_P(Seeds, TouchStormSeed, ::testing::ValuesIn(stormSeeds()),
                         [](const auto& info) { return "seed_" + std::to_string(info.param); });

}  // namespace

namespace {

// Found by the storm: the rate popup coming up while a finger holds a picture swallowed the
// finger's lift, and the picture stayed in hand on the field. It goes home, as on a cancelled
// touch; and a picture that is hidden (in hand or on its way back) cannot be picked up again.
TEST(TouchStorm, ARatePopupDuringADragSendsThePictureHome) {
    GameDriver g;
    g.advance(4);
    Engine::getInstance().replaceScene(createLevelScene(1));
    g.advance(6);
    auto* level = g.findLayer<Level_Base>();
    ASSERT_NE(level, nullptr);
    if (level->Hint_Layer && level->Hint_Close) g.tapWorld(GameDriver::worldCenter(level->Hint_Close.get()));
    g.advance(1);
    ASSERT_FALSE(level->Hint_Layer);

    Sprite* picture = level->Panel_Item[0];
    Vec2 home = GameDriver::worldCenter(picture);
    g.touchDownWorld(home);
    g.step();
    ASSERT_EQ(level->Picked_Slot, 1);
    g.touchMoveWorld(home + Vec2(-300, 0));
    g.step();
    Storm::showRatePopup();
    g.step();
    ASSERT_NE(g.scene()->getChildByName("RatePopup"), nullptr);
    g.touchUpWorld(home + Vec2(-300, 0));
    g.step();
    CommanBridge::getInstance()->Remove_ReviewPopUP();
    g.advance(2);
    EXPECT_EQ(level->Picked_Slot, 0) << "the picture is still in hand";
    EXPECT_TRUE(picture->isVisible()) << "the picture is back in its slot";
    EXPECT_TRUE(parked(level->Main_Item[0])) << "the drag picture is put away";
    EXPECT_EQ(picture->getPosition().distance(level->Home_Pos), 0.0f);
}

}  // namespace
