// The main menu, played with the finger: the start lock, play, title and music buttons, the
// more-apps icon, the back key, the idle motions and the characters.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>

#include "app/base/comman_bridge.h"
#include "app/base/globals.h"
#include "app/base/layout.h"
#include "effects/spine_helper.h"
#include "engine/audio/audio_engine.h"
#include "engine/scene/sprite.h"
#include "engine/skeleton/skeleton.h"
#include "tests/scene/front_support.h"

using namespace twig;
using namespace pw_front_test;

namespace {

// Seconds since the menu was made (the splash makes it at 3.0 s).
double menuTime(const GameDriver& g) { return g.now() - 3.0; }
// Takes a point on the menu's clock, not a duration: from 0.3 s a call with 1.6 runs 1.3 s worth
// of frames. Frames spent on taps in between are therefore made up for.
void advanceToMenuTime(GameDriver& g, double t) { g.step(frames(t - menuTime(g))); }

// Reads the picture number back out of the file name, so "More_App_Icon_7.png" gives 7. A name
// that does not fit the pattern leaves k at 0, which is no valid picture.
int iconNumber(const Main_Scrren* menu) {
    int k = 0;
    std::sscanf(menu->More_App_Icon->getFileName().c_str(), "More_App_Icon_%d.png", &k);
    return k;
}

float musicVolume() { return AudioEngine::getInstance().getBackgroundMusicVolume(); }
float effectsVolume() { return AudioEngine::getInstance().getEffectsVolume(); }

// --- Start lock -----------------------------------------------------------------------------------

enum class Button { Play, Title, Music };

// The name becomes the suffix of the generated test's name, so it has to be unique and made of
// characters gtest accepts there.
struct LockCase {
    Button button;
    const char* name;
};

class FrontMenuLock : public ::testing::TestWithParam<LockCase> {};

Node* nodeOf(Main_Scrren* m, Button b) {
    switch (b) {
        case Button::Play:
            return m->Play_Btn;
        case Button::Title:
            return m->Title;
        default:
            return m->Music_Btn;
    }
}

TEST_P(FrontMenuLock, PressesInTheFirstThreeSecondsDoNothingThenTheButtonAnswers) {
    GameDriver g(kSmallW, kSmallH);
    Main_Scrren* menu = waitForMenu(g);
    ASSERT_NE(menu, nullptr);
    Node* button = nodeOf(menu, GetParam().button);
    for (double t : {0.3, 1.6, 2.9}) {
        advanceToMenuTime(g, t);
        // Cleared after the wait and right before the tap: the menu speaks title.mp3 by itself at
        // 2.0 s, and without this the check at 2.9 s would count that voice as an answer to the
        // press.
        g.clearSounds();
        tapNode(g, button);
        EXPECT_EQ(g.playCount("tap button.mp3"), 0) << t;
        EXPECT_EQ(g.playCount("title.mp3"), 0) << t;
        EXPECT_TRUE(isMusicOn) << t;
        EXPECT_FALSE(Engine::getInstance().isInTransition()) << t;
    }
    advanceToMenuTime(g, 3.0);
    g.clearSounds();
    tapNode(g, button);
    // Each button proves its answer by its own effect: play starts a scene transition, the title
    // speaks and sets the lock again, music flips the switch.
    switch (GetParam().button) {
        case Button::Play:
            EXPECT_EQ(g.playCount("tap button.mp3"), 1);
            EXPECT_TRUE(Engine::getInstance().isInTransition());
            break;
        case Button::Title:
            EXPECT_EQ(g.playCount("title.mp3"), 1);
            EXPECT_TRUE(menu->Touch_Lock);
            break;
        case Button::Music:
            EXPECT_EQ(g.playCount("tap button.mp3"), 1);
            EXPECT_FALSE(isMusicOn);
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(Buttons, FrontMenuLock,
                         ::testing::Values(LockCase{Button::Play, "Play"}, LockCase{Button::Title, "Title"},
                                           LockCase{Button::Music, "Music"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FrontMenu, ButtonsPopInOneAfterTheOtherAndTheTitleSpeaksAtTwoSeconds) {
    GameDriver g(kSmallW, kSmallH);
    Main_Scrren* menu = waitForMenu(g);
    struct Pop {
        Node* node;
        double start;
    };
    // The pops overlap in a chain: each lasts 0.5 s and is half done when the next begins.
    // Checking play at 0.5 and 0.75 s thus ends exactly at the music button's start, and the loop
    // never has to go back in time.
    const Pop pops[] = {{menu->Play_Btn, 0.5}, {menu->Music_Btn, 0.75}, {menu->More_App_Frame, 1.0}};
    for (const Pop& p : pops) {
        advanceToMenuTime(g, p.start);
        EXPECT_NEAR(p.node->getScale(), 0, 1e-6);
        g.step(frames(0.25));
        EXPECT_NEAR(p.node->getScale(), 0.5, 1e-6);  // the ease is symmetric around its middle
    }
    advanceToMenuTime(g, 1.5);
    for (const Pop& p : pops) EXPECT_FLOAT_EQ(p.node->getScale(), 1.0f);
    EXPECT_EQ(g.playCount("title.mp3"), 0);
    // One frame before the voice is due, so the step that follows pins it to the exact frame.
    advanceToMenuTime(g, 2.0 - 1.0 / 60);
    EXPECT_EQ(g.playCount("title.mp3"), 0);
    g.step();
    EXPECT_EQ(g.playCount("title.mp3"), 1);
}

// Each idle cycle waits 0.8 to 1.0 s before its first squeeze (the title: before two steps that
// keep its size, so it first moves when it tilts 2 s later).
TEST(FrontMenu, IdleMotionsStartWithTheirOwnDelayAfterTheVoice) {
    GameDriver g(kSmallW, kSmallH);
    Main_Scrren* menu = waitForMenu(g);
    advanceToMenuTime(g, 2.0);
    std::map<Node*, double> firstMove;
    Node* buttons[] = {menu->Play_Btn, menu->Music_Btn, menu->More_App_Frame};
    while (menuTime(g) < 5.5) {
        g.step();
        // Only the first frame in which a button is smaller than full size is kept. The threshold
        // lies a little under 1 so that rounding in the scale is not taken for a squeeze.
        for (Node* b : buttons)
            if (!firstMove.count(b) && b->getScale() < 0.9999f) firstMove[b] = menuTime(g);
        if (!firstMove.count(menu->Title) && menu->Title->getRotation() != 0)
            firstMove[menu->Title] = menuTime(g);
        // The title's first two steps keep its size, so its scale can't reveal when the cycle
        // began; rotation is used for it instead, and the scale has to stay put through the whole
        // watch.
        EXPECT_FLOAT_EQ(menu->Title->getScale(), 1.0f);
    }
    for (Node* b : buttons) {
        ASSERT_TRUE(firstMove.count(b));
        // The voice comes at 2.0 s and the delay is 0.8 to 1.0 s, which gives 2.8 to 3.0 s. The
        // extra frame and a half on the upper side allows for movement being seen only at the end
        // of a frame.
        EXPECT_GT(firstMove[b], 2.8 - 1e-6);
        EXPECT_LE(firstMove[b], 3.0 + 1.5 / 60);
    }
    ASSERT_TRUE(firstMove.count(menu->Title));
    // The same window moved by the title's 2 s of steps without visible change: 2.0 + 0.8 + 2.0 =
    // 4.8 s at the earliest and 5.0 s at the latest.
    EXPECT_GT(firstMove[menu->Title], 4.8 - 1e-6);
    EXPECT_LE(firstMove[menu->Title], 5.0 + 1.5 / 60);
    // A squeeze goes to 0.9 and back within one second and then rests 2 s.
    for (Node* b : buttons) EXPECT_GE(b->getScale(), 0.9f - 1e-5);
}

// --- Play -----------------------------------------------------------------------------------------

TEST(FrontMenu, PlayFadesToTheLoadingScreenAndOnToTheLevelSelect) {
    GameDriver g(kSmallW, kSmallH);
    Main_Scrren* menu = readyMenu(g);
    tapNode(g, menu->Play_Btn);
    EXPECT_TRUE(menu->Touch_Lock);  // set for good: the scene is leaving
    EXPECT_TRUE(Engine::getInstance().isInTransition());
    // During the fade the old menu can still be found; it is gone only when the transition has
    // ended.
    EXPECT_NE(g.findLayer<Main_Scrren>(), nullptr);
    ASSERT_TRUE(g.advanceUntil([&] { return !Engine::getInstance().isInTransition(); }, 0.6));
    // The sum is the menu time of the press (3.1 s), one frame for the tap and the 0.5 s fade.
    EXPECT_NEAR(menuTime(g), 3.1 + 1.0 / 60 + 0.5, 1.5 / 60);
    EXPECT_NE(g.findLayer<Loading_Screen>(), nullptr);
    EXPECT_EQ(g.findLayer<Main_Scrren>(), nullptr);
    // The loading screen's three seconds ran from the start of the fade.
    ASSERT_TRUE(g.advanceUntil([&] { return g.findLayer<Level_Screen>() != nullptr; }, 3.0));
    // Counted from the press and not from the end of the fade: if the loading screen began its
    // time only after the fade, this would come out 0.5 s later.
    EXPECT_NEAR(menuTime(g), 3.1 + 1.0 / 60 + 3.0, 2.5 / 60);
}

// --- Music ----------------------------------------------------------------------------------------

TEST(FrontMenu, MusicButtonTogglesBothSwitchesOncePerFourTenths) {
    GameDriver g(kSmallW, kSmallH);
    Main_Scrren* menu = readyMenu(g);
    EXPECT_EQ(menu->Music_Btn->getFileName(), "mainscreen_Sound_On.png");

    struct Step {
        double wait;  // before the press
        bool on;      // the switch after it
    };
    // A press 0.2 s after the last is lost; one 0.4 s after it counts.
    const Step steps[] = {{0.0, false}, {0.2, false}, {0.2, true}, {0.4, false}, {0.1, false}, {0.3, true}};
    for (const Step& s : steps) {
        g.advance(s.wait);
        tapNode(g, menu->Music_Btn);
        SCOPED_TRACE(testing::Message() << "at menu time " << menuTime(g));
        EXPECT_EQ(isMusicOn, s.on);
        EXPECT_EQ(isSoundOn, s.on);
        // The stored values have to change together with the globals on each counted press, since
        // the next launch starts from them.
        EXPECT_EQ(g.storeBool("isMusicOn"), s.on);
        EXPECT_EQ(g.storeBool("isSoundOn"), s.on);
        EXPECT_EQ(menu->Music_Btn->getFileName(),
                  s.on ? "mainscreen_Sound_On.png" : "mainscreen_Sound_Off.png");
        // Off means exactly 0 for the music, while effects only drop to 0.001. A change to either
        // level also has to be made in the relaunch test, which expects the same numbers.
        EXPECT_FLOAT_EQ(musicVolume(), s.on ? 0.01f : 0.0f);
        EXPECT_FLOAT_EQ(effectsVolume(), s.on ? 0.5f : 0.001f);
    }
}

TEST(FrontMenu, MusicOffSurvivesARelaunchAndTheMenuThenPlaysNoMusicUntilMadeAgain) {
    GameDriver g(kSmallW, kSmallH);
    Main_Scrren* menu = readyMenu(g);
    EXPECT_EQ(g.soundsOf(AudioEvent::PlayMusic, "bg_sound.mp3").size(), 1u);
    EXPECT_TRUE(g.soundsOf(AudioEvent::PlayMusic, "bg_sound.mp3").front().event.loop);
    tapNode(g, menu->Music_Btn);
    ASSERT_FALSE(isMusicOn);

    g.relaunch();
    // Cleared before the new menu is made, so the empty list further down covers its whole start.
    // The menu pointer has to be fetched again as well, because the old one belongs to the scene
    // from before the relaunch.
    g.clearSounds();
    menu = readyMenu(g);
    EXPECT_FALSE(isMusicOn);
    EXPECT_EQ(menu->Music_Btn->getFileName(), "mainscreen_Sound_Off.png");
    EXPECT_TRUE(g.soundsOf(AudioEvent::PlayMusic).empty());
    EXPECT_FLOAT_EQ(musicVolume(), 0.0f);
    EXPECT_FLOAT_EQ(effectsVolume(), 0.001f);

    // On again: the volumes come back, the music only with the next menu.
    tapNode(g, menu->Music_Btn);
    EXPECT_TRUE(isMusicOn);
    EXPECT_FLOAT_EQ(musicVolume(), 0.01f);
    EXPECT_FLOAT_EQ(effectsVolume(), 0.5f);
    // Switching on restores the volumes but starts no track; the music is started when a menu is
    // made, which the scene replacement below brings about.
    EXPECT_TRUE(g.soundsOf(AudioEvent::PlayMusic).empty());
    Engine::getInstance().replaceScene(Main_Scrren::createScene());
    g.step();
    EXPECT_EQ(g.soundsOf(AudioEvent::PlayMusic, "bg_sound.mp3").size(), 1u);
}

// --- More apps ------------------------------------------------------------------------------------

TEST(FrontMenu, IconChangesEverySixSecondsAfterFiveAndReshufflesAfterAllNine) {
    // Has to stand before the driver and the menu: the first order is drawn while the menu is
    // being made, and the fixed second decides it.
    FixedClock clock(1700000000);
    GameDriver g(kSmallW, kSmallH);
    Main_Scrren* menu = waitForMenu(g);
    ASSERT_EQ(menu->Icon_Order.size(), 9u);
    const std::vector<int> firstOrder = menu->Icon_Order;

    // The picture on show before any change is entry 0, so shown[i + 1] is the picture that
    // changes[i] brought in.
    std::vector<int> shown = {iconNumber(menu)};
    std::vector<double> changes;
    clock.set(1700000777);  // the next order is drawn under another second
    while (menuTime(g) < 65.5) {
        int before = iconNumber(menu);
        g.step();
        if (iconNumber(menu) != before ||
            (menu->Icon_Position == 0 && changes.size() == 8 && menuTime(g) > 58.9)) {
            if (changes.empty() || menuTime(g) - changes.back() > 1) {
                changes.push_back(menuTime(g));
                shown.push_back(iconNumber(menu));
            }
        }
    }
    ASSERT_GE(changes.size(), 10u);
    // Changes fall at 5, 11, 17 s and so on. The eighth, at 47 s, brings the ninth and last
    // picture of the first order; the ninth, at 53 s, begins the new order.
    for (size_t i = 0; i < 10; ++i) EXPECT_NEAR(changes[i], 5.0 + 6.0 * double(i), 0.5 / 60) << i;
    // The first nine pictures are the first order, each game once.
    std::vector<int> firstNine(shown.begin(), shown.begin() + 9);
    EXPECT_EQ(firstNine, firstOrder);
    // A set drops duplicates, so nine entries mean that no game came twice.
    EXPECT_EQ(std::set<int>(firstNine.begin(), firstNine.end()).size(), 9u);
    // Then a fresh order, drawn under the new second, starts from its first picture.
    EXPECT_NE(menu->Icon_Order, firstOrder);
    EXPECT_EQ(std::set<int>(menu->Icon_Order.begin(), menu->Icon_Order.end()),
              std::set<int>({1, 2, 3, 4, 5, 6, 7, 8, 9}));
    // Icon_Order now holds the second order, whose first two pictures came in at 53 s and 59 s.
    EXPECT_EQ(shown[9], menu->Icon_Order[0]);
    EXPECT_EQ(shown[10], menu->Icon_Order[1]);
}

// The order is seeded from the clock on every draw: the same second gives the same order again.
TEST(FrontMenu, OrderDependsOnlyOnTheSecondItIsDrawnIn) {
    FixedClock clock(1700000000);
    GameDriver g(kSmallW, kSmallH);
    Main_Scrren* menu = waitForMenu(g);
    std::vector<int> a = menu->Icon_Order;
    // Drawn again with the clock unmoved. A generator that carried on from its last state instead
    // of being seeded anew would give another order here.
    menu->Rendom_generated();
    EXPECT_EQ(menu->Icon_Order, a);
    std::set<std::vector<int>> orders;
    for (int64_t s = 0; s < 20; ++s) {
        clock.set(1700000000 + s);
        menu->Rendom_generated();
        // Sorting is done on a copy, because the unsorted order is what goes into the set of
        // distinct orders.
        std::vector<int> sorted = menu->Icon_Order;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, std::vector<int>({1, 2, 3, 4, 5, 6, 7, 8, 9}));
        orders.insert(menu->Icon_Order);
    }
    // Out of 20 seconds a few may happen to give the same order, so the check asks for more than
    // 15 different ones and not for all 20.
    EXPECT_GT(orders.size(), 15u);
}

// rand() % n after the same seed; 0 and a negative n have no range: the raw rand() and 0.
TEST(FrontMenu, MyrandomIsRandModNAndCoversZeroAndMinusOne) {
    struct Case {
        int n;
        bool raw;  // expects the raw rand() (else rand() % n)
    };
    for (Case c : {Case{1, false}, Case{2, false}, Case{9, false}, Case{1000, false}, Case{0, true}}) {
        for (unsigned seed : {1u, 7u, 12345u}) {
            std::srand(seed);
            const int draw = std::rand();
            // Seeded a second time so that myrandom draws the very number just taken as the
            // reference. This also means that it may call rand() only once before using the
            // result.
            std::srand(seed);
            // The raw flag keeps the test itself from computing draw % 0, which is undefined in
            // C++.
            EXPECT_EQ(Main_Scrren::myrandom(c.n), c.raw ? draw : draw % c.n) << c.n << " seed " << seed;
        }
    }
    for (unsigned seed : {1u, 7u, 12345u}) {
        std::srand(seed);
        EXPECT_EQ(Main_Scrren::myrandom(-1), 0);
    }
}

struct LinkCase {
    const char* name;
    bool online;
};
class FrontMenuLink : public ::testing::TestWithParam<LinkCase> {};

TEST_P(FrontMenuLink, IconOpensTheLinkOfThePictureOnShowAfterFourTenths) {
    GameDriver g(kSmallW, kSmallH);
    g.host().setConnected(GetParam().online);
    Main_Scrren* menu = readyMenu(g);
    // The changes at 5 s and 11 s are past and the next comes at 17 s, so the picture can't change
    // between the tap and the opening of the link.
    advanceToMenuTime(g, 11.5);  // two changes in: the icon is the order's third picture
    const int k = iconNumber(menu);
    ASSERT_EQ(k, menu->Icon_Order[2]);
    // The host's record is emptied so that the check for no calls at all sees only what the tap
    // causes.
    g.host().clear();
    g.clearSounds();
    tapNode(g, menu->More_App_Frame);
    EXPECT_EQ(g.playCount("tap button.mp3"), 1);
    // 0.4 s is 24 frames. 22 run here without a call and the next step must bring it; the tap
    // accounts for the remaining one.
    g.step(frames(0.4) - 2);
    EXPECT_TRUE(g.host().calls().empty());
    g.step();
    if (GetParam().online) {
        // Pictures are numbered from 1 and the links are indexed from 0, so picture 3 belongs to
        // kMoreAppLinks[2].
        EXPECT_EQ(g.host().openedURLs(), std::vector<std::string>({kMoreAppLinks[size_t(k - 1)]}));
        EXPECT_EQ(g.host().count("showNetworkErrorMessage"), 0);
    } else {
        EXPECT_EQ(g.host().count("openURL"), 0);
        EXPECT_EQ(g.host().count("showNetworkErrorMessage"), 1);
    }
    // The menu stays, and its own buttons are not locked by the icon.
    EXPECT_FALSE(menu->Touch_Lock);
}

INSTANTIATE_TEST_SUITE_P(Network, FrontMenuLink,
                         ::testing::Values(LinkCase{"Online", true}, LinkCase{"Offline", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FrontMenu, IconAnswersFromTheMomentItsFrameGrowsDespiteTheStartLock) {
    GameDriver g(kSmallW, kSmallH);
    Main_Scrren* menu = waitForMenu(g);
    advanceToMenuTime(g, 0.9);
    tapNode(g, menu->More_App_Frame);  // still at scale 0: covers nothing
    // Longer than the 0.4 s between a tap and its link, so a tap that had been taken would have
    // shown itself by now.
    g.advance(0.5);
    EXPECT_EQ(g.playCount("tap button.mp3"), 0);
    EXPECT_EQ(g.host().count("openURL"), 0);
    advanceToMenuTime(g, 1.15);
    ASSERT_GT(menu->More_App_Frame->getScale(), 0.0f);
    // Makes sure that the start lock is still set when the tap lands; without it the test would
    // say nothing about the icon ignoring the lock.
    ASSERT_TRUE(menu->Touch_Lock);
    tapNode(g, menu->More_App_Frame);
    EXPECT_EQ(g.playCount("tap button.mp3"), 1);
    g.advance(0.4);
    // The first change of picture comes at 5 s, so the icon still shows the first entry of the
    // order.
    EXPECT_EQ(g.host().openedURLs(),
              std::vector<std::string>({kMoreAppLinks[size_t(menu->Icon_Order[0] - 1)]}));
}

// --- Characters -------------------------------------------------------------------------------------

std::string trackOne(Node* character) {
    auto* a = dynamic_cast<SkeletonAnimation*>(character);
    // A node that is no skeleton, an idle track and an entry without an animation all end in an
    // empty name, so a comparison fails with a readable message instead of a crash.
    TrackEntry* e = a ? a->getCurrent(1) : nullptr;
    return e && e->animation ? e->animation->getName() : "";
}

TEST(FrontMenu, CharactersShareTheCachedDataAndPlayTheirAnimations) {
    GameDriver g(kSmallW, kSmallH);
    Main_Scrren* menu = waitForMenu(g);
    struct Who {
        Node* node;
        const char* atlas;
        Vec2 at;
    };
    for (const Who& w : {Who{menu->Girl, "Girl.atlas", {932, 84}}, Who{menu->Cow, "Cow.atlas", {205, 243}},
                         Who{menu->Tiger, "Tiger.atlas", {347, 56}}}) {
        auto* a = dynamic_cast<SkeletonAnimation*>(w.node);
        ASSERT_NE(a, nullptr) << w.atlas;
        ASSERT_FALSE(a->isEmpty()) << w.atlas << ": its skeleton did not load";
        // Compares pointers, not contents: the character must use the very data held in the cache
        // and not a second load of the same atlas.
        EXPECT_EQ(a->getSkeletonData(), findCachedSkeleton(w.atlas)->getSkeletonData()) << w.atlas;
        // The cached data is shared, so a character must not own it; otherwise it would be
        // released along with one node while others could still be using it.
        EXPECT_FALSE(a->ownsSkeletonData()) << w.atlas;
        EXPECT_EQ(a->getParent(), menu->Game_Layer);
        EXPECT_EQ(a->getPosition(), w.at) << w.atlas;
        EXPECT_EQ(a->getScale(), 1.0f);
    }
    EXPECT_EQ(trackOne(menu->Girl), "Move");
    EXPECT_TRUE(dynamic_cast<SkeletonAnimation*>(menu->Girl)->getCurrent(1)->loop);
}

// "Idle" and "Idle_EB" follow each other without a gap, each waited out for its own length.
TEST(FrontMenu, CowAndTigerAlternateTheirTwoIdlesBackToBack) {
    GameDriver g(kSmallW, kSmallH);
    Main_Scrren* menu = waitForMenu(g);
    for (Node* who : {menu->Cow, menu->Tiger}) {
        float idle = Spine_Helper::getAnimatonDuration(who, "Idle");
        float idleEB = Spine_Helper::getAnimatonDuration(who, "Idle_EB");
        // Switches are found by a track time of about one frame, so each idle has to last clearly
        // longer than that for the switches to be told apart.
        ASSERT_GT(idle, 0.1f);
        ASSERT_GT(idleEB, 0.1f);
    }
    // Switch times (seconds since the menu's first frame) of each character's track 1.
    std::map<Node*, std::vector<std::pair<double, std::string>>> switches;
    // The characters have already run one frame when the menu is found, so the zero point is put
    // one frame back.
    const double t0 = g.now() - 1.0 / 60;
    for (Node* who : {menu->Cow, menu->Tiger}) switches[who].push_back({0.0, trackOne(who)});
    // Four switches take two full rounds of both idles; 2.2 rounds leave some room after the
    // fourth. With lengths of 2 s and 1 s they come at 2, 3, 5 and 6 s and the watch runs for 6.6
    // s. The slower character sets the span for both.
    double span = 0;
    for (Node* who : {menu->Cow, menu->Tiger})
        span = std::max(span, 2.2 * double(Spine_Helper::getAnimatonDuration(who, "Idle") +
                                           Spine_Helper::getAnimatonDuration(who, "Idle_EB")));
    while (g.now() - t0 < span) {
        g.step();
        for (Node* who : {menu->Cow, menu->Tiger}) {
            auto* e = dynamic_cast<SkeletonAnimation*>(who)->getCurrent(1);
            // A new entry starts with track time 0 plus the frame it ran.
            if (e && e->trackTime <= 1.0f / 60 + 1e-4f)
                switches[who].push_back({g.now() - t0, trackOne(who)});
        }
    }
    for (Node* who : {menu->Cow, menu->Tiger}) {
        SCOPED_TRACE(who == menu->Cow ? "cow" : "tiger");
        float idle = Spine_Helper::getAnimatonDuration(who, "Idle");
        float idleEB = Spine_Helper::getAnimatonDuration(who, "Idle_EB");
        auto& sw = switches[who];
        ASSERT_GE(sw.size(), 5u);
        EXPECT_EQ(sw[0].second, "Idle");
        double expected = 0;
        for (size_t i = 1; i < 5; ++i) {
            // Adds the length of the animation that has just ended, so the expected times run on
            // from zero. With only about one frame of tolerance at the fourth switch, a small
            // delay repeated at each switch would add up and be noticed.
            expected += (sw[i - 1].second == "Idle") ? idle : idleEB;
            EXPECT_EQ(sw[i].second, (i % 2) ? "Idle_EB" : "Idle") << i;
            EXPECT_NEAR(sw[i].first, expected, 1.01 / 60) << i;
            // Each idle plays once and is then replaced. A looping entry would mean that the
            // alternation no longer rests on queued single runs.
            EXPECT_FALSE(dynamic_cast<SkeletonAnimation*>(who)->getCurrent(1)->loop);
        }
    }
}

// --- Back key ---------------------------------------------------------------------------------------

TEST(FrontMenu, BackKeyAsksForTheExitDialogUnlessTheRatePopupIsUp) {
    GameDriver g(kSmallW, kSmallH);
    readyMenu(g);
    g.pressBack();
    EXPECT_EQ(g.host().count("showExitPop"), 1);
    EXPECT_NE(g.findLayer<Main_Scrren>(), nullptr);

    CommanBridge::getInstance()->showReviewPopUp();
    g.step();
    ASSERT_NE(g.findByName("RatePopup"), nullptr);
    // The count stays at 1 from the press before the popup, so this press must not have asked for
    // the dialog.
    g.pressBack();
    EXPECT_EQ(g.host().count("showExitPop"), 1);

    CommanBridge::getInstance()->Remove_ReviewPopUP();
    // Taking the popup away needs 0.3 s, and the back key stays blocked until that is over. The
    // press here comes just before the end, the next one 0.1 s later and clearly past it.
    g.step(frames(0.3) - 2);
    g.pressBack();
    EXPECT_EQ(g.host().count("showExitPop"), 1);
    g.advance(0.1);
    g.pressBack();
    EXPECT_EQ(g.host().count("showExitPop"), 2);
}

// Only the first back key counts when the desktop program's key goes through; other keys do nothing.
TEST(FrontMenu, OtherKeysDoNothing) {
    GameDriver g(kSmallW, kSmallH);
    readyMenu(g);
    for (int key : {5, 7, 40, 1000}) g.releaseKey(key);
    EXPECT_EQ(g.host().count("showExitPop"), 0);
}

}  // namespace
