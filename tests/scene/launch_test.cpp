// Launching the game: the layout of every screen shape, the store on first and later launches,
// the volume rules and a damaged store.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "app/base/comman_bridge.h"
#include "app/base/globals.h"
#include "app/base/layout.h"
#include "app/game_application.h"
#include "engine/audio/audio_engine.h"
#include "engine/render/texture.h"
#include "engine/scene/engine.h"
#include "engine/scene/sprite.h"
#include "engine/store/user_default.h"
#include "tests/support/game_driver.h"
#include "tests/support/screen_layout.h"
#include "tests/support/store_lock.h"

using namespace twig;
using namespace pw_test;
namespace fs = std::filesystem;

namespace {

// Each parameter carries the screen's pixel size (w, h), the visible size expected in points
// (viewW, viewH) and the offset expected of the game layer, so one test body serves every screen
// shape.
class LayoutTest : public ::testing::TestWithParam<ScreenLayout> {};

// The centre of the pixels of one colour in the last frame, in view pixels (origin top-left).
Vec2 centreOfColour(int r, int g, int b) {
    // The result is the mean position of the matching pixels, which is the square's centre only
    // while nothing else on the screen has that colour.
    std::string rgba;
    int w = 0, h = 0;
    EXPECT_TRUE(Engine::getInstance().getRenderer().readScreenPixels(rgba, w, h));
    double sx = 0, sy = 0;
    long n = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Four bytes a pixel, row after row: on a screen 1136 wide, the pixel x = 2, y = 1
            // starts at byte (1136 + 2) * 4 = 4552.
            const auto* p = reinterpret_cast<const unsigned char*>(&rgba[size_t(y * w + x) * 4]);
            if (std::abs(p[0] - r) < 8 && std::abs(p[1] - g) < 8 && std::abs(p[2] - b) < 8)
                sx += x, sy += y, ++n;
        }
    // With no match the answer is (-1, -1), which lies far enough from the points expected below
    // to fail their 1.5 pixel tolerance, so a square that was not drawn cannot pass.
    return n ? Vec2(float(sx / n), float(sy / n)) : Vec2(-1, -1);
}

// The buffer starts as all 0xff and the loop writes the first three bytes of each pixel only, so
// the fourth, alpha, stays 255 and the square is opaque. A see-through square would blend with
// what lies behind it and miss the colour match.
Sprite* solidSquare(Rgb8 c, int size) {
    std::string px(size_t(size * size * 4), '\xff');
    for (int i = 0; i < size * size; ++i)
        px[size_t(i) * 4] = char(c.r), px[size_t(i) * 4 + 1] = char(c.g), px[size_t(i) * 4 + 2] = char(c.b);
    auto* tex = Texture::createWithRGBA(reinterpret_cast<const unsigned char*>(px.data()), size, size);
    return Sprite::createWithTexture(tex);
}

// Checks the layout twice: first the numbers the launch left in the globals and the engine, then
// where two coloured squares really land in the pixels of a drawn frame.
TEST_P(LayoutTest, GlobalsAndPlacementOnTheRealScreen) {
    const ScreenLayout& c = GetParam();
    GameDriver g(c.w, c.h);
    // Must be on before the frames that are read back, since the check below looks at real pixels.
    g.setRasterizing(true);
    expectLaidOutFor(c);
    EXPECT_EQ(screenSize, c.w < c.h ? Size(640, 1136) : Size(1136, 640));
    // The view's visible area is the same area in points.
    EXPECT_NEAR(Engine::getInstance().getVisibleSize().width, c.viewW, 0.01);
    EXPECT_NEAR(Engine::getInstance().getVisibleSize().height, c.viewH, 0.01);

    // A red square at design point (568, 320) of a game layer, a blue one at view point (56, 592).
    Scene* scene = Scene::create();
    Layer* sceneLayer = Layer::create();
    scene->addChild(sceneLayer);
    Layer* game = Layer::create();
    // The red square sits in this shifted layer and so takes design points; the blue one hangs
    // directly on the unshifted scene layer and takes view points. Swapping the parents would add
    // or drop the offset.
    game->setPosition(layout::gameLayerOffset());
    sceneLayer->addChild(game);
    Sprite* red = solidSquare({255, 0, 0}, 20);
    red->setPosition(layout::designPoint(568, 320));
    game->addChild(red);
    Sprite* blue = solidSquare({0, 0, 255}, 20);
    blue->setPosition(layout::viewPoint(56, 592));
    sceneLayer->addChild(blue);
    Engine::getInstance().replaceScene(scene);
    // The new scene has to be drawn before the pixels are read, otherwise the colours would be
    // looked for in a frame of the scene before.
    g.step(2);

    // Design point (568, 320) is the centre of every screen.
    Vec2 r = centreOfColour(255, 0, 0);
    EXPECT_NEAR(r.x, c.w / 2.0, 1.5);
    EXPECT_NEAR(r.y, c.h / 2.0, 1.5);
    // A view point keeps its relative place: x 56/1136 of the width, y (640-592)/640 from the top
    // (in portrait the frame is 640 x 1136).
    Vec2 b = centreOfColour(0, 0, 255);
    // On 1920 x 1080 the blue square is expected at x = 56 / 1136 * 1920 = 94.6 and y = (1 - 592 /
    // 640) * 1080 = 81. The y is turned over because view points count from the bottom and pixels
    // from the top.
    float fw = c.w < c.h ? 640.0f : 1136.0f, fh = c.w < c.h ? 1136.0f : 640.0f;
    EXPECT_NEAR(b.x, 56.0f / fw * float(c.w), 1.5);
    EXPECT_NEAR(b.y, (1 - 592.0f / fh) * float(c.h), 1.5);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, LayoutTest,
    ::testing::Values(ScreenLayout{1920, 1080, 1137.78f, 640, 0.889f, 0, 0},  // just wider than the frame
                      kLongPhone, kTablet, ScreenLayout{2560, 1600, 1136, 710, 0, 35, 0},  // 16:10 tablet
                      ScreenLayout{1136, 640, 1136, 640, 0, 0, 0},  // exactly the frame
                      kPortrait),
    [](const auto& info) { return sizeName(info.param); });

TEST(LaunchStore, FirstLaunchWritesTheDefaults) {
    // Making the driver already launches the game, so the store can be looked at without a single
    // step.
    GameDriver g;
    EXPECT_TRUE(g.storeBool("isGameLaunchFirstTime"));
    EXPECT_TRUE(g.storeBool("isMusicOn"));
    EXPECT_TRUE(g.storeBool("isSoundOn"));
    // Presence is checked apart from the value, because the point is that the default was written
    // and not only that 0 is read.
    EXPECT_TRUE(g.storeHas("isReviewCancle"));
    EXPECT_EQ(g.storeInt("isReviewCancle"), 0);
    EXPECT_EQ(g.storeInt("Is_Level_Open_1"), 1);
    for (int n = 2; n <= 12; ++n) {
        std::string key = "Is_Level_Open_" + std::to_string(n);
        EXPECT_TRUE(g.storeHas(key)) << key;
        EXPECT_EQ(g.storeInt(key), 0) << key;
    }
    EXPECT_EQ(g.storeFloat("AdScaleRatio"), 1.0f);
    EXPECT_TRUE(isMusicOn);
    EXPECT_TRUE(isSoundOn);
    EXPECT_FLOAT_EQ(AudioEngine::getInstance().getBackgroundMusicVolume(), 0.01f);
    EXPECT_FLOAT_EQ(AudioEngine::getInstance().getEffectsVolume(), 0.5f);
}

TEST(LaunchStore, LaterLaunchKeepsProgressAndSwitches) {
    struct Case {
        int reviewBefore, reviewAfter;
    };
    // A stored review answer of 1 outlives the launch, while 2 goes back to 0 and 0 stays as it
    // is.
    for (Case c : {Case{1, 1}, Case{2, 0}, Case{0, 0}}) {
        SCOPED_TRACE(c.reviewBefore);
        GameDriver g;
        auto* bridge = CommanBridge::getInstance();
        bridge->SetIntUserDefault("Is_Level_Open_2", 1);
        bridge->SetIntUserDefault("Is_Level_Open_5", 1);
        bridge->SetBoolUserDefault("isMusicOn", false);
        bridge->SetBoolUserDefault("isSoundOn", false);
        bridge->SetIntUserDefault("isReviewCancle", c.reviewBefore);
        // Unlike the progress and the switches, this value is not kept: 0.9 is stored here and the
        // launch puts 1.0 back.
        bridge->SetFloatUserDefault("AdScaleRatio", 0.9f);
        g.relaunch();
        EXPECT_EQ(g.storeInt("Is_Level_Open_1"), 1);
        EXPECT_EQ(g.storeInt("Is_Level_Open_2"), 1);
        EXPECT_EQ(g.storeInt("Is_Level_Open_3"), 0);
        EXPECT_EQ(g.storeInt("Is_Level_Open_5"), 1);
        EXPECT_FALSE(g.storeBool("isMusicOn"));
        EXPECT_FALSE(g.storeBool("isSoundOn"));
        EXPECT_EQ(g.storeInt("isReviewCancle"), c.reviewAfter);
        EXPECT_EQ(g.storeFloat("AdScaleRatio"), 1.0f);
        EXPECT_FALSE(isMusicOn);
        EXPECT_FALSE(isSoundOn);
        EXPECT_EQ(AudioEngine::getInstance().getBackgroundMusicVolume(), 0.0f);
        // Effects that are switched off sit at 0.001 and not at 0, whereas music goes to exactly
        // 0.
        EXPECT_FLOAT_EQ(AudioEngine::getInstance().getEffectsVolume(), 0.001f);
    }
}

TEST(LaunchStore, LevelOneOpensEvenWhenTheStoreSaysOtherwise) {
    GameDriver g;
    CommanBridge::getInstance()->SetIntUserDefault("Is_Level_Open_1", 0);
    g.relaunch();
    EXPECT_EQ(g.storeInt("Is_Level_Open_1"), 1);
}

// A store with the first-launch marker but without some defaults (an older build was cut between
// them): the missing ones are filled at launch, whatever the marker says, and what is there stays.
TEST(LaunchStore, MissingDefaultsAreFilledWhateverTheMarkerSays) {
    struct Case {
        const char* name;
        std::vector<std::string> dropped;
    };
    std::vector<std::string> levels;
    for (int n = 1; n <= 12; ++n) levels.push_back("Is_Level_Open_" + std::to_string(n));
    // The first row lists only the switches and the review answer; the level keys are added to it
    // in the loop, so that nothing but the marker is left of the defaults.
    const Case cases[] = {
        {"only the marker", {"isMusicOn", "isSoundOn", "isReviewCancle"}},
        {"no switches", {"isMusicOn", "isSoundOn"}},
        {"no sound switch", {"isSoundOn"}},
        {"no review answer", {"isReviewCancle"}},
        {"no level keys", levels},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameDriver g;
        auto* bridge = CommanBridge::getInstance();
        // Level 3 and the review answer get values other than their defaults, so that a kept value
        // (1) can be told from one filled in again (0).
        bridge->SetIntUserDefault("Is_Level_Open_3", 1);
        bridge->SetIntUserDefault("isReviewCancle", 1);
        std::vector<std::string> dropped = c.dropped;
        if (std::string(c.name) == "only the marker")
            dropped.insert(dropped.end(), levels.begin(), levels.end());
        // The callback runs between the two launches. It drops the keys, flushes the deletions and
        // then destroys the instance, so that the launch that follows starts from a store without
        // them.
        g.relaunchWith([&](const std::string&) {
            for (const std::string& key : dropped) UserDefault::getInstance().deleteValueForKey(key);
            UserDefault::getInstance().flush();
            UserDefault::destroyInstance();
        });
        EXPECT_TRUE(g.storeBool("isGameLaunchFirstTime"));
        EXPECT_TRUE(g.storeBool("isMusicOn"));
        EXPECT_TRUE(g.storeBool("isSoundOn"));
        EXPECT_TRUE(isMusicOn);
        EXPECT_TRUE(isSoundOn);
        EXPECT_FLOAT_EQ(AudioEngine::getInstance().getBackgroundMusicVolume(), 0.01f);
        EXPECT_FLOAT_EQ(AudioEngine::getInstance().getEffectsVolume(), 0.5f);
        for (const std::string& key : levels) EXPECT_TRUE(g.storeHas(key)) << key;
        EXPECT_EQ(g.storeInt("Is_Level_Open_1"), 1);
        // The level keys are dropped all together or not at all, so looking for one of them is
        // enough. In the row "no switches" level 3 must still be 1, in "no level keys" it must be
        // 0.
        bool levelsDropped = std::find(dropped.begin(), dropped.end(), "Is_Level_Open_3") != dropped.end();
        EXPECT_EQ(g.storeInt("Is_Level_Open_3"), levelsDropped ? 0 : 1) << "an unlocked level stays open";
        bool reviewDropped = std::find(dropped.begin(), dropped.end(), "isReviewCancle") != dropped.end();
        EXPECT_TRUE(g.storeHas("isReviewCancle"));
        EXPECT_EQ(g.storeInt("isReviewCancle"), reviewDropped ? 0 : 1);
    }
    // A player who switched the sound off keeps it off.
    GameDriver g;
    GameApplication::setMusicStatus(false);
    GameApplication::setSoundStatus(false);
    g.relaunchWith([](const std::string&) {
        // One missing key makes the launch fill in a default, which must not switch the stored
        // music and sound back on.
        UserDefault::getInstance().deleteValueForKey("Is_Level_Open_7");
        UserDefault::destroyInstance();
    });
    EXPECT_FALSE(g.storeBool("isMusicOn"));
    EXPECT_FALSE(g.storeBool("isSoundOn"));
    EXPECT_TRUE(g.storeHas("Is_Level_Open_7"));
}

// Another program holds the store when the game starts and lets go two seconds later: the game
// plays on meanwhile, and the progress it made lands on disk once the file is free.
TEST(LaunchStore, AStoreHeldAtLaunchIsTakenOnceFreeWithTheProgressMade) {
    GameDriver g;
    // Declared outside the callback so that the lock outlives it and is still held while the game
    // launches.
    std::unique_ptr<OtherProgramLock> lock;
    g.relaunchWith([&](const std::string& dir) {
        lock = std::make_unique<OtherProgramLock>(dir + "/settings.sqlite", false, 2.0);
    });
    // Without a real lock the rest would pass or fail for the wrong reason, so the test stops
    // here.
    ASSERT_TRUE(lock->locked());
    EXPECT_TRUE(UserDefault::getInstance().isWaitingForFile());
    EXPECT_EQ(g.storeInt("Is_Level_Open_1"), 1);
    g.step(2);
    ASSERT_NE(Engine::getInstance().getRunningScene(), nullptr) << "the first frames are drawn meanwhile";
    // What finishing level 1 writes.
    CommanBridge::getInstance()->SetIntUserDefault("Is_Level_Open_2", 1);
    // Reads the file through a connection of its own, so it sees what is on disk and not what the
    // game holds in memory. A failed open, a failed query or a missing row leaves value at -1 and
    // counts as not saved.
    auto onDisk = [&] {
        sqlite3* db = nullptr;
        int value = -1;
        if (sqlite3_open_v2((g.dataDir() + "/settings.sqlite").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) ==
            SQLITE_OK) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(db, "SELECT value FROM settings WHERE key = 'Is_Level_Open_2'", -1, &st,
                                   nullptr) == SQLITE_OK &&
                sqlite3_step(st) == SQLITE_ROW)
                value = sqlite3_column_int(st, 0);
            // The statement has to be finalized before the close, since SQLite refuses to close a
            // connection with open statements. Both calls accept null, so the failure paths need
            // no branch.
            sqlite3_finalize(st);
        }
        sqlite3_close(db);
        return value == 1;
    };
    EXPECT_FALSE(onDisk());
    // Game frames until the file has it; the bound on real time only stops a broken store from
    // hanging the suite.
    for (int i = 0; i < 2000 && !UserDefault::getInstance().isPersistent(); ++i) {
        g.step();
        usleep(5000);
    }
    EXPECT_TRUE(UserDefault::getInstance().isPersistent());
    EXPECT_TRUE(onDisk()) << "while the game still runs";
    EXPECT_TRUE(g.logContains("is free again"));
    EXPECT_TRUE(g.host().callsOf("showSaveErrorMessage").empty()) << "nothing was lost: no note";
    lock->release();
    // A last launch with the lock gone shows that the progress comes back from the file.
    g.relaunch();
    EXPECT_EQ(g.storeInt("Is_Level_Open_2"), 1);
    EXPECT_TRUE(g.storeBool("isMusicOn"));
}

TEST(LaunchStore, DamagedStoreIsKeptAsideAndTheGameStartsFresh) {
    GameDriver g;
    CommanBridge::getInstance()->SetIntUserDefault("Is_Level_Open_4", 1);
    g.relaunchWith([](const std::string& dir) {
        // The 4096 bytes replace the whole file and have no SQLite header. The temporary stream
        // closes at the end of the statement, and the write-ahead files go too, so SQLite cannot
        // bring back pages from them.
        std::ofstream(dir + "/settings.sqlite", std::ios::binary | std::ios::trunc)
            << std::string(4096, '\x5a');
        fs::remove(dir + "/settings.sqlite-wal");
        fs::remove(dir + "/settings.sqlite-shm");
    });
    EXPECT_EQ(g.storeInt("Is_Level_Open_4"), 0) << "first-launch defaults";
    EXPECT_TRUE(g.storeBool("isGameLaunchFirstTime"));
    EXPECT_EQ(g.storeInt("Is_Level_Open_1"), 1);
    bool kept = false;
    for (auto& e : fs::directory_iterator(g.dataDir()))
        if (e.path().filename().string().rfind("settings.sqlite.corrupt", 0) == 0)
            kept = fs::file_size(e.path()) == 4096;
    EXPECT_TRUE(kept) << "the damaged file is moved aside, not deleted";
    g.step(30);  // and the game runs on
}

// Volume rules, row by row: each row starts from the state the previous rows left.
TEST(Volumes, FollowTheSwitchesAdsAndBackground) {
    GameDriver g;
    auto& audio = AudioEngine::getInstance();
    auto* bridge = CommanBridge::getInstance();
    struct Row {
        const char* event;
        std::function<void()> act;
        float music, effects;
    };
    // The order matters. Closing an ad with both switches off leaves effects at 0, not 0.001; only
    // the background row after it sets 0.001 again. Moving or removing a row can change what later
    // ones should expect.
    std::vector<Row> rows = {
        {"switch music off", [] { GameApplication::setMusicStatus(false); }, 0.0f, 0.5f},
        {"switch sound off", [] { GameApplication::setSoundStatus(false); }, 0.0f, 0.001f},
        {"ad shown while off", [&] { bridge->volumeOff(); }, 0.0f, 0.0f},
        {"ad closed while off", [&] { bridge->volumeOn(); }, 0.0f, 0.0f},
        {"background while off", [&] { g.background(); }, 0.0f, 0.001f},
        {"foreground while off", [&] { g.foreground(); }, 0.0f, 0.001f},
        {"switch music on", [] { GameApplication::setMusicStatus(true); }, 0.01f, 0.001f},
        {"switch sound on", [] { GameApplication::setSoundStatus(true); }, 0.01f, 0.5f},
        {"ad shown", [&] { bridge->volumeOff(); }, 0.0f, 0.0f},
        {"ad closed", [&] { bridge->volumeOn(); }, 0.01f, 0.5f},
        {"background", [&] { g.background(); }, 0.0f, 0.001f},
        {"foreground", [&] { g.foreground(); }, 0.01f, 0.5f},
    };
    for (auto& r : rows) {
        r.act();
        EXPECT_FLOAT_EQ(audio.getBackgroundMusicVolume(), r.music) << r.event;
        EXPECT_FLOAT_EQ(audio.getEffectsVolume(), r.effects) << r.event;
    }
    // Ads and the background change the volumes only: the stored switches end as the two "switch
    // on" rows left them.
    EXPECT_TRUE(g.storeBool("isMusicOn"));
    EXPECT_TRUE(g.storeBool("isSoundOn"));
}

TEST(Volumes, BackgroundStopsTheFrameLoopAndForegroundRestartsIt) {
    GameDriver g;
    double t = g.now();
    g.background();
    g.step(30);
    // Compared exactly, since the game's clock must not move at all in the background. After the
    // return, 30 steps of 1/60 s make the 0.5 s expected below.
    EXPECT_EQ(g.now(), t) << "nothing advances in the background";
    g.foreground();
    g.step(30);
    EXPECT_NEAR(g.now() - t, 0.5, 1e-6);
}

TEST(Volumes, SwitchesSurviveARestart) {
    GameDriver g;
    GameApplication::setMusicStatus(false);
    GameApplication::setSoundStatus(false);
    // The globals are read after a new launch, so the values must have travelled through the store
    // and not just stayed in memory from the setters.
    g.relaunch();
    EXPECT_FALSE(isMusicOn);
    EXPECT_FALSE(isSoundOn);
}

}  // namespace
