// The shared level skeleton, played on Level 1: start-up gate, touch gate after drops, pick-up and
// drag, refused drops, the item order, the settings button and the back key.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "app/base/game_random.h"
#include "app/base/globals.h"
#include "engine/platform/platform_view.h"
#include "engine/scene/engine.h"
#include "levels/level_one.h"
#include "screens/loading_screen.h"
#include "tests/scene/level_support.h"

using namespace twig;
using namespace pw_level_test;

namespace {

// Drives Level 1 with simulated touches and keys and reads the level's public state after counted
// frames. The tap sound named here is the usual witness that a touch was heard: its play count is
// taken before an action and compared after. Times are checked frame by frame at 60 frames a
// second, so a test often looks at the last frame before a change and at the first one after it.
// Helpers start the level either with its hint still open or ready to play, and the tests of the
// start-up gate and the item order need the first kind.
constexpr const char* kTap = "tap button.mp3";

// --- Start-up gate ------------------------------------------------------------------------------

struct GateCase {
    const char* name;
    int framesAfterEntering;  // the scene's first frame counts as 1
    bool heard;
};

class StartUpGate : public ::testing::TestWithParam<GateCase> {};

// The close button is judged by two signs, the tap sound and the hint's removal, and both must
// agree with the case.
TEST_P(StartUpGate, HintCloseButtonIsDeafUntilTheFirstSecondIsOver) {
    const GateCase& c = GetParam();
    GameDriver g;
    Level_One* level = startLevelOne(g);
    // Starting the level has already run frame 1, so a case of 60 frames needs 59 more.
    g.step(c.framesAfterEntering - 1);
    int taps = g.playCount(kTap);
    g.tapWorld(GameDriver::worldCenter(level->Hint_Close));
    // Gives a hint that did hear the tap time to close before its node is looked up.
    g.advance(0.5);
    EXPECT_EQ(g.playCount(kTap) - taps, c.heard ? 1 : 0);
    EXPECT_EQ(level->getChildByTag(Level_Base::kHintTag) == nullptr, c.heard)
        << "the hint closes only when heard";
}

TEST_P(StartUpGate, BackKeyIsDeafUntilTheFirstSecondIsOver) {
    const GateCase& c = GetParam();
    GameDriver g;
    startLevelOne(g);
    g.step(c.framesAfterEntering - 1);
    // Any key: the gate comes before the key is even logged.
    g.releaseKey(42);
    // A key that arrives too early must leave no trace in the log, unlike one pressed under the
    // rate popup, which is logged and then ignored.
    EXPECT_EQ(g.logContains("Key with keycode 42 released"), c.heard);
}

// Frames 59 and 60 stand on the two sides of one second, so a gate that is a single frame off
// fails one of them.
INSTANTIATE_TEST_SUITE_P(Level, StartUpGate,
                         ::testing::Values(GateCase{"at_the_start", 1, false},
                                           GateCase{"half_a_second", 30, false},
                                           GateCase{"one_frame_early", 59, false},
                                           GateCase{"at_one_second", 60, true}, GateCase{"later", 90, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Touch gate after a drop --------------------------------------------------------------------

struct DropGateCase {
    const char* name;
    bool good;
    int lastDeafFrame;  // frames after the release frame during which a touch is lost
};

class DropGate : public ::testing::TestWithParam<DropGateCase> {};

TEST_P(DropGate, TouchesAreNotDeliveredWhileTheGateIsClosed) {
    const DropGateCase& c = GetParam();
    // Each side of the boundary gets its own game, because a first touch that was heard would
    // change what the second one meets.
    for (int extra : {0, 1}) {
        SCOPED_TRACE(extra ? "first frame after the gate" : "last frame of the gate");
        GameDriver g;
        Level_One* level = readyLevelOne(g);
        arrange(level, 0, 1);  // red apple in the top slot
        // Item 1 belongs to basket 0, so basket 1 makes the same drag a refused one.
        Vec2 basket = basketWorld(g, c.good ? 0 : 1);
        drag(g, slotWorld(g, 0), fingerFor(basket));
        // For a good drop this runs 29 frames, and the touch is lost, or 30, and it is heard; for
        // a bad drop the pair is 19 and 20.
        g.step(c.lastDeafFrame - 1 + extra);
        int taps = g.playCount(kTap);
        // Slot 2 took no part in the drag from slot 0, and its tap sound tells whether the touch
        // arrived.
        g.touchDownWorld(slotWorld(g, 2));
        g.touchUpWorld(slotWorld(g, 2));
        g.step();
        bool heard = g.playCount(kTap) > taps;
        EXPECT_EQ(heard, extra == 1);
    }
}

// At 60 frames a second 0.51 s is 30.6 frames and 0.35 s is 21, which makes 30 and 20 the last
// frames with the gate closed.
INSTANTIATE_TEST_SUITE_P(Level, DropGate,
                         ::testing::Values(DropGateCase{"good_drop_0_51_s", true, 30},
                                           DropGateCase{"bad_drop_0_35_s", false, 20}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Pick-up and drag ---------------------------------------------------------------------------

TEST(LevelPickUp, SlotPictureRidesSixtyPointsAboveTheFinger) {
    GameDriver g;
    Level_One* level = readyLevelOne(g);
    int i = pictureInSlot(g, level, 3);
    // At the start, place in the order and slot number agree for the first five, so index 3 serves
    // both picture lists from here on.
    ASSERT_EQ(i, 3);
    Sprite* slot = level->Panel_Item[3];
    Sprite* picture = level->Main_Item[3];
    ASSERT_TRUE(isParked(picture));
    int taps = g.playCount(kTap);

    // Off the slot's centre on purpose: the picture must follow the finger's own point, not the
    // middle of the slot.
    Vec2 finger = slotWorld(g, 3) + Vec2(10, -15);
    g.touchDownWorld(finger);
    g.step();
    EXPECT_EQ(g.playCount(kTap) - taps, 1);
    EXPECT_FALSE(slot->isVisible()) << "the slot picture is taken out";
    // Touches come in world points while the picture's position is in Game_Layer points, so the
    // finger has to be converted before they are compared.
    Vec2 local = level->Game_Layer->worldToLocal(finger);
    EXPECT_EQ(picture->getPosition(), Vec2(local.x, local.y + 60));
    // Picked_Slot counts from 1, because 0 means that nothing is in hand; slot index 3 therefore
    // reads 4.
    EXPECT_EQ(level->Picked_Slot, 4);
    EXPECT_EQ(level->Picked_Item, level->Item_Order[3]);

    for (Vec2 to : {Vec2(700, 500), Vec2(300, 150), Vec2(620, 600)}) {
        g.touchMoveWorld(to);
        g.step();
        Vec2 p = level->Game_Layer->worldToLocal(to);
        EXPECT_EQ(picture->getPosition(), Vec2(p.x, p.y + 60));
    }
    g.touchUpWorld(Vec2(620, 600));
    g.step();
}

// Two of the points are in the panel's column and two on the field, the last of them at the red
// basket, which must not react to a tap.
TEST(LevelPickUp, NothingIsPickedBetweenSlotsOrOnTheField) {
    GameDriver g;
    Level_One* level = readyLevelOne(g);
    // Slot pictures are 88 points high: 521 and 422 leave a gap from 466 to 477.
    for (Vec2 design : {Vec2(1040, 471.5f), Vec2(1040, 620), Vec2(568, 560), Vec2(341, 327)}) {
        SCOPED_TRACE(testing::Message() << design.x << "," << design.y);
        int taps = g.playCount(kTap);
        g.tapWorld(g.designToWorld(design.x, design.y));
        EXPECT_EQ(g.playCount(kTap), taps);
        EXPECT_EQ(level->Picked_Slot, 0);
        for (Sprite* m : level->Main_Item) EXPECT_TRUE(isParked(m));
    }
}

TEST(LevelPickUp, ASecondFingerWhileAPictureIsHeldPicksNothing) {
    GameDriver g;
    Level_One* level = readyLevelOne(g);
    g.touchDownWorld(slotWorld(g, 0));
    g.step();
    ASSERT_EQ(level->Picked_Slot, 1);
    // Another finger lands on the next slot while the first still holds its picture.
    Vec2 px = g.worldToPixels(slotWorld(g, 1));
    intptr_t id = 1;
    // Goes to the view directly with an id of its own, so the level sees a second finger while the
    // first is still down.
    g.view()->handleTouchesBegin(1, &id, &px.x, &px.y);
    g.step();
    EXPECT_EQ(level->Picked_Slot, 1);
    EXPECT_TRUE(level->Panel_Item[1]->isVisible()) << "the second slot keeps its picture";
    EXPECT_TRUE(isParked(level->Main_Item[1]));
    g.view()->handleTouchesEnd(1, &id, &px.x, &px.y);
    // Let go over empty field, so the drop is refused and the picture returns to its slot.
    g.touchUpWorld(g.designToWorld(568, 600));  // the first picture flies home
    g.advance(0.5);
    EXPECT_TRUE(level->Panel_Item[0]->isVisible());
    EXPECT_TRUE(isParked(level->Main_Item[0]));
}

// A refused drop leaves the drag picture at 0.75 of its size, and the same sprite is used again
// for the next drag. The pick-up has to set the scale back to 1, or the picture would start its
// second drag already shrunk.
TEST(LevelPickUp, AShrunkDragPictureIsFullSizeWhenPickedAgain) {
    GameDriver g;
    Level_One* level = readyLevelOne(g);
    arrange(level, 1, 3);
    // Item 3 is red and basket 2 is the green one, so the drop is sure to be refused.
    drag(g, slotWorld(g, 1), fingerFor(basketWorld(g, 2)));  // red item in the green basket
    g.advance(0.5);
    Sprite* picture = level->Main_Item[1];
    EXPECT_FLOAT_EQ(picture->getScale(), 0.75f) << "it flew back shrinking";
    g.touchDownWorld(slotWorld(g, 1));
    g.step();
    EXPECT_FLOAT_EQ(picture->getScale(), 1.0f);
    g.touchUpWorld(slotWorld(g, 1));
    g.step();
}

// --- Refused drops ------------------------------------------------------------------------------

struct BadDropCase {
    const char* name;
    int item;
    Vec2 releaseDesign;  // where the picture is let go (its centre)
};

class BadDrop : public ::testing::TestWithParam<BadDropCase> {};

// Follows one refused drop through its 21 frames and checks it one frame before the end and at the
// end. The slot must stay empty until the flying picture is gone, so that the same picture is
// never seen twice.
TEST_P(BadDrop, PictureFliesBackShrinkingAndTheSlotPictureReturns) {
    const BadDropCase& c = GetParam();
    GameDriver g;
    Level_One* level = readyLevelOne(g);
    arrange(level, 2, c.item);
    Sprite* slot = level->Panel_Item[2];
    Sprite* picture = level->Main_Item[2];
    Vec2 home = slot->getPosition();

    // The case gives the picture's centre, and fingerFor() turns that into the finger's point, as
    // the picture rides above the finger.
    drag(g, slotWorld(g, 2), fingerFor(g.designToWorld(c.releaseDesign.x, c.releaseDesign.y)));
    Vec2 released = picture->getPosition();
    EXPECT_EQ(level->Picked_Slot, 0);
    // Frames 2..20 after the release frame: on the way, the slot still empty.
    g.step(19);
    EXPECT_FALSE(isParked(picture));
    // At an even pace 1/21 of the way is left after frame 20, which is under the limit of 1/15.
    EXPECT_LT(picture->getPosition().distance(home), released.distance(home) / 15);
    // The shrinking runs along with the flight: with 1/21 to go an even change from 1 to 0.75
    // stands near 0.762, inside the margin of 0.02.
    EXPECT_NEAR(picture->getScale(), 0.75f, 0.02f);
    EXPECT_FALSE(slot->isVisible());
    // Frame 21 (0.35 s): gone from sight, and the slot picture is back in the same frame.
    g.step();
    EXPECT_TRUE(isParked(picture));
    EXPECT_FLOAT_EQ(picture->getScale(), 0.75f);
    EXPECT_TRUE(slot->isVisible());
    EXPECT_EQ(slot->getPosition(), home);
    EXPECT_EQ(level->Placed_Count, 0);
    // Target_Item is indexed by item number from 1, and a refused drop may not reveal any of them.
    for (int n = 1; n <= level->Item_Count; ++n) EXPECT_FALSE(level->Target_Item[size_t(n)]->isVisible());
}

// Items 2 and 5 are red, 12 is yellow and 20 is green, by the blocks of eight. The first three
// cases meet a basket of the wrong colour, and the last two meet no basket at all.
INSTANTIATE_TEST_SUITE_P(Level, BadDrop,
                         ::testing::Values(BadDropCase{"red_in_yellow_basket", 2, {717, 327}},
                                           BadDropCase{"red_in_green_basket", 5, {499, 120}},
                                           BadDropCase{"green_in_red_basket", 20, {341, 327}},
                                           BadDropCase{"on_empty_field", 12, {760, 560}},
                                           BadDropCase{"over_the_panel", 12, {1040, 460}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The finger starts on empty field and is lifted over a basket, so the release must check that
// something is in hand before it judges a drop.
TEST(LevelDrop, ReleasingWithNothingInHandDoesNothing) {
    GameDriver g;
    Level_One* level = readyLevelOne(g);
    g.touchDownWorld(g.designToWorld(568, 560));
    g.touchMoveWorld(basketWorld(g, 0));
    g.touchUpWorld(basketWorld(g, 0));
    g.step();
    EXPECT_EQ(level->Placed_Count, 0);
    EXPECT_TRUE(level->Touch_Listener->isEnabled()) << "no gate without a drop";
}

// While the rate popup is up, the level behind it does not react.
TEST(LevelRatePopup, TouchesAndTheBackKeyAreIgnoredWhileItShows) {
    GameDriver g;
    Level_One* level = readyLevelOne(g);
    Scene* levelScene = g.scene();

    // A global flag the level reads; setting it stands in for the popup, which is not built here.
    isReviewRunning = true;
    int taps = g.playCount(kTap);
    g.tapWorld(slotWorld(g, 0));
    g.tapWorld(GameDriver::worldCenter(level->Setting_Btn));
    EXPECT_EQ(g.playCount(kTap), taps) << "nothing picked, no button pressed";
    g.pressBack();
    EXPECT_TRUE(g.logContains("Key with keycode 6 released")) << "the key is still logged";
    EXPECT_FALSE(Engine::getInstance().isInTransition());

    // A picture already in hand neither follows nor drops while the popup shows; the lift the
    // popup took sends it home, as a cancelled touch would, so it is not left in hand.
    isReviewRunning = false;
    g.touchDownWorld(slotWorld(g, 0));
    g.step();
    Vec2 held = level->Main_Item[0]->getPosition();
    isReviewRunning = true;
    g.touchMoveWorld(basketWorld(g, 0));
    g.step();
    // The position is the one from before the flag was set, so the move was dropped and not merely
    // delayed.
    EXPECT_EQ(level->Main_Item[0]->getPosition(), held);
    g.touchUpWorld(basketWorld(g, 0));
    g.step();
    // The lift has to empty the hand even while the popup shows, since no second lift will come
    // for that finger.
    EXPECT_EQ(level->Picked_Slot, 0);
    EXPECT_EQ(level->Placed_Count, 0);
    // The flag is global and outlives the level, so it is cleared here before the run goes on and
    // before later tests start.
    isReviewRunning = false;
    g.advance(1.0);
    EXPECT_EQ(g.scene(), levelScene);
}

// --- Item order ---------------------------------------------------------------------------------

std::vector<int32_t> orderAt(GameDriver& g, int64_t seconds, bool freshProcess) {
    // Must be in place before the level starts, because the order is drawn during start-up.
    FixedClock clock(seconds);
    // Puts the shuffle engine back to its first state, as in a newly started program.
    if (freshProcess) pw::resetShuffleEngineForTests();
    Level_One* level = startLevelOne(g);
    // Returned as a copy, so it stays valid after the next call replaces this level.
    return level->Item_Order;
}

// Two things decide the order: the clock's second and how far the shuffle engine has run. The test
// changes one at a time and expects a different order each time, and the same order when neither
// changes.
TEST(LevelOrder, IsAPermutationThatRepeatsOnlyForTheSameSecondInAFreshRun) {
    GameDriver g;
    auto a = orderAt(g, 1'800'000'000, true);
    auto sorted = a;
    // Sorts a copy, because the unsorted order is still needed for the comparisons that follow.
    std::sort(sorted.begin(), sorted.end());
    std::vector<int32_t> all;
    for (int k = 1; k <= 24; ++k) all.push_back(k);
    EXPECT_EQ(sorted, all);

    EXPECT_EQ(orderAt(g, 1'800'000'000, true), a) << "two runs started in the same second";
    EXPECT_NE(orderAt(g, 1'800'000'001, true), a) << "the second pass follows the time";
    EXPECT_NE(orderAt(g, 1'800'000'000, false), a) << "within one run the first pass moves on";
}

// The second pass draws 23 values of rand() after srand(time): the C generator is left exactly
// 23 draws on from the seed, and the first pass's place in its run still changes the order.
TEST(LevelOrder, SecondPassDrawsFromRandSeededWithTheTime) {
    GameDriver g;
    FixedClock clock(1'700'000'123);
    pw::resetShuffleEngineForTests();
    Level_One* level = startLevelOne(g);
    // Taken straight after the level has started, since any other call to rand() in between would
    // shift the count.
    int next = std::rand();
    // Replays the same seed and throws away 23 values, one fewer than the 24 items, so the next
    // value must equal the one taken above.
    std::srand(1'700'000'123u);
    for (int k = 0; k < 23; ++k) std::rand();
    EXPECT_EQ(next, std::rand());

    // A copy, because starting the level again replaces the one it came from.
    auto first = level->Item_Order;
    Level_One* again = startLevelOne(g);  // same second, the unseeded shuffle one step on
    EXPECT_NE(again->Item_Order, first);
}

TEST(LevelOrder, FirstFivePicturesFillTheSlotsAndTheRestWaitParked) {
    GameDriver g;
    Level_One* level = startLevelOne(g);
    ASSERT_EQ(level->Panel_Item.size(), 24u);
    for (size_t i = 0; i < 24; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "Level_1_Panel_Item_%d.png", level->Item_Order[i]);
        EXPECT_EQ(level->Panel_Item[i]->getFileName(), name);
        std::snprintf(name, sizeof name, "Level_1_Main_Item_%d.png", level->Item_Order[i]);
        EXPECT_EQ(level->Main_Item[i]->getFileName(), name);
        // Whole-number division makes the blocks of eight: item 8 gives 7 / 8 = 0 and tag 10, item
        // 9 gives 1 and tag 20, item 24 gives 2 and tag 30.
        EXPECT_EQ(level->Panel_Item[i]->getTag(), (level->Item_Order[i] - 1) / 8 * 10 + 10);
        EXPECT_TRUE(isParked(level->Main_Item[i]));
        if (i < 5) {
            EXPECT_EQ(pictureInSlot(g, level, int(i)), int(i));
        } else {
            EXPECT_TRUE(isParked(level->Panel_Item[i]));
        }
    }
    // The index of the next picture waiting to enter the panel: 0 to 4 are already in the slots.
    EXPECT_EQ(level->Next_Panel, 5);
    // Parked spots are fresh random points, all far off the screen.
    std::set<std::pair<float, float>> spots;
    for (Sprite* m : level->Main_Item) {
        EXPECT_LT(m->getPositionX(), 10000);
        EXPECT_LT(m->getPositionY(), 10000);
        spots.insert({m->getPositionX(), m->getPositionY()});
    }
    // Random points may coincide now and then, so a few repeats among the 24 are allowed, but one
    // shared parking spot is not.
    EXPECT_GT(spots.size(), 20u);
}

// --- Leaving ------------------------------------------------------------------------------------

TEST(LevelKeys, BackKeyLogsEveryKeyAndOnlyTheBackKeyLeaves) {
    GameDriver g;
    startLevelOne(g);
    // Waits out the start-up gate, which would otherwise swallow the key before it is logged.
    g.advance(1.0);
    g.releaseKey(42);
    EXPECT_TRUE(g.logContains("Key with keycode 42 released"));
    EXPECT_FALSE(Engine::getInstance().isInTransition());
    // Longer than the fade would take, so a leave that began late would have replaced the level by
    // now.
    g.advance(1.0);
    EXPECT_NE(g.findLayer<Level_One>(), nullptr) << "another key does not leave";
    g.pressBack();
    EXPECT_TRUE(g.logContains("Key with keycode 6 released"));
    g.advance(0.6);
    EXPECT_EQ(g.findLayer<Level_One>(), nullptr);
    EXPECT_NE(g.findLayer<Loading_Screen>(), nullptr);
}

struct LeaveCase {
    const char* name;
    // Brings the level into the state from which the back key is pressed, after the start-up
    // second has passed.
    std::function<void(GameDriver&, Level_One*)> setUp;
};

class BackKey : public ::testing::TestWithParam<LeaveCase> {};

// The press runs one frame and 28 more make 29, one short of the 30 frames in half a second. Three
// further frames carry it past the end.
TEST_P(BackKey, FadesToTheLoadingSceneInHalfASecond) {
    GameDriver g;
    Level_One* level = startLevelOne(g);
    g.advance(1.0);
    GetParam().setUp(g, level);
    Scene* levelScene = g.scene();
    g.pressBack();  // the press and one frame: the fade has begun
    EXPECT_TRUE(Engine::getInstance().isInTransition());
    g.step(28);
    EXPECT_EQ(g.scene(), levelScene) << "still fading";
    g.step(3);
    EXPECT_NE(g.findLayer<Loading_Screen>(), nullptr);
}

// The back key must work the same whatever is on the screen, including with a finger still holding
// a picture.
INSTANTIATE_TEST_SUITE_P(Level, BackKey,
                         ::testing::Values(LeaveCase{"hint_open", [](GameDriver&, Level_One*) {}},
                                           LeaveCase{"playing",
                                                     [](GameDriver& g, Level_One* l) {
                                                         g.tapWorld(GameDriver::worldCenter(l->Hint_Close));
                                                         g.advance(0.4);
                                                     }},
                                           LeaveCase{"picture_in_hand",
                                                     [](GameDriver& g, Level_One* l) {
                                                         g.tapWorld(GameDriver::worldCenter(l->Hint_Close));
                                                         g.advance(0.4);
                                                         g.touchDownWorld(slotWorld(g, 0));
                                                         g.step();
                                                     }},
                                           LeaveCase{"level_complete_popup",
                                                     [](GameDriver& g, Level_One* l) {
                                                         // Called directly, which saves placing all 24 items
                                                         // to reach the popup.
                                                         l->Create_Level_Complated();
                                                         g.step();
                                                     }}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LevelSettingsButton, LeadsToTheLoadingSceneAfterHalfASecond) {
    GameDriver g;
    Level_One* level = readyLevelOne(g);
    Scene* levelScene = g.scene();
    int taps = g.playCount(kTap);
    g.tapWorld(GameDriver::worldCenter(level->Setting_Btn));
    EXPECT_EQ(g.playCount(kTap) - taps, 1);
    // Without the closed gate a picture could still be picked up while the level is about to
    // leave.
    EXPECT_FALSE(level->Touch_Listener->isEnabled()) << "gate closed for the 0.5 s";
    g.step(29);  // 0.5 s since the tap, the fade is asked for on this frame
    EXPECT_FALSE(Engine::getInstance().isInTransition());
    g.step();
    EXPECT_TRUE(Engine::getInstance().isInTransition());
    // Fifteen frames are the 0.25 s of this fade, half as long as the one after the back key.
    g.step(15);
    EXPECT_NE(g.findLayer<Loading_Screen>(), nullptr) << "a 0.25 s fade";
    EXPECT_NE(g.scene(), levelScene);
}

}  // namespace
