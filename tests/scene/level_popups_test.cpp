// The hint popup and its prompt, praise with its cooldown, the completion step, the
// level-complete popup and its buttons, and the picture for sharing.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "app/base/comman_bridge.h"
#include "app/base/game_random.h"
#include "app/base/globals.h"
#include "effects/helper_class.h"
#include "engine/audio/audio_engine.h"
#include "engine/particles/particle_system.h"
#include "engine/render/texture.h"
#include "engine/scene/engine.h"
#include "levels/level_one.h"
#include "screens/loading_screen.h"
#include "screens/main_scrren.h"
#include "tests/scene/level_support.h"
#include "tests/support/files.h"

using namespace twig;
using namespace pw_level_test;
namespace fs = std::filesystem;
using pw_test::SoundEvent;

namespace {

// Plays one good drop of the lowest filled slot, reading the order (these tests are about what
// follows the drops, not about finding baskets). The release comes 7 frames after the call.
void goodDrop(GameDriver& g, Level_One* level) {
    for (int s = 0; s < 5; ++s) {
        int i = pictureInSlot(g, level, s);
        if (i < 0) continue;
        int basket = (level->Item_Order[size_t(i)] - 1) / 8;
        drag(g, slotWorld(g, s), fingerFor(basketWorld(g, basket)));
        return;
    }
    ADD_FAILURE() << "no picture in the panel";
}

// Plays the level to its last drop and waits for the popup.
void finishLevel(GameDriver& g, Level_One* level) {
    while (level->Placed_Count < 24) {
        goodDrop(g, level);
        g.advance(0.52);
    }
    g.advance(1.0);
    ASSERT_NE(level->getChildByTag(Level_Base::kCompleteTag), nullptr);
}

std::vector<SoundEvent> praises(const GameDriver& g) {
    std::vector<SoundEvent> out;
    for (auto& s : g.soundsOf(AudioEvent::PlayEffect))
        if (s.event.file.rfind("Appri_Sound_", 0) == 0) out.push_back(s);
    return out;
}

// --- Hint popup and prompt ----------------------------------------------------------------------

TEST(LevelHint, OpensWithThePromptHalfASecondInAndIsTopmost) {
    GameDriver g;
    g.clearSounds();
    Level_One* level = startLevelOne(g);
    Node* hint = level->getChildByTag(Level_Base::kHintTag);
    ASSERT_EQ(hint, level->Hint_Layer);
    EXPECT_EQ(hint->getLocalZOrder(), 1020);
    std::vector<std::string> files;
    for (Node* c : hint->getChildren()) files.push_back(static_cast<Sprite*>(c)->getFileName());
    EXPECT_EQ(files, (std::vector<std::string>{"Black_Bg.png", "Common_Hint_Popup.png", "Common_Hint_1.png",
                                               "Setting_Close.png"}));
    EXPECT_EQ(level->Hint_Close->getPosition(), Vec2(739, 441));

    int f = framesUntil(g, [&] { return g.playCount("Start_Vocal_1.mp3") > 0; });
    EXPECT_EQ(f + 1, 30) << "0.5 s after the scene's first frame";
    auto plays = g.soundsOf(AudioEvent::PlayEffect, "Start_Vocal_1.mp3");
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(level->Start_Vocal_Id, plays[0].event.id);
    EXPECT_NE(plays[0].event.id, 0u);
}

struct CloseCase {
    const char* name;
    double closeAt;  // seconds after the scene's first frame
};

class HintClose : public ::testing::TestWithParam<CloseCase> {};

TEST_P(HintClose, LetsThePromptSpeakOnAndGoesAwayAfterAnotherGateOf035s) {
    GameDriver g;
    Level_One* level = startLevelOne(g);
    g.advance(GetParam().closeAt);
    unsigned prompt = level->Start_Vocal_Id;
    ASSERT_NE(prompt, 0u);
    g.clearSounds();
    g.tapWorld(GameDriver::worldCenter(level->Hint_Close));
    // A child who closes the hint at once still hears what to do: the prompt is not cut short.
    for (const auto& stop : g.soundsOf(AudioEvent::StopEffect)) EXPECT_NE(stop.event.id, prompt);
    EXPECT_EQ(g.playCount("tap button.mp3"), 1);
    EXPECT_FALSE(level->Touch_Listener->isEnabled());

    // A touch on the panel while the popup goes is not delivered.
    g.step(18);
    g.tapWorld(slotWorld(g, 0));
    EXPECT_EQ(g.playCount("tap button.mp3"), 1);
    EXPECT_NE(level->getChildByTag(Level_Base::kHintTag), nullptr) << "frame 20: still there";
    g.step();
    EXPECT_EQ(level->getChildByTag(Level_Base::kHintTag), nullptr) << "frame 21: 0.35 s";
    EXPECT_TRUE(level->Touch_Listener->isEnabled());
    g.touchDownWorld(slotWorld(g, 0));
    g.step();
    EXPECT_EQ(level->Picked_Slot, 1) << "play begins";
    g.touchUpWorld(slotWorld(g, 0));
    g.step();
}

INSTANTIATE_TEST_SUITE_P(Level, HintClose,
                         ::testing::Values(CloseCase{"while_speaking", 1.0},
                                           CloseCase{"after_the_prompt", 6.0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LevelHint, WhileOpenOnlyTheCloseButtonResponds) {
    GameDriver g;
    Level_One* level = startLevelOne(g);
    g.advance(1.0);
    int taps = g.playCount("tap button.mp3");
    for (Vec2 w : {slotWorld(g, 0), GameDriver::worldCenter(level->Setting_Btn), basketWorld(g, 0)}) {
        g.touchDownWorld(w);
        g.step();
        g.touchUpWorld(w);
        g.step();
    }
    EXPECT_EQ(g.playCount("tap button.mp3"), taps);
    EXPECT_EQ(level->Picked_Slot, 0);
    EXPECT_NE(level->getChildByTag(Level_Base::kHintTag), nullptr);
    g.advance(1.0);
    EXPECT_EQ(g.findLayer<Level_One>(), level) << "the settings button did not lead away";
}

// --- Praise -------------------------------------------------------------------------------------

// What the shared generator will say for drops at the given frames: each drop draws 1..3, a 1
// asks for praise 30 frames later, which plays (drawing 1..12) unless one started < 126 frames ago.
struct Predicted {
    std::vector<std::pair<int, int>> plays;  // (frame, n)
    int suppressed = 0;
};
Predicted predict(std::mt19937 engine, const std::vector<int>& dropFrames) {
    Predicted p;
    int last = -100000;
    for (int f : dropFrames) {
        if (std::uniform_int_distribution<int>(1, 3)(engine) != 1) continue;
        int at = f + 30;
        if (at - last < 126) {
            ++p.suppressed;
            continue;
        }
        p.plays.push_back({at, std::uniform_int_distribution<int>(1, 12)(engine)});
        last = at;
    }
    return p;
}

TEST(LevelPraise, OneInThreeDropsAskAndAtMostOneStartsIn21Seconds) {
    // Drops every 40 frames (0.67 s); pick a seed whose draws hit the cooldown at least once and
    // give several plays, so the test sees both sides.
    std::vector<int> frames;
    for (int k = 0; k < 24; ++k) frames.push_back(40 + k * 40);
    uint32_t seed = 1;
    Predicted want;
    for (; seed < 1000; ++seed) {
        want = predict(std::mt19937(seed), frames);
        if (want.suppressed >= 2 && want.plays.size() >= 4) break;
    }
    ASSERT_LT(seed, 1000u);

    GameDriver g;
    Level_One* level = readyLevelOne(g);
    pw::sharedRandomEngine().seed(seed);
    g.clearSounds();
    auto& d = Engine::getInstance();
    uint64_t start = d.getTotalFrames();
    std::vector<unsigned> ids;
    for (int k = 0; k < 24; ++k) {
        // The release lands on frame k * 40 after the start.
        while (int(d.getTotalFrames() - start) + 7 < frames[size_t(k)]) g.step();
        goodDrop(g, level);
    }
    g.advance(3.0);

    auto got = praises(g);
    ASSERT_EQ(got.size(), want.plays.size());
    double t0 = 0;
    for (size_t i = 0; i < got.size(); ++i) {
        char file[32];
        std::snprintf(file, sizeof file, "Appri_Sound_%d.mp3", want.plays[i].second);
        EXPECT_EQ(got[i].event.file, file);
        if (i == 0) t0 = got[0].time - want.plays[0].first / 60.0;
        EXPECT_NEAR(got[i].time - t0, want.plays[i].first / 60.0, 1e-3) << "0.5 s after its drop";
        if (i > 0) {
            EXPECT_GE(got[i].time - got[i - 1].time, 2.1 - 1e-3);
        }
    }
    // Each new praise first stops the one before.
    auto stops = g.soundsOf(AudioEvent::StopEffect);
    for (size_t i = 1; i < got.size(); ++i) {
        bool stopped = false;
        for (auto& s : stops)
            if (s.event.id == got[i - 1].event.id && s.time <= got[i].time + 1e-9) stopped = true;
        EXPECT_TRUE(stopped) << "praise " << i;
    }
    EXPECT_EQ(level->Appri_Sound_Id, got.back().event.id);
}

// --- Completion ---------------------------------------------------------------------------------

TEST(LevelCompletion, UnlocksAtOnceAndShowsThePopupOneSecondLater) {
    GameDriver g;
    Level_One* level = readyLevelOne(g);
    ASSERT_EQ(g.storeInt("Is_Level_Open_2"), 0);
    while (level->Placed_Count < 23) {
        goodDrop(g, level);
        g.advance(0.52);
    }
    EXPECT_EQ(g.storeInt("Is_Level_Open_2"), 0);
    g.clearSounds();
    goodDrop(g, level);
    EXPECT_EQ(g.storeInt("Is_Level_Open_2"), 1) << "written with the last drop";
    ASSERT_NE(level->Helper_Layer->parti_full, nullptr);
    g.step(58);  // frame 59
    EXPECT_EQ(level->getChildByTag(Level_Base::kCompleteTag), nullptr);
    EXPECT_EQ(g.playCount("cheer.mp3"), 0);
    g.step();  // frame 60: one second
    Node* popup = level->getChildByTag(Level_Base::kCompleteTag);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getLocalZOrder(), 999);
    EXPECT_EQ(g.playCount("cheer.mp3"), 1);
    EXPECT_TRUE(isParked(level->Setting_Btn)) << "the settings button goes";
    std::vector<std::string> files;
    for (Node* c : popup->getChildren()) files.push_back(static_cast<Sprite*>(c)->getFileName());
    EXPECT_EQ(files, (std::vector<std::string>{"Black_Bg.png", "Level_Complated_Popup.png",
                                               "Level_Complated_Btn_1.png", "Level_Complated_Btn_2.png",
                                               "Level_Complated_Btn_3.png", "Level_Complated_Btn_4.png"}));
    const float xs[4] = {378, 508, 639, 760};
    for (int k = 0; k < 4; ++k) EXPECT_EQ(level->Complete_Btn[k]->getPosition(), Vec2(xs[k], 243));

    // Leaving now keeps level 2 open.
    g.relaunch();
    EXPECT_EQ(g.storeInt("Is_Level_Open_2"), 1);
}

TEST(LevelCompletion, PopupLetsNothingElseRespond) {
    GameDriver g;
    Level_One* level = readyLevelOne(g);
    level->Create_Level_Complated();
    g.step();
    int taps = g.playCount("tap button.mp3");
    // The settings button is parked; its old corner, the panel and the field do nothing.
    for (Vec2 w : {g.viewPointToWorld(56, 592), slotWorld(g, 0), basketWorld(g, 1)}) g.tapWorld(w);
    EXPECT_EQ(g.playCount("tap button.mp3"), taps);
    EXPECT_EQ(level->Picked_Slot, 0);
}

struct ButtonCase {
    const char* name;
    int button;  // 1..3
};

class CompleteButton : public ::testing::TestWithParam<ButtonCase> {};

TEST_P(CompleteButton, LeadsAwayHalfASecondLaterWithAQuarterSecondFade) {
    const ButtonCase& c = GetParam();
    GameDriver g;
    FixedClock clock(1'900'000'000);
    Level_One* level = readyLevelOne(g);
    level->Create_Level_Complated();
    g.step();
    auto before = level->Item_Order;
    Scene* levelScene = g.scene();
    clock.set(1'900'000'007);
    int taps = g.playCount("tap button.mp3");
    g.tapWorld(GameDriver::worldCenter(level->Complete_Btn[c.button - 1]));
    EXPECT_EQ(g.playCount("tap button.mp3") - taps, 1);
    EXPECT_FALSE(level->Touch_Listener->isEnabled());
    // A second press during the wait is not delivered.
    g.tapWorld(GameDriver::worldCenter(level->Complete_Btn[0]));
    EXPECT_EQ(g.playCount("tap button.mp3") - taps, 1);
    g.step(28);  // frame 30: asked for
    EXPECT_FALSE(Engine::getInstance().isInTransition());
    g.step();
    EXPECT_TRUE(Engine::getInstance().isInTransition());
    g.step(15);
    EXPECT_FALSE(Engine::getInstance().isInTransition());
    EXPECT_NE(g.scene(), levelScene);
    switch (c.button) {
        case 1:
            EXPECT_NE(g.findLayer<Main_Scrren>(), nullptr);
            break;
        case 2:
            EXPECT_NE(g.findLayer<Loading_Screen>(), nullptr);
            break;
        case 3: {
            Level_One* replay = g.findLayer<Level_One>();
            ASSERT_NE(replay, nullptr);
            EXPECT_NE(replay, level);
            EXPECT_NE(replay->getChildByTag(Level_Base::kHintTag), nullptr) << "a fresh hint";
            EXPECT_EQ(replay->Placed_Count, 0);
            EXPECT_NE(replay->Item_Order, before) << "a new order";
            EXPECT_EQ(g.storeInt("Is_Level_Open_2"), 0) << "the replay writes nothing";
            break;
        }
        default:
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(Level, CompleteButton,
                         ::testing::Values(ButtonCase{"home", 1}, ButtonCase{"level_select", 2},
                                           ButtonCase{"replay", 3}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Picture sharing ----------------------------------------------------------------------------

struct Image {
    std::string rgba;
    int w = 0, h = 0;
    bool load(const std::string& path) { return decodePNG(pw_test::readFile(path), rgba, w, h); }
    // Mean of |a - b| over the RGB of a rectangle (pixels, origin top-left).
    double diff(const Image& o, int x0, int y0, int x1, int y1) const {
        double sum = 0;
        long n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                for (int c = 0; c < 3; ++c, ++n)
                    sum += std::abs(int(uint8_t(rgba[size_t((y * w + x) * 4 + c)])) -
                                    int(uint8_t(o.rgba[size_t((y * w + x) * 4 + c)])));
        return n ? sum / double(n) : 0;
    }
};

TEST(LevelShare, PictureShowsTheFinishedFieldWithoutThePopup) {
    GameDriver g;
    Level_One* level = readyLevelOne(g);
    finishLevel(g, level);
    g.advance(2.0);  // the confetti is on its way; sparkles are over
    std::string dir = g.dataDir() + "/";
    ASSERT_TRUE(g.screenshot(dir + "with_popup.png"));
    // The field as it is, with the popup and confetti taken away by hand.
    level->Complete_Layer->setVisible(false);
    level->Helper_Layer->parti_full->setVisible(false);
    ASSERT_TRUE(g.screenshot(dir + "field.png"));
    level->Complete_Layer->setVisible(true);
    level->Helper_Layer->parti_full->setVisible(true);

    ASSERT_FALSE(isShareRunning);
    g.host().clear();
    g.tapWorld(GameDriver::worldCenter(level->Complete_Btn[3]));  // the capture is written on this frame
    EXPECT_TRUE(isShareRunning);
    // The loading indicator first, then the share sheet with the picture's full path.
    EXPECT_EQ(g.host().methodNames(), (std::vector<std::string>{"showLoadingBar", "sharePhoto"}));
    auto sheets = g.host().callsOf("sharePhoto");
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(sheets[0].arg, dir + "Saved_Image.png");
    Image shot, field, popup;
    ASSERT_TRUE(shot.load(dir + "Saved_Image.png"));
    ASSERT_TRUE(field.load(dir + "field.png"));
    ASSERT_TRUE(popup.load(dir + "with_popup.png"));
    EXPECT_EQ(shot.w, 1136);
    EXPECT_EQ(shot.h, 640);
    // Where the popup stands, the picture shows the field: placed pictures in basket 1 and the
    // middle of the screen.
    int bx0 = 183, by0 = 640 - 438, bx1 = 499, by1 = 640 - 216;
    EXPECT_LT(shot.diff(field, bx0, by0, bx1, by1), 3.0);
    EXPECT_LT(shot.diff(field, 400, 200, 736, 440), 3.0);
    EXPECT_GT(shot.diff(popup, 400, 200, 736, 440), 20.0) << "the popup is not in the picture";
    EXPECT_GT(shot.diff(popup, bx0, by0, bx1, by1), 20.0) << "nor its dark backdrop";

    // Back for the child at once, with the button still working.
    EXPECT_TRUE(level->Complete_Layer->isVisible());
    EXPECT_TRUE(level->Helper_Layer->parti_full->isVisible());
    EXPECT_NE(level->getChildByTag(Level_Base::kCompleteTag), nullptr);
}

struct ShareCase {
    const char* name;
    float adScaleRatio;
    bool captureFails;
    float scaleAfter;
};

class ShareSqueeze : public ::testing::TestWithParam<ShareCase> {};

TEST_P(ShareSqueeze, CaptureUnsqueezesAndOnlyASuccessRestoresTheBannerSqueeze) {
    const ShareCase& c = GetParam();
    GameDriver g;
    Level_One* level = readyLevelOne(g);
    level->Create_Level_Complated();
    g.step();
    // As the ad layer leaves it with a banner up.
    CommanBridge::getInstance()->SetFloatUserDefault("AdScaleRatio", c.adScaleRatio);
    g.scene()->setScaleY(c.adScaleRatio);
    std::string file = g.dataDir() + "/Saved_Image.png";
    if (c.captureFails) fs::create_directories(file);  // nothing can be written there

    g.host().clear();
    g.tapWorld(GameDriver::worldCenter(level->Complete_Btn[3]));
    EXPECT_TRUE(isShareRunning);
    EXPECT_EQ(g.host().count("showLoadingBar"), 1);
    EXPECT_EQ(g.host().count("sharePhoto"), c.captureFails ? 0 : 1) << "a failed capture opens no sheet";
    EXPECT_FLOAT_EQ(g.scene()->getScaleY(), c.scaleAfter);
    EXPECT_EQ(fs::is_regular_file(file), !c.captureFails);
    EXPECT_TRUE(level->Complete_Layer->isVisible());
    EXPECT_TRUE(g.logContains("captureScreen: cannot write") == c.captureFails);
}

INSTANTIATE_TEST_SUITE_P(Level, ShareSqueeze,
                         ::testing::Values(ShareCase{"no_banner", 1.0f, false, 1.0f},
                                           ShareCase{"banner_restored", 0.9f, false, 0.9f},
                                           ShareCase{"failed_capture_stays_full_height", 0.9f, true, 1.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
