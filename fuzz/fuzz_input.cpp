// The desktop program's --input touch script of any bytes: it loads or names the line that is
// wrong, and what it loads is played into the running game (the splash and the menu, as a child
// taps them) a frame at a time.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "ads/ad_network.h"
#include "app/game_runtime.h"
#include "engine/base/files.h"
#include "engine/base/log.h"
#include "engine/base/ref.h"
#include "engine/platform/platform_view.h"
#include "engine/scene/engine.h"
#include "host/desktop/input_script.h"

using namespace twig;

namespace {

struct Game {
    std::string dir;
    PlatformView* view = nullptr;
};

Game& game() {
    static Game g = [] {
        Game made;
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        setenv("EGL_PLATFORM", "surfaceless", 0);
        char tmpl[] = "/tmp/pw_fuzz_input_XXXXXX";
        made.dir = mkdtemp(tmpl) ? tmpl : "/tmp";
        setLogToStderr(false);
        AdServerOptions offline;
        offline.offline = true;
        setAdServerOptions(offline);
        startGame({std::make_shared<FolderSource>(std::vector<std::string>{made.dir}), made.dir});
        made.view = retained(createHeadlessView("fuzz", Size(1136, 640)));
        if (!made.view) std::abort();
        Engine::getInstance().setRasterizing(false);
        launchGame(made.view);
        return made;
    }();
    return g;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Game& g = game();
    const std::string file = g.dir + "/touches.input";
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));
    InputScript script;
    std::string error;
    if (!script.load(file, error)) {
        if (error.find(file) == std::string::npos) __builtin_trap();  // the error names the file
        return 0;
    }
    for (long frame = 0; frame < 120; ++frame) {
        script.play(frame, *g.view);
        Engine::getInstance().runFrame(1.0f / 60);
    }
    return 0;
}
