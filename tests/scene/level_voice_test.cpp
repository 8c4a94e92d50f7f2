// For a child who cannot read: the names in Level 11 are said aloud, a refused drop answers with
// a soft sound, the prompt speaks to its end, and a hand shows what to do after a long pause.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/base/globals.h"
#include "effects/helper_class.h"
#include "engine/audio/audio_engine.h"
#include "engine/scene/engine.h"
#include "engine/scene/sprite.h"
#include "levels/level_eleven.h"
#include "tests/scene/level_field_support.h"

using namespace twig;
using pw_field_test::pictureAt;
using pw_test::GameDriver;

namespace {

Level_Base* openLevel(GameDriver& g, int n) {
    Level_Seven_Count = 0;
    Is_Level_Seven = false;
    return pw_field_test::readyLevel(g, n);
}

Vec2 world(GameDriver& g, Vec2 design) { return g.designToWorld(design.x, design.y); }

constexpr Vec2 kShow{588, 443}, kLeftBox{332, 111}, kRightBox{828, 111};

double praiseEnds(GameDriver& g) {
    double end = 0;
    for (int k = 1; k <= 12; ++k) {
        std::string f = "Appri_Sound_" + std::to_string(k) + ".mp3";
        for (const auto& e : g.soundsOf(AudioEvent::PlayEffect, f))
            end = std::max(end, e.time + AudioEngine::getInstance().getEffectSeconds(f));
    }
    return end;
}

// Each picture's name is said once, after it starts to pop in and after the praise of the drop
// before it has ended; the first one once the hint is closed and the prompt is over.
TEST(LevelElevenNames, EachNameIsSaidOnceAsItsPicturePopsInAndNeverOverAnotherVoice) {
    GameDriver g;
    twig::Engine::getInstance().replaceScene(createLevelScene(11));
    g.step();
    auto* level = g.findLayer<Level_Eleven>();
    ASSERT_NE(level, nullptr);
    g.advance(1.0);
    ASSERT_EQ(
        g.soundsOf(AudioEvent::PlayEffect, "Level_11_Name_" + std::to_string(level->shownItem()) + ".mp3")
            .size(),
        0u)
        << "not under the hint popup";
    double prompt = g.soundsOf(AudioEvent::PlayEffect, "Start_Vocal_11.mp3").at(0).time;
    double promptEnds = prompt + AudioEngine::getInstance().getEffectSeconds("Start_Vocal_11.mp3");
    ASSERT_GT(promptEnds, prompt + 0.5) << "the prompt has a length";
    g.tapWorld(GameDriver::worldCenter(level->Hint_Close));
    for (int k = 1; k <= 6; ++k) {
        int item = level->shownItem();
        std::string name = "Level_11_Name_" + std::to_string(item) + ".mp3";
        SCOPED_TRACE(name);
        double shownFrom = g.now();
        ASSERT_TRUE(g.advanceUntil([&] { return g.playCount(name) > 0; }, 6.0)) << "the name is said";
        double said = g.soundsOf(AudioEvent::PlayEffect, name).back().time;
        if (k == 1) {
            EXPECT_GE(said, promptEnds - 1e-6) << "after the prompt";
        }
        EXPECT_GE(said, praiseEnds(g) - 1e-6) << "after the praise";
        if (k > 1) {
            EXPECT_GE(said, shownFrom + 0.5 - 1e-6) << "not before the picture pops in";
        }
        g.advance(1.5);
        EXPECT_EQ(g.playCount(name), 1);
        g.dragDesign(kShow,
                     item <= 8 ? Vec2(kRightBox.x, kRightBox.y - 60) : Vec2(kLeftBox.x, kLeftBox.y - 60));
    }
}

// A refused drop answers with the soft sound, a kept one does not, in both drop styles.
TEST(RefusedDrop, AnswersWithTheSoftSoundAndAKeptDropDoesNot) {
    struct Case {
        int level;
        Vec2 refusedAt, keptAt;  // finger points (design) for the item of the first category
    };
    const Case cases[] = {
        {1, {560, 560}, {341, 327 - 60}}, {3, {500, 240}, {300, 480}}, {11, {150, 420}, {828, 51}}};
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        GameDriver g;
        Level_Base* level = openLevel(g, c.level);
        ASSERT_NE(level, nullptr);
        Vec2 from = c.level == 11 ? kShow : level->content().slots[0];
        if (c.level != 11) level->swapIntoSlot(pictureAt(level, 0), 1);
        int placed = level->Placed_Count;
        g.clearSounds();
        g.dragDesign(from, c.refusedAt);
        EXPECT_EQ(level->Placed_Count, placed);
        EXPECT_EQ(g.playCount("refused_boop.mp3"), 1);
        g.advance(0.5);
        if (auto* eleven = dynamic_cast<Level_Eleven*>(level)) {
            // the right box for the one on show
            Vec2 box = eleven->shownItem() <= 8 ? kRightBox : kLeftBox;
            g.dragDesign(from, {box.x, box.y - 60});
        } else {
            g.dragDesign(from, c.keptAt);
        }
        EXPECT_EQ(level->Placed_Count, placed + 1);
        EXPECT_EQ(g.playCount("refused_boop.mp3"), 1) << "a kept drop is quiet";
    }
}

// Closing the hint at once lets the prompt speak to its end.
TEST(HintPrompt, ClosingTheHintWhileThePromptSpeaksLetsItEnd) {
    GameDriver g;
    twig::Engine::getInstance().replaceScene(createLevelScene(1));
    g.step();
    auto* level = g.findLayer<Level_Base>();
    g.advance(1.0);
    unsigned prompt = level->Start_Vocal_Id;
    ASSERT_NE(prompt, 0u);
    g.clearSounds();
    g.tapWorld(GameDriver::worldCenter(level->Hint_Close));
    g.advance(4.0);
    for (const auto& e : g.soundsOf(AudioEvent::StopEffect)) EXPECT_NE(e.event.id, prompt);
}

// --- The hint hand ------------------------------------------------------------------------------

struct HandCase {
    int level, w, h;
};

class IdleHand : public ::testing::TestWithParam<HandCase> {};

// After six seconds without a touch the hand shows one drag, from the waiting picture to a place
// that keeps that picture; it comes again only after another long pause, and a touch hides it.
TEST_P(IdleHand, ShowsOneDragToARightPlaceAfterALongPauseAndATouchHidesIt) {
    const HandCase c = GetParam();
    std::filesystem::create_directories(std::string(PW_TEST_BINARY_DIR) + "/screens");
    GameDriver g(c.w, c.h);
    Level_Base* level = openLevel(g, c.level);
    ASSERT_NE(level, nullptr);
    Sprite* hand = level->Helper_Layer->hint_hand_2;
    ASSERT_NE(hand, nullptr);
    // readyLevel leaves the hint closed 0.4 s ago.
    g.advance(5.8);
    EXPECT_FALSE(GameDriver::isShown(hand)) << "not before the pause is over";
    ASSERT_TRUE(g.advanceUntil([&] { return GameDriver::isShown(hand); }, 1.0)) << "shown after about 6 s";
    Vec2 start = hand->getPosition();
    std::vector<Vec2> path{start};
    int shownFrames = 0;
    while (GameDriver::isShown(hand) && shownFrames < 600) {
        if (shownFrames == 50)
            g.screenshot(std::string(PW_TEST_BINARY_DIR) + "/screens/idle_hand_level" +
                         std::to_string(c.level) + "_" + std::to_string(c.w) + "x" + std::to_string(c.h) +
                         ".png");
        else
            g.step();
        ++shownFrames;
        path.push_back(hand->getPosition());
    }
    EXPECT_LT(shownFrames, 600) << "shown once, then gone";
    Vec2 end = path.back();
    EXPECT_GT(start.distance(end), 100) << "the hand drags";
    g.advance(5.0);
    EXPECT_FALSE(GameDriver::isShown(hand)) << "not again before another long pause";

    // The drag it showed, made by a finger, is kept.
    auto handToWorld = [&](Vec2 p) { return level->Helper_Layer->localToWorld(p); };
    int placed = level->Placed_Count;
    Vec2 a = handToWorld(start), b = handToWorld(end);
    g.dragWorld(a, Vec2(b.x, b.y - 60));
    EXPECT_EQ(level->Placed_Count, placed + 1) << "the hand showed a right place";

    // Again after a pause; a touch anywhere hides it at once.
    ASSERT_TRUE(g.advanceUntil([&] { return GameDriver::isShown(hand); }, 8.0));
    g.tapWorld(world(g, {600, 600}));
    EXPECT_FALSE(GameDriver::isShown(hand)) << "a touch hides it";
}

INSTANTIATE_TEST_SUITE_P(Levels, IdleHand,
                         ::testing::Values(HandCase{1, 1136, 640}, HandCase{2, 1136, 640},
                                           HandCase{3, 2340, 1080}, HandCase{7, 1136, 640},
                                           HandCase{8, 2048, 1536}, HandCase{11, 2340, 1080},
                                           HandCase{12, 2048, 1536}),
                         [](const ::testing::TestParamInfo<HandCase>& i) {
                             return "level" + std::to_string(i.param.level) + "_" +
                                    std::to_string(i.param.w) + "x" + std::to_string(i.param.h);
                         });

}  // namespace
