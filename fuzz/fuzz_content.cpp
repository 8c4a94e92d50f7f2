// A level's content file of any bytes, read as the file of every level number in turn (the
// reader checks that the file names its own level). A file the reader takes is played: the
// level's scene is made from it headless, and a child's touches go down on its slots, drag to
// each bin and let go, with frames run between, so what the reader lets through is what the
// level is built and played with.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "ads/ad_network.h"
#include "app/game_runtime.h"
#include "engine/base/files.h"
#include "engine/base/log.h"
#include "engine/base/ref.h"
#include "engine/platform/platform_view.h"
#include "engine/scene/engine.h"
#include "levels/level_content.h"
#include "levels/levels.h"

using namespace twig;

namespace {

constexpr float kW = 1136, kH = 640;

struct Game {
    std::string contentDir;
    PlatformView* view = nullptr;
};

// One game for the whole run, on a headless view; the content folder holds only the file under
// test, so every picture is missing (an empty sprite, as a damaged install has it).
Game& game() {
    static Game g = [] {
        Game made;
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        setenv("EGL_PLATFORM", "surfaceless", 0);
        char tmpl[] = "/tmp/pw_fuzz_content_XXXXXX";
        std::string dir = mkdtemp(tmpl) ? tmpl : "/tmp";
        made.contentDir = dir + "/content";
        std::string data = dir + "/data";
        std::system(("mkdir -p '" + made.contentDir + "' '" + data + "'").c_str());
        if (!std::getenv("PW_FUZZ_LOG")) setLogToStderr(false);
        AdServerOptions offline;
        offline.offline = true;
        setAdServerOptions(offline);
        startGame({std::make_shared<FolderSource>(std::vector<std::string>{made.contentDir}), data});
        made.view = retained(createHeadlessView("fuzz", Size(kW, kH)));
        if (!made.view) std::abort();
        Engine::getInstance().setRasterizing(false);
        launchGame(made.view);
        return made;
    }();
    return g;
}

void touch(PlatformView* v, int phase, Vec2 design) {
    intptr_t id = 1;
    float x = design.x, y = kH - design.y;
    if (phase == 0) v->handleTouchesBegin(1, &id, &x, &y);
    if (phase == 1) v->handleTouchesMove(1, &id, &x, &y);
    if (phase == 2) v->handleTouchesEnd(1, &id, &x, &y);
}

void frames(int n) {
    for (int i = 0; i < n; ++i) Engine::getInstance().runFrame(1.0f / 60);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    int taken = 0;
    std::shared_ptr<const LevelContent> content;
    for (int level = 1; level <= 12; ++level) {
        std::string error;
        auto c = LevelContent::parse(level, text, &error);
        if (!c && error.empty()) __builtin_trap();  // a refusal always says why
        if (c && !taken) {
            taken = level;
            content = c;
        }
    }
    if (!taken) return 0;

    Game& g = game();
    std::ofstream(g.contentDir + "/level_" + std::to_string(taken) + ".json", std::ios::binary) << text;
    static bool refusedWithReason = false;
    static const int sink = addLogSink([](const std::string&, const std::string& line) {
        if (line.find("the level does not open") != std::string::npos) refusedWithReason = true;
    });
    (void)sink;
    refusedWithReason = false;
    Scene* scene = createLevelScene(taken);
    // A level may refuse what only it checks (a rule naming its pieces), but always says so.
    if (!scene && !refusedWithReason) __builtin_trap();
    if (!scene) {
        frames(1);  // what the refused level made goes at the end of a frame
        return 0;
    }
    Engine::getInstance().replaceScene(scene);
    frames(70);  // past the start gate
    std::vector<Vec2> from = content->slots;
    from.push_back(content->panelPos);
    std::vector<Vec2> to;
    for (const LevelPiece& p : content->pieces) to.push_back(p.pos);
    to.push_back({kW / 2, kH / 2});
    for (size_t i = 0; i < from.size() && i < 6; ++i) {
        touch(g.view, 0, from[i]);
        frames(2);
        touch(g.view, 1, (from[i] + to[i % to.size()]) * 0.5f);
        frames(1);
        touch(g.view, 2, to[i % to.size()]);
        frames(40);
    }
    // Back to an empty scene: the level and what it made go before the next input.
    Engine::getInstance().replaceScene(Scene::create());
    frames(2);
    return 0;
}
