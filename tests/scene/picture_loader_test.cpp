// Pictures decoded ahead on the loader thread: each scene on a child's way is built with none of
// its pictures decoded on the game thread (nor a level's bursts and complete popup), the pictures are the
// same either way, a scene change while pictures are being decoded lets them go, and a missing file still
// says so when used.
#include "engine/render/picture_loader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/base/scene_flow.h"
#include "engine/render/texture.h"
#include "levels/levels.h"
#include "screens/level_screen.h"
#include "screens/loading_screen.h"
#include "screens/main_scrren.h"
#include "screens/screen_parts.h"
#include "tests/scene/level_support.h"

using namespace twig;
using namespace pw_level_test;

namespace {

PictureLoader& loader() { return PictureLoader::getInstance(); }
uint64_t decodedHere() { return PictureCache::getInstance().getDecodedOnGameThread(); }

void toMenu(GameDriver& g) {
    ASSERT_TRUE(g.advanceUntil([&] { return g.findLayer<Main_Scrren>() != nullptr; }, 3.5));
}

// The running scene's layer of type T has come, and its first frame is drawn.
template <class T>
void until(GameDriver& g, double seconds) {
    ASSERT_TRUE(g.advanceUntil([&] { return g.findLayer<T>() != nullptr; }, seconds));
}

TEST(PictureLoaderWay, EveryScreenToTheLevelBuildsWithNoDecodeOnTheGameThread) {
    GameDriver g;
    // The splash reads the characters at 0.5 s and asks for the menu's pictures then.
    g.advance(0.6);
    loader().waitUntilIdle();
    uint64_t before = decodedHere();
    toMenu(g);
    // Its characters' pages are made as its first frame draws, and stay for the next ones.
    g.step(2);
    EXPECT_EQ(decodedHere(), before) << "the main menu";

    Main_Scrren* menu = g.findLayer<Main_Scrren>();
    g.advance(3.0);  // the menu's buttons take touches
    loader().waitUntilIdle();
    before = decodedHere();
    g.tapWorld(GameDriver::worldCenter(menu->Play_Btn));
    until<Loading_Screen>(g, 2);
    EXPECT_EQ(decodedHere(), before) << "the loading screen";

    loader().waitUntilIdle();
    before = decodedHere();
    until<Level_Screen>(g, 4);
    EXPECT_EQ(decodedHere(), before) << "the level select";

    // The card's touch asks for its level first; the level comes 0.7 s after the touch.
    Level_Screen* select = g.findLayer<Level_Screen>();
    g.advance(2.5);
    g.touchDownWorld(GameDriver::worldCenter(select->Card[0]));
    loader().waitUntilIdle();
    before = decodedHere();
    g.touchUpWorld(GameDriver::worldCenter(select->Card[0]));
    until<Level_One>(g, 2);
    EXPECT_EQ(decodedHere(), before) << "Level 1";
}

class PictureLoaderLevels : public ::testing::TestWithParam<int> {};

TEST_P(PictureLoaderLevels, ALevelsListHoldsEveryPictureItsFirstFrameShows) {
    const int n = GetParam();
    GameDriver g;
    toMenu(g);
    loader().waitUntilIdle();
    const std::vector<std::string> pictures = scene_flow::picturesOfLevel(n);
    ASSERT_FALSE(pictures.empty());
    loadAhead(pictures);
    loader().waitUntilIdle();
    const uint64_t before = decodedHere(), ahead = loader().getDecodedAhead();
    Engine::getInstance().replaceScene(createLevelScene(n));
    g.step();
    EXPECT_EQ(decodedHere(), before);
    EXPECT_EQ(loader().getDecodedAhead(), ahead) << "nothing was decoded twice";
}

INSTANTIATE_TEST_SUITE_P(Levels, PictureLoaderLevels, ::testing::Range(1, 13),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

// What a picture looks like on the GPU: its place on its page, read back, and what the scan found.
std::string onGpu(const std::string& file) {
    const PicturePlace* f = PictureCache::getInstance().getPicture(file);
    if (!f) return "missing";
    std::string page;
    if (!f->texture->readPixels(page)) return "unreadable";
    const int pw = f->texture->getPixelsWide();
    const int x = int(f->rect.origin.x), y = int(f->rect.origin.y), w = int(f->rect.size.width),
              h = int(f->rect.size.height);
    std::string out = std::to_string(f->opaque) + std::to_string(f->uniform);
    for (int r = y; r < y + h; ++r) out += page.substr((size_t(r) * pw + x) * 4, size_t(w) * 4);
    return out;
}

TEST(PictureLoaderPixels, ALevelLoadedAheadShowsTheSamePicturesAsOneDecodedOnTheGameThread) {
    std::map<std::string, std::string> ways[2];
    for (int ahead = 0; ahead < 2; ++ahead) {
        GameDriver g;
        toMenu(g);
        loader().waitUntilIdle();
        const std::vector<std::string> pictures = levelPictures(1);
        if (ahead) {
            loadAhead(pictures);
            loader().waitUntilIdle();
        }
        const uint64_t before = decodedHere();
        startLevelOne(g);
        EXPECT_EQ(decodedHere() - before, ahead ? 0u : pictures.size());
        for (const std::string& f : pictures) ways[ahead][f] = onGpu(f);
    }
    ASSERT_EQ(ways[0].size(), ways[1].size());
    for (const auto& [file, pixels] : ways[0]) EXPECT_TRUE(ways[1][file] == pixels) << file;
}

// The sparkles of the first good drop, the confetti of the end and the complete popup are asked
// for ahead (at the level's start, and when its last picture is placed): none of them is decoded
// in the frame that first shows it.
TEST(PictureLoaderWay, ALevelsBurstsAndItsCompletePopupAreDecodedAhead) {
    GameDriver g;
    Level_One* level = startLevelOne(g);
    closeHint(g, level);
    loader().waitUntilIdle();
    uint64_t before = decodedHere();
    dropNext(g, level);
    ASSERT_EQ(level->Placed_Count, 1);
    EXPECT_EQ(decodedHere(), before) << "the first sparkles";
    while (level->Placed_Count < 23) dropNext(g, level);
    loader().waitUntilIdle();
    before = decodedHere();
    dropNext(g, level);
    ASSERT_EQ(level->Placed_Count, 24);
    // The second before the popup comes, spent on the loader's thread.
    loader().waitUntilIdle();
    ASSERT_TRUE(
        g.advanceUntil([&] { return g.spriteWithFile("Level_Complated_Popup.png") != nullptr; }, 2.0));
    g.step(2);
    EXPECT_EQ(decodedHere(), before) << "the confetti and the complete popup";
}

// Once decoded, the complete popup's pictures are put on their page in the frames of the wait,
// one a frame: by the frame before the popup comes, the loader holds none of them any more and
// there is none left to make, so the popup's first frame uploads nothing.
TEST(PictureLoaderWay, TheCompletePopupsPicturesAreMadeDuringTheWait) {
    GameDriver g;
    Level_One* level = startLevelOne(g);
    closeHint(g, level);
    while (level->Placed_Count < 23) dropNext(g, level);
    const std::vector<std::string> popup = Level_Base::completePictures();
    for (const std::string& f : popup) EXPECT_FALSE(loader().holds(f)) << f << " asked for before the end";
    dropNext(g, level);
    ASSERT_EQ(level->Placed_Count, 24);
    loader().waitUntilIdle();
    const uint64_t before = decodedHere();
    int frames = 0;
    while (!g.spriteWithFile("Level_Complated_Popup.png") && frames < 120) {
        // Looked at before each frame: the frame that brings the popup sees them all made.
        bool allMade = true;
        for (const std::string& f : popup) allMade = allMade && !loader().holds(f);
        g.step();
        ++frames;
        if (g.spriteWithFile("Level_Complated_Popup.png")) {
            EXPECT_TRUE(allMade) << "the popup came before its pictures were made";
            for (const std::string& f : popup)
                EXPECT_FALSE(PictureCache::getInstance().makeIfDecoded(f)) << f << " is on its page";
        }
    }
    EXPECT_LT(frames, 120) << "the popup came";
    EXPECT_GT(frames, int(popup.size())) << "one a frame leaves time enough";
    EXPECT_EQ(decodedHere(), before);
}

// None of these is queued, being decoded or held.
::testing::AssertionResult noneHeld(const std::vector<std::string>& files) {
    for (const std::string& f : files)
        if (loader().holds(f)) return ::testing::AssertionFailure() << f << " is still held";
    return ::testing::AssertionSuccess();
}

TEST(PictureLoaderChange, LeavingTheLevelSelectMidPrefetchLetsThePicturesGo) {
    GameDriver g;
    toMenu(g);
    // The level select asks for Level 1's pictures as it is made; home at once, while they are
    // being decoded.
    Engine::getInstance().replaceScene(Level_Screen::createScene());
    g.step();
    ASSERT_NE(g.findLayer<Level_Screen>(), nullptr);
    Engine::getInstance().replaceScene(Main_Scrren::createScene());
    g.step(3);
    loader().waitUntilIdle();
    EXPECT_TRUE(noneHeld(levelPictures(1))) << "what the level select asked for went with it";
    // And the game goes on: the level still builds, decoding on the game thread what it must.
    ASSERT_NE(startLevelOne(g), nullptr);
    g.advance(0.5);
}

TEST(PictureLoaderBound, WhatNothingTakesStopsPilingUpAndGoesWithTheScene) {
    GameDriver g;
    toMenu(g);
    std::vector<std::string> all;
    for (int n = 2; n <= 12; ++n)
        for (const std::string& f : levelPictures(n)) all.push_back(f);
    loadAhead(all);
    loader().waitUntilIdle();
    EXPECT_LE(loader().getHeldBytes(), PictureLoader::kMaxHeldBytes + (size_t(16) << 20))
        << "one picture past the bound at most";
    EXPECT_GT(loader().getQueuedCount(), 0u) << "the rest waits";
    // Kept while the next scene runs (it may want some), let go of when it ends.
    Engine::getInstance().replaceScene(Level_Screen::createScene());
    g.step(2);
    EXPECT_TRUE(loader().holds(all.back()));
    Engine::getInstance().replaceScene(Main_Scrren::createScene());
    g.step(2);
    loader().waitUntilIdle();
    EXPECT_TRUE(noneHeld(all));
}

TEST(PictureLoaderFaults, AMissingPictureLoadedAheadLogsWhenASpriteUsesIt) {
    GameDriver g;
    toMenu(g);
    loadAhead({"No_Such_Picture.png"});
    loader().waitUntilIdle();
    EXPECT_FALSE(g.logContains("No_Such_Picture.png")) << "nothing said before it is used";
    const uint64_t before = decodedHere();
    Sprite* s = Sprite::create("No_Such_Picture.png");
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(g.logContains("image not found: No_Such_Picture.png"));
    EXPECT_EQ(decodedHere(), before) << "the loader's answer was used";
    EXPECT_EQ(s->getContentSize().width, 0);
}

TEST(PictureLoaderRace, APictureTakenWhileItIsDecodedIsDecodedOnce) {
    GameDriver g;
    toMenu(g);
    loader().waitUntilIdle();
    // Big pictures, taken straight after they are asked for: queued, being decoded or ready.
    const std::vector<std::string> files = {"Level_3_Bg.png", "Level_4_Bg.png", "Level_5_Bg.png",
                                            "Level_6_Bg.png"};
    const uint64_t total = loader().getDecodedAhead() + decodedHere();
    loadAhead(files);
    for (const std::string& f : files) ASSERT_NE(PictureCache::getInstance().getPicture(f), nullptr) << f;
    loader().waitUntilIdle();
    EXPECT_EQ(loader().getDecodedAhead() + decodedHere(), total + files.size());
}

TEST(PictureLoaderRace, APictureLetGoOfWhileItIsDecodedCanStillBeTakenAtOnce) {
    GameDriver g;
    toMenu(g);
    loader().waitUntilIdle();
    // Asked for, let go of (queued, being decoded or done) and wanted again straight after, over
    // and over: each take gets the whole picture.
    const PictureLoader::Shape shape{PictureCache::kPagePadding, PictureCache::kMaxPagedSide};
    for (int round = 0; round < 40; ++round) {
        const std::string file = round % 2 ? "Level_7_Bg.png" : "Level_8_Bg.png";
        loader().prefetch({file}, shape, 0);
        if (round % 4 < 2) std::this_thread::sleep_for(std::chrono::microseconds(300 * (round % 7)));
        loader().dropBefore(1);
        PreparedPicture p = loader().take(file, shape);
        ASSERT_TRUE(p.ok()) << file;
        ASSERT_EQ(p.pixels.size(), size_t(p.paddedWidth()) * p.paddedHeight() * 4);
    }
    loader().waitUntilIdle();
    EXPECT_FALSE(loader().holds("Level_7_Bg.png"));
}

// A level's list names a picture its pieces share more than once; asked for urgently, it is
// queued once (twice queued, the second turn found its entry already taken).
TEST(PictureLoaderRace, APictureNamedTwiceInAnUrgentListIsQueuedOnce) {
    GameDriver g;
    toMenu(g);
    loader().waitUntilIdle();
    const PictureLoader::Shape shape{PictureCache::kPagePadding, PictureCache::kMaxPagedSide};
    const std::vector<std::string> files = {"Level_9_Bg.png", "Level_10_Bg.png"};
    loader().prefetch({files[0], files[1], files[0], files[1], files[0], files[1]}, shape, 0, true);
    EXPECT_LE(loader().getQueuedCount(), files.size());
    for (const std::string& f : files) ASSERT_TRUE(loader().take(f, shape).ok()) << f;
    loader().waitUntilIdle();
    for (const std::string& f : files) EXPECT_FALSE(loader().holds(f)) << f;
}

#if defined(__linux__)
// A thread's nice value: field 19 of its stat, counted after the name in brackets.
int niceIn(const std::filesystem::path& stat) {
    std::ifstream in(stat);
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::istringstream rest(all.substr(all.rfind(')') + 2));
    std::string field;
    for (int k = 3; k <= 19 && rest >> field; ++k) {
    }
    return std::stoi(field);
}

// The nice values of this process's threads with that name.
std::vector<int> niceOfThreads(const std::string& name) {
    std::vector<int> found;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string n;
        std::getline(comm, n);
        if (n == name) found.push_back(niceIn(task.path() / "stat"));
    }
    return found;
}

// On one core the loader's decoding would take its turns in the middle of a scene's arrival (the
// loading screen asks for the level select's pictures as it comes): it waits for the frames instead.
TEST(PictureLoaderCore, TheLoaderThreadGivesWayToTheGameThread) {
    GameDriver g;
    g.advance(0.6);  // the splash has asked for the menu's pictures
    loader().waitUntilIdle();
    const std::vector<int> nice = niceOfThreads(PictureLoader::kThreadName);
    ASSERT_EQ(nice.size(), 1u) << "one loader thread, named";
    EXPECT_EQ(nice[0], PictureLoader::kNice);
    EXPECT_GT(nice[0], niceIn("/proc/thread-self/stat"))
        << "the game thread keeps the first claim on the core";
}
#endif

}  // namespace
