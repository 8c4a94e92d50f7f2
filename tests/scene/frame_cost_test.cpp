// What a frame costs the rasteriser, screen by screen: the game as shipped (the renderer saving
// work, pictures on shared pages) draws the same picture as the plain way (every quad as queued,
// each picture a texture of its own), in far fewer draw calls and with less blending and texture
// sampling; and the pictures of a scene go when the scene does.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "engine/audio/audio_engine.h"
#include "engine/render/texture.h"
#include "levels/levels.h"
#include "screens/level_screen.h"
#include "screens/main_scrren.h"
#include "tests/e2e/child_bot.h"
#include "tests/scene/level_support.h"

using namespace twig;
using namespace pw_level_test;
namespace fs = std::filesystem;

namespace {

struct Shot {
    std::string rgba;
    int w = 0, h = 0;
    RenderStats stats;
};

// Draws the running scene as it stands, one way or the other, and reads the screen back.
Shot drawNow(bool saving) {
    auto& d = Engine::getInstance();
    Renderer& r = d.getRenderer();
    r.setSavingWork(saving);
    r.setProjectionSize(d.getVisibleSize());
    r.beginFrame();
    d.getRunningScene()->visit(r, AffineTransform(), 255);
    r.render();
    Shot s;
    s.stats = r.getStats();
    EXPECT_TRUE(r.readScreenPixels(s.rgba, s.w, s.h));
    r.setSavingWork(true);
    return s;
}

void writeShot(const Shot& s, const std::string& name) {
    fs::path dir = fs::path(PW_TEST_BINARY_DIR) / "screenshots" / "frame_cost";
    fs::create_directories(dir);
    writePNG((dir / (name + ".png")).string(), reinterpret_cast<const unsigned char*>(s.rgba.data()), s.w,
             s.h);
}

// Channels that differ by more than 2 (blending and filtering round differently).
::testing::AssertionResult samePicture(const Shot& a, const Shot& b) {
    if (a.rgba.size() != b.rgba.size() || a.rgba.empty())
        return ::testing::AssertionFailure() << "sizes differ";
    int off = 0, worst = 0;
    for (size_t i = 0; i < a.rgba.size(); ++i) {
        int d = std::abs(int((unsigned char)a.rgba[i]) - int((unsigned char)b.rgba[i]));
        worst = std::max(worst, d);
        off += d > 2;
    }
    if (off == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << off << " channels off by more than 2 (worst " << worst << ")";
}

void toMenu(GameDriver& g) {
    g.advanceUntil([&] { return g.findLayer<Main_Scrren>() != nullptr; }, 3.5);
    g.advance(0.5);
}

// A level opened from nothing, its hint popup up.
void openLevel(GameDriver& g, int n) {
    Engine::getInstance().replaceScene(createLevelScene(n));
    g.step();
    g.advance(1.0);
}

struct Screen {
    const char* name;
    bool level;  // a level frame: a handful of draw calls
    // Nothing random on it (sparkles draw fresh seeds each launch), so two launches compare.
    bool repeatable;
    std::function<void(GameDriver&)> reach;
};

void PrintTo(const Screen& s, std::ostream* os) { *os << s.name; }

const Screen kScreens[] = {
    {"splash", false, true, [](GameDriver& g) { g.advance(1.0); }},
    {"menu", false, true, toMenu},
    {"level_select", false, true,
     [](GameDriver& g) {
         toMenu(g);
         Engine::getInstance().replaceScene(Level_Screen::createScene());
         g.advance(2.5);
     }},
    {"level1_hint", true, true,
     [](GameDriver& g) {
         startLevelOne(g);
         g.advance(1.0);
     }},
    {"level1_playing", true, false,
     [](GameDriver& g) {
         Level_One* level = readyLevelOne(g);
         for (int k = 0; k < 9; ++k) dropNext(g, level);
         g.advance(1.0);
     }},
    // The board, strip and show levels' own pictures (boards, bands, a big show picture), for
    // the picture alone (every level's draws are counted below).
    {"level4_hint", false, true, [](GameDriver& g) { openLevel(g, 4); }},
    {"level7_hint", false, true, [](GameDriver& g) { openLevel(g, 7); }},
    {"level9_hint", false, true, [](GameDriver& g) { openLevel(g, 9); }},
    {"level12_hint", false, true, [](GameDriver& g) { openLevel(g, 12); }},
    {"level1_complete", true, false,
     [](GameDriver& g) {
         Level_One* level = readyLevelOne(g);
         while (level->Placed_Count < 24) dropNext(g, level);
         g.advance(0.3);
     }},
};

class FrameCost : public ::testing::TestWithParam<Screen> {
protected:
    void TearDown() override { PictureCache::getInstance().setSharedPages(true); }

    // A launch brought to the screen, the same each time.
    void reach(GameDriver& g) {
        std::srand(7);
        pw::resetShuffleEngineForTests();
        pw::sharedRandomEngine().seed(7);
        GetParam().reach(g);
    }
    FixedClock clock{1700000000};
};

TEST_P(FrameCost, SavingWorkDrawsTheSamePictureForLess) {
    Shot plain, first, saving;
    {
        GameDriver g(1136, 640);
        reach(g);
        plain = drawNow(false);
        // Saving work twice over: the second frame must show nothing the first left behind; the
        // costs are the second's.
        first = drawNow(true);
        saving = drawNow(true);
    }
    writeShot(saving, std::string(GetParam().name));
    EXPECT_TRUE(samePicture(plain, first));
    EXPECT_TRUE(samePicture(plain, saving));

    EXPECT_GT(saving.stats.drawCalls, 0);
    // (A popup's opaque middle drawn unblended apart from its rim may take back a draw that
    // batching saved.)
    EXPECT_LE(saving.stats.drawCalls, plain.stats.drawCalls);
    EXPECT_LE(saving.stats.textureSwitches, saving.stats.drawCalls);
    if (GetParam().level) {
        EXPECT_LT(saving.stats.drawCalls, 10) << "a level frame is a handful of draws";
    }
    // Every screen has an opaque picture behind it, drawn without blending; the see-through
    // margins of the pictures are left out (a tenth of a screen and more in a level).
    const double screen = 1136.0 * 640.0;
    EXPECT_LE(saving.stats.area, plain.stats.area + screen * 0.01);
    if (GetParam().level) {
        EXPECT_LT(saving.stats.area, plain.stats.area - screen * 0.1);
    }
    EXPECT_LT(saving.stats.blendedArea, plain.stats.blendedArea - screen * 0.9);

    if (!GetParam().repeatable) return;
    // And as drawn before pictures shared pages: each its own texture, every quad as queued.
    PictureCache::getInstance().setSharedPages(false);
    GameDriver g(1136, 640);
    reach(g);
    Shot before = drawNow(false);
    EXPECT_TRUE(samePicture(before, saving)) << "pictures on pages";
    EXPECT_GT(before.stats.textureSwitches, saving.stats.textureSwitches);
}

INSTANTIATE_TEST_SUITE_P(Screens, FrameCost, ::testing::ValuesIn(kScreens),
                         [](const auto& info) { return std::string(info.param.name); });

// Every level, played by touches, at the three moments that draw the most: the hint popup up,
// mid-game, and complete with the confetti falling over the popup. Each frame drawn whole (every
// layer, nothing kept from the frame before) is a handful of draw calls, the big see-through
// layers, the panel, the popups and the particles on the level's one page, and the same picture
// as every quad drawn as queued.
class LevelFrames : public ::testing::TestWithParam<int> {
protected:
    FixedClock clock{1700000000};
};

TEST_P(LevelFrames, EachIsAHandfulOfDrawsAndTheSamePicture) {
    const int n = GetParam();
    GameDriver g(1136, 640);
    std::srand(7);
    pw::resetShuffleEngineForTests();
    pw::sharedRandomEngine().seed(7);
    auto check = [&](const char* moment) {
        SCOPED_TRACE(moment);
        Shot plain = drawNow(false);
        drawNow(true);  // makes the copies of the backgrounds that stay put
        Shot saving = drawNow(true);
        EXPECT_TRUE(samePicture(plain, saving));
        EXPECT_LT(saving.stats.drawCalls, 10) << "a level frame is a handful of draws";
        EXPECT_LE(saving.stats.textureSwitches, saving.stats.drawCalls);
    };
    openLevel(g, n);
    ASSERT_TRUE(pw_bot::hintShown(g));
    check("hint popup");
    pw_bot::closeHint(g);
    EXPECT_EQ(pw_bot::ChildBot(g, n).play(3), 3);
    g.advance(1.0);
    check("mid-game");
    pw_bot::ChildBot(g, n).play();
    g.advance(0.5);
    ASSERT_TRUE(pw_bot::popupShown(g));
    check("complete, confetti");
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelFrames, ::testing::Range(1, 13),
                         [](const auto& info) { return "level" + std::to_string(info.param); });

// The hint's dimmer is one colour: a flat quad, nothing sampled. Parked pictures and pictures
// off the screen reach no draw call.
TEST(FrameCostLevel, DimmerIsFlatAndParkedPicturesAreLeftOut) {
    GameDriver g(1136, 640);
    Level_One* level = startLevelOne(g);
    g.advance(1.0);
    Shot hint = drawNow(true);
    const double screen = 1136.0 * 640.0;
    EXPECT_LT(hint.stats.texturedArea, hint.stats.area - screen * 0.95) << "the dimmer samples no texture";

    int parked = 0;
    for (Sprite* s : level->Main_Item)
        if (isParked(s)) ++parked;
    ASSERT_GT(parked, 0) << "Level 1 keeps its waiting pictures parked";
    EXPECT_GE(hint.stats.culled, parked);
}

// Back in the menu after a level, the cache keeps what the menu shows and no more, whichever
// more-apps icons it has turned to (they go on the menu's one page; the icon order is drawn
// from the clock, so the second visit turns to other icons).
TEST(FrameCostMemory, TexturesBackInTheMenuAreTheMenusOwn) {
    FixedClock clock(1700000000);
    GameDriver g(1136, 640);
    toMenu(g);
    g.advance(12.0);  // two icon changes
    auto& cache = PictureCache::getInstance();
    const size_t menuOwn = cache.getBytes();
    ASSERT_GT(menuOwn, 0u);
    EXPECT_EQ(cache.getPageCount(), 1u);

    Level_One* level = readyLevelOne(g);
    for (int k = 0; k < 3; ++k) dropNext(g, level);
    EXPECT_GT(cache.getBytes(), menuOwn) << "the level's pictures are loaded";
    clock.set(1700000777);
    Engine::getInstance().replaceScene(Main_Scrren::createScene());
    g.step(2);
    EXPECT_EQ(cache.getBytes(), menuOwn);
    g.advance(12.0);
    EXPECT_EQ(cache.getBytes(), menuOwn);
    EXPECT_EQ(cache.getPageCount(), 1u);
}

// A level's voice line is decoded while the level runs and goes with it; the next visit plays it
// again from the same samples.
TEST(FrameCostMemory, AVoiceLineGoesWithItsLevelAndComesBackTheSame) {
    GameDriver g(1136, 640);
    auto& audio = AudioEngine::getInstance();
    const std::string line = "Start_Vocal_1.mp3";
    auto playsOfLine = [&] { return g.soundsOf(AudioEvent::PlayEffect, line).size(); };
    toMenu(g);
    Level_One* level = startLevelOne(g);
    ASSERT_TRUE(g.advanceUntil([&] { return playsOfLine() == 1; }, 2.0));
    const std::string samples = audio.getDecodedSamples(line);
    EXPECT_GT(samples.size(), 44100u * 4) << "over a second of it, decoded for the device";
    closeHint(g, level);  // stops the line
    const size_t inLevel = audio.getDecodedEffectBytes();
    Engine::getInstance().replaceScene(Main_Scrren::createScene());
    g.step(2);
    EXPECT_TRUE(audio.getDecodedSamples(line).empty());
    EXPECT_LE(audio.getDecodedEffectBytes(), inLevel - samples.size());

    startLevelOne(g);
    ASSERT_TRUE(g.advanceUntil([&] { return playsOfLine() == 2; }, 2.0));
    EXPECT_TRUE(g.soundsOf(AudioEvent::PlayEffect, line).back().event.ok);
    EXPECT_TRUE(audio.getDecodedSamples(line) == samples);
}

// Level 1 with its hint popup holds the same textures whether it was reached from the menu or
// straight from the launch: nothing of the menu stays for the pictures the two share.
TEST(FrameCostMemory, LevelOneKeepsNothingOfTheMenu) {
    FixedClock clock(1700000000);
    auto& cache = PictureCache::getInstance();
    auto levelBytes = [&](bool viaMenu) {
        GameDriver g(1136, 640);
        if (viaMenu)
            toMenu(g);
        else
            g.advance(0.2);  // the splash showing
        startLevelOne(g);
        g.advance(1.0);
        EXPECT_TRUE(g.findLayer<Level_One>()->getChildByTag(Level_Base::kHintTag)) << "the hint shows";
        return std::pair(cache.getBytes(), cache.getPageCount());
    };
    auto straight = levelBytes(false);
    EXPECT_EQ(levelBytes(true), straight);
}

}  // namespace
