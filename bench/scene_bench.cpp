// The game's own scenes, frame by frame, on the real renderer (Mesa's software rasteriser here):
// each scene measured three ways side by side in one run, so the figures are ratios on any
// machine: plain (every quad as queued, one picture a texture), drawn whole (the renderer saving
// work, every frame drawn from nothing: what the first frame of a change costs) and as shipped
// (frames that queue the bottom layers of the frame before start from a copy of them).
//
//   pw_scene_bench [--size WxH] [--frames N] [--threads N] [--scenes WORD,WORD] [--no-totals] [--memory]
//
// --scenes keeps the scenes whose names hold one of the words ("level 3", "confetti", "menu");
// --no-totals leaves out the cold build, worst frame and memory figures after the scenes.
// --memory runs only the resident-memory walk (launch to Level 1 and back to the menu), which
// the whole run ends with in a fresh process.
// --threads sets the rasteriser's threads (LP_NUM_THREADS; 0 rasterises on the game thread).
// Frame times are the process's CPU milliseconds for one whole frame with the GPU finished
// (median of N frames): on a shared, busy machine that is the figure that stays put. Wall
// milliseconds are reported beside it. The cold build of Level 1 and the worst frame to the level
// select count the game thread's CPU time, with the pictures loaded ahead on the loader thread
// and with nothing loaded ahead.
#include <malloc.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/base/game_random.h"
#include "app/base/scene_flow.h"
#include "engine/audio/audio_engine.h"
#include "engine/particles/particle_system.h"
#include "engine/render/picture_loader.h"
#include "engine/render/render_options.h"
#include "engine/render/texture.h"
#include "levels/level_one.h"
#include "levels/levels.h"
#include "screens/level_screen.h"
#include "screens/main_scrren.h"
#include "tests/e2e/child_bot.h"
#include "tests/scene/level_support.h"

using namespace twig;
using namespace pw_level_test;
using Clock = std::chrono::steady_clock;

namespace {

int g_width = 1136, g_height = 640, g_frames = 60;
std::string g_scenes;
bool g_totals = true;

double msSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

double cpuMs(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// CPU and wall milliseconds of what fn does.
struct Cost {
    double cpu = 0, wall = 0;
};
// The CPU time is the process's, or with CLOCK_THREAD_CPUTIME_ID the calling (game) thread's:
// with --threads 0 the rasteriser's work is in it, and the loader thread's is not, which runs
// beside the frame rather than in it.
template <class F>
Cost timed(F&& fn, clockid_t clock = CLOCK_PROCESS_CPUTIME_ID) {
    double c0 = cpuMs(clock);
    auto t0 = Clock::now();
    fn();
    return {cpuMs(clock) - c0, msSince(t0)};
}

template <class F>
Cost timedOnThread(F&& fn) {
    return timed(fn, CLOCK_THREAD_CPUTIME_ID);
}

// One frame, the GPU's work included.
void finishedStep(GameDriver& g) {
    g.step();
    Renderer::finish();
}

Cost timedStep(GameDriver& g) {
    return timed([&] { finishedStep(g); });
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

Cost median(const std::vector<Cost>& costs) {
    std::vector<double> cpu, wall;
    for (const Cost& c : costs) cpu.push_back(c.cpu), wall.push_back(c.wall);
    return {median(cpu), median(wall)};
}

enum class Way { Plain, Whole, Shipped };

// Renderer and texture cache: saving work (the game as shipped) or the plain reference.
void setSaving(bool on, bool frameCopies = true) {
    Engine::getInstance().getRenderer().setSavingWork(on);
    Engine::getInstance().getRenderer().setFrameCopies(frameCopies);
    PictureCache::getInstance().setSharedPages(on);
}

void toMenu(GameDriver& g) {
    g.advanceUntil([&] { return g.findLayer<Main_Scrren>() != nullptr; }, 3.5);
    g.advance(0.5);
}

struct SceneCase {
    std::string name;
    // Brings a freshly booted game to the scene.
    std::function<void(GameDriver&)> reach;
    // What the child does before frame n (nothing when empty).
    std::function<void(GameDriver&, int n)> everyFrame = {};
};

// A finger carrying a picture round and round over Level 1's board.
Vec2 fingerOnCircle(GameDriver& g, int frame) {
    const float a = float(frame) * 0.05f;
    return g.designToWorld(568 + 300 * std::cos(a), 330 + 150 * std::sin(a));
}

// Levels 2 to 12 are played by the child bot, by touches, as the end-to-end tests play them.
void openLevel(GameDriver& g, int n) {
    Engine::getInstance().replaceScene(createLevelScene(n));
    g.step();
}

std::vector<SceneCase> allScenes() {
    std::vector<SceneCase> scenes = {
        {"main menu", [](GameDriver& g) { toMenu(g); }},
        {"level select",
         [](GameDriver& g) {
             toMenu(g);
             Engine::getInstance().replaceScene(Level_Screen::createScene());
             g.advance(2.5);
         }},
        {"Level 1 with the hint popup",
         [](GameDriver& g) {
             toMenu(g);
             startLevelOne(g);
             g.advance(1.0);
         }},
        {"Level 1 mid-game",
         [](GameDriver& g) {
             toMenu(g);
             Level_One* level = readyLevelOne(g);
             for (int k = 0; k < 9; ++k) dropNext(g, level);
             g.advance(1.0);
         }},
        {"Level 1 complete, confetti",
         [](GameDriver& g) {
             toMenu(g);
             Level_One* level = readyLevelOne(g);
             while (level->Placed_Count < 24) dropNext(g, level);
             g.advance(0.3);
         }},
        // Something moves in every frame a child plays: the picture under the finger.
        {"Level 1 dragging a picture",
         [](GameDriver& g) {
             toMenu(g);
             Level_One* level = readyLevelOne(g);
             for (int k = 0; k < 9; ++k) dropNext(g, level);
             g.advance(1.0);
             g.touchDownWorld(slotWorld(g, 0));
             g.touchMoveWorld(fingerOnCircle(g, 0));
             g.step();
         },
         [](GameDriver& g, int n) { g.touchMoveWorld(fingerOnCircle(g, n)); }},
    };
    for (int n = 2; n <= 12; ++n) {
        const std::string level = "Level " + std::to_string(n);
        scenes.push_back({level + " with the hint popup", [n](GameDriver& g) {
                              toMenu(g);
                              openLevel(g, n);
                              g.advance(1.0);
                          }});
        scenes.push_back({level + " mid-game", [n](GameDriver& g) {
                              toMenu(g);
                              openLevel(g, n);
                              pw_bot::closeHint(g);
                              pw_bot::ChildBot(g, n).play(3);
                              g.advance(1.0);
                          }});
        // The popup is up and the confetti falls over it.
        scenes.push_back({level + " complete, confetti", [n](GameDriver& g) {
                              toMenu(g);
                              openLevel(g, n);
                              pw_bot::closeHint(g);
                              pw_bot::ChildBot(g, n).play();
                              g.advance(0.5);
                          }});
    }
    return scenes;
}

// --scenes a,b: the scenes whose names hold one of the words (any case).
bool chosen(const std::string& name, const std::string& filter) {
    if (filter.empty()) return true;
    auto lower = [](std::string t) {
        for (char& ch : t) ch = char(std::tolower((unsigned char)ch));
        return t;
    };
    const std::string n = lower(name);
    size_t from = 0;
    while (from <= filter.size()) {
        size_t comma = filter.find(',', from);
        if (comma == std::string::npos) comma = filter.size();
        const std::string word = lower(filter.substr(from, comma - from));
        if (!word.empty() && n.find(word) != std::string::npos) return true;
        from = comma + 1;
    }
    return false;
}

struct FrameFigures {
    Cost ms;
    RenderStats stats;
    double screen = 1;  // the visible area in points, what the areas are counted in
};

FrameFigures measureScene(const SceneCase& c, Way way) {
    setSaving(way != Way::Plain, way == Way::Shipped);
    GameDriver g(g_width, g_height);
    // Both ways see the same launch: the same shuffles, sparkles and confetti.
    std::srand(7);
    pw::resetShuffleEngineForTests();
    pw::sharedRandomEngine().seed(7);
    ParticleSystem::restartSeeds();
    c.reach(g);
    g.setRasterizing(true);
    int frame = 0;
    auto next = [&] {
        if (c.everyFrame) c.everyFrame(g, ++frame);
        return timedStep(g);
    };
    for (int i = 0; i < 5; ++i) next();
    std::vector<Cost> times;
    for (int i = 0; i < g_frames; ++i) times.push_back(next());
    Size visible = Engine::getInstance().getVisibleSize();
    return {median(times), Engine::getInstance().getRenderer().getStats(),
            double(visible.width) * visible.height};
}

// Level 1 built from the menu, its pictures not loaded (ahead: decoded by the loader thread
// first, as a card's touch has them in the 0.7 s before the level comes): the scene's
// creation, then its first frame, on the game thread.
void coldLevel(bool saving, bool ahead, Cost& build, Cost& firstFrame) {
    std::vector<Cost> b, f;
    for (int run = 0; run < 5; ++run) {
        setSaving(saving);
        PictureCache::getInstance().setLoadingAhead(ahead);
        GameDriver g(g_width, g_height);
        toMenu(g);
        g.setRasterizing(true);
        if (ahead) {
            PictureCache::getInstance().prefetch(scene_flow::picturesOfLevel(1), true);
            PictureLoader::getInstance().waitUntilIdle();
        }
        b.push_back(timedOnThread([] { Engine::getInstance().replaceScene(Level_One::createScene()); }));
        f.push_back(timedOnThread([&] { finishedStep(g); }));
    }
    PictureCache::getInstance().setLoadingAhead(true);
    build = median(b);
    firstFrame = median(f);
}

// A child's way from launch to the level select, played at 60 frames a second of real time (the
// loader thread gets the time it would have): the slowest frame on it, on the game thread, and
// the game time at its end.
Cost worstFrameToLevelSelect(bool saving, bool ahead, double& at) {
    setSaving(saving);
    PictureCache::getInstance().setLoadingAhead(ahead);
    GameDriver g(g_width, g_height);
    g.setRasterizing(true);
    Cost worst;
    auto until = [&](const std::function<bool()>& done, double seconds) {
        for (int f = 0; f < int(seconds * 60) && !done(); ++f) {
            auto start = Clock::now();
            Cost c = timedOnThread([&] { finishedStep(g); });
            if (c.cpu > worst.cpu) at = g.now();
            worst.cpu = std::max(worst.cpu, c.cpu);
            worst.wall = std::max(worst.wall, c.wall);
            std::this_thread::sleep_until(start + std::chrono::microseconds(16667));
        }
    };
    until([&] { return g.findLayer<Main_Scrren>() != nullptr; }, 4);
    until([] { return false; }, 3.1);
    if (Main_Scrren* menu = g.findLayer<Main_Scrren>()) {
        g.tapWorld(GameDriver::worldCenter(menu->Play_Btn));
        until([&] { return g.findLayer<Level_Screen>() != nullptr; }, 5);
        until([] { return false; }, 1.0);
    } else {
        worst = {-1, -1};
    }
    PictureCache::getInstance().setLoadingAhead(true);
    return worst;
}

// Where the resident memory is, from /proc/self/smaps and the allocator's own count (KiB).
struct RssParts {
    long total = 0;
    long drivers = 0;     // the GL driver's and LLVM's libraries (code and data)
    long libraries = 0;   // every other mapped file: our program, SDL, libc...
    long cleanFiles = 0;  // of drivers and libraries, pages as on disk (shared, droppable)
    long heapUsed = 0;    // malloc'd and in use (textures in host memory among it)
    long otherAnon = 0;   // the other anonymous pages: freed heap not yet returned, JIT code, stacks
};

RssParts rssParts() {
    RssParts r;
    std::ifstream in("/proc/self/smaps");
    std::string line, name;
    long anon = 0;
    while (std::getline(in, line)) {
        if (!line.empty() && std::isxdigit((unsigned char)line[0]) && line.find('-') < 17) {
            // "start-end perms offset dev inode [name]": the name is the sixth field.
            std::istringstream fields(line);
            std::string skip;
            for (int k = 0; k < 5; ++k) fields >> skip;
            std::getline(fields >> std::ws, name);
            continue;
        }
        const bool file = !name.empty() && name[0] != '[';
        if (file && (line.rfind("Shared_Clean:", 0) == 0 || line.rfind("Private_Clean:", 0) == 0))
            r.cleanFiles += std::atol(line.c_str() + line.find(':') + 1);
        if (line.rfind("Rss:", 0) != 0) continue;
        long kib = std::atol(line.c_str() + 4);
        r.total += kib;
        auto has = [&](const char* part) { return name.find(part) != std::string::npos; };
        if (!file)
            anon += kib;
        else if (has("LLVM") || has("/dri/") || has("gallium") || has("libGL") || has("libEGL") ||
                 has("glapi"))
            r.drivers += kib;
        else
            r.libraries += kib;
    }
    struct mallinfo2 m = mallinfo2();
    r.heapUsed = long((m.uordblks + m.hblkhd) / 1024);
    r.otherAnon = anon - r.heapUsed;
    return r;
}

void printRss(const char* when, const RssParts& r, double textureMiB) {
    const double mb = 1.024e-3;
    const double soundMB = double(AudioEngine::getInstance().getDecodedEffectBytes()) / 1e6;
    const double copiesMB = double(Engine::getInstance().getRenderer().getFrameCopyBytes()) / 1e6;
    std::printf(
        "  %-30s %6.1f MB: files: drivers %5.1f, libraries %5.1f, %5.1f of them clean; malloc in use %5.1f "
        "(textures %4.1f, sounds %3.1f, frame copies %4.1f); other anonymous %5.1f\n",
        when, r.total * mb, r.drivers * mb, r.libraries * mb, r.cleanFiles * mb, r.heapUsed * mb,
        textureMiB * 1.048576, soundMB, copiesMB, r.otherAnon * mb);
}

double textureMiB() { return double(PictureCache::getInstance().getBytes()) / (1 << 20); }

// Launch, Level 1 played half way, then back to the menu: what the process and the texture
// cache keep, step by step.
void memory(bool saving, long& rssLevel, double& levelMiB, double& menuAfterMiB, double& menuOwnMiB) {
    std::printf(
        "Resident memory, step by step (MB; textures as the cache counts them, sounds as decoded for the "
        "mixer):\n");
    printRss("before launch", rssParts(), 0);
    setSaving(saving);
    GameDriver g(g_width, g_height);
    // PW_RENDER as the program reads it (under=0: no copy under a popup's dimmer).
    const char* render = std::getenv("PW_RENDER");
    Engine::getInstance().setRenderOptions(RenderOptions::fromText(render ? render : ""));
    setSaving(saving);
    // Every frame drawn and finished before the next, as in the window (its swap waits for the
    // picture): the headless view does not wait, and the rasteriser would queue frames behind
    // the game, each with its own memory.
    g.setRasterizing(true);
    int finisher = 0;
    Engine::getInstance().getScheduler().addUpdateHook(&finisher, -2000, [](float) { Renderer::finish(); });
    printRss("GL up, splash", rssParts(), textureMiB());
    toMenu(g);
    menuOwnMiB = textureMiB();
    printRss("main menu", rssParts(), menuOwnMiB);
    Level_One* level = startLevelOne(g);
    g.advance(1.0);
    Renderer::finish();
    printRss("Level 1, its hint up", rssParts(), textureMiB());
    closeHint(g, level);
    printRss("Level 1 ready", rssParts(), textureMiB());
    for (int k = 0; k < 9; ++k) dropNext(g, level);
    g.step(10);
    Renderer::finish();
    RssParts inLevel = rssParts();
    rssLevel = inLevel.total;
    levelMiB = textureMiB();
    printRss("Level 1, 9 placed, drawn", inLevel, levelMiB);
    while (level->Placed_Count < 24) dropNext(g, level);
    g.advanceUntil([&] { return g.spriteWithFile("Level_Complated_Popup.png") != nullptr; }, 3.0);
    g.advance(1.0);
    Renderer::finish();
    printRss("Level 1 done, its popup up", rssParts(), textureMiB());
    Engine::getInstance().replaceScene(Main_Scrren::createScene());
    g.step(3);
    menuAfterMiB = textureMiB();
    printRss("back in the menu", rssParts(), menuAfterMiB);
    Engine::getInstance().getScheduler().removeUpdateHook(&finisher);
}

int reportMemory() {
    long rss;
    double level, after, own;
    memory(true, rss, level, after, own);
    std::printf(
        "Level 1: RSS %.0f MB, textures %.1f MiB; back in the menu %.1f MiB of textures (the menu's own: "
        "%.1f MiB)\n",
        rss * 1024.0 / 1e6, level, after, own);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (!std::strcmp(argv[i], "--no-totals"))
            g_totals = false;
        else if (!hasValue)
            break;
        else if (!std::strcmp(argv[i], "--scenes"))
            g_scenes = argv[++i];
        else if (!std::strcmp(argv[i], "--size"))
            std::sscanf(argv[++i], "%dx%d", &g_width, &g_height);
        else if (!std::strcmp(argv[i], "--frames"))
            g_frames = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--threads"))
            setenv("LP_NUM_THREADS", argv[++i], 1);
    }
    for (int i = 1; i < argc; ++i)
        if (!std::strcmp(argv[i], "--memory")) return reportMemory();
    const char* threads = std::getenv("LP_NUM_THREADS");
    std::printf("Scenes at %dx%d, rasteriser threads %s, median of %d frames\n\n", g_width, g_height,
                threads ? threads : "(Mesa's default)", g_frames);
    std::printf(
        "CPU ms a frame and draw calls: plain, drawn whole (saving work), as shipped (from the copy of\n"
        "the bottom layers where the frame before queued them too; copies: screen copies made or copied "
        "back)\n\n");
    std::printf("%-32s %14s   %22s   %29s   %s\n", "", "plain", "drawn whole", "as shipped",
                "cpu ratio to plain");
    std::printf("%-32s %7s %6s   %7s %7s %6s   %7s %7s %6s %6s   %6s %8s\n", "scene", "cpu ms", "draws",
                "cpu ms", "wall ms", "draws", "cpu ms", "wall ms", "draws", "copies", "whole", "shipped");
    for (const SceneCase& c : allScenes()) {
        if (!chosen(c.name, g_scenes)) continue;
        const FrameFigures a = measureScene(c, Way::Plain), w = measureScene(c, Way::Whole),
                           b = measureScene(c, Way::Shipped);
        const double screen = b.screen;
        std::printf("%-32s %7.2f %6d   %7.2f %7.2f %6d   %7.2f %7.2f %6d %6d   %5.2fx %7.2fx\n",
                    c.name.c_str(), a.ms.cpu, a.stats.drawCalls, w.ms.cpu, w.ms.wall, w.stats.drawCalls,
                    b.ms.cpu, b.ms.wall, b.stats.drawCalls,
                    b.stats.copyRestores + b.stats.screenCopies + b.stats.underCopies + b.stats.repairCopies,
                    w.ms.cpu / a.ms.cpu, b.ms.cpu / a.ms.cpu);
        std::printf(
            "%-32s screens drawn %.2f -> %.2f -> %.2f, blended %.2f -> %.2f -> %.2f, textured %.2f -> %.2f "
            "-> %.2f, "
            "quads from the copy %d, left out %d, hidden %d\n",
            "", a.stats.area / screen, w.stats.area / screen, b.stats.area / screen,
            a.stats.blendedArea / screen, w.stats.blendedArea / screen, b.stats.blendedArea / screen,
            a.stats.texturedArea / screen, w.stats.texturedArea / screen, b.stats.texturedArea / screen,
            b.stats.quadsFromCopy, w.stats.culled, w.stats.hidden);
        std::fflush(stdout);
    }
    if (!g_totals) return 0;
    Cost cold[2][2], first[2][2];  // [saving][ahead]
    for (int saving = 0; saving < 2; ++saving)
        for (int ahead = 0; ahead < 2; ++ahead)
            coldLevel(saving, ahead, cold[saving][ahead], first[saving][ahead]);
    std::printf(
        "\nCold Level 1 from the menu, game thread cpu ms (build, first frame): nothing ahead %.1f, %.1f "
        "(plain) %.1f, %.1f (saving work); "
        "loaded ahead %.1f, %.1f (plain) %.1f, %.1f (saving work)\n",
        cold[0][0].cpu, first[0][0].cpu, cold[1][0].cpu, first[1][0].cpu, cold[0][1].cpu, first[0][1].cpu,
        cold[1][1].cpu, first[1][1].cpu);
    for (int ahead = 0; ahead < 2; ++ahead) {
        double atA = 0, atB = 0;
        Cost a = worstFrameToLevelSelect(false, ahead, atA), b = worstFrameToLevelSelect(true, ahead, atB);
        std::printf(
            "Worst frame from launch to the level select, %s: game thread cpu %.1f ms, wall %.1f ms, at %.2f "
            "s (plain); "
            "cpu %.1f ms, wall %.1f ms, at %.2f s (saving work)\n",
            ahead ? "loading ahead" : "nothing ahead", a.cpu, a.wall, atA, b.cpu, b.wall, atB);
    }
    // In a process of its own: this one has booted the game dozens of times by now, and a child
    // launches it once.
    std::fflush(stdout);
    std::vector<char*> args(argv, argv + argc);
    std::string memoryFlag = "--memory";
    args.push_back(memoryFlag.data());
    args.push_back(nullptr);
    pid_t child = 0;
    int status = 0;
    if (posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, args.data(), environ) != 0 ||
        waitpid(child, &status, 0) != child)
        return 1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
