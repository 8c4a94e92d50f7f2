#include "app/game_runtime.h"

#include "app/base/comman_bridge.h"
#include "app/game_application.h"
#include "effects/pixel_collision.h"
#include "engine/base/files.h"
#include "engine/base/ref.h"
#include "engine/platform/platform_view.h"
#include "engine/scene/engine.h"
#include "engine/store/user_default.h"

using twig::Engine;

namespace {
// The owner of the store's frame hook.
int s_storeHook;
}  // namespace

GameApplication* startGame(const GameFiles& files) {
    auto& fileUtils = twig::Files::getInstance();
    fileUtils.setResourceSource(files.resources);
    fileUtils.setWritableFolder(files.writableDir);
    // The log alone reaches no player: the host shows the note, once a run.
    twig::UserDefault::setCannotSaveListener(
        [](const std::string&) { CommanBridge::getInstance()->showSaveErrorMessage(); });
    GameApplication* app = pebblewick_main();
    app->initGLContextAttrs();
    return app;
}

void launchGame(twig::PlatformView* view, const twig::RenderOptions& render) {
    Engine::getInstance().setRenderOptions(render);
    Engine::getInstance().setView(view);
    // A store another program holds is tried again between frames, never during the launch.
    auto& scheduler = Engine::getInstance().getScheduler();
    scheduler.removeUpdateHook(&s_storeHook);
    scheduler.addUpdateHook(&s_storeHook, 500, [](float dt) { twig::UserDefault::update(dt); });
    if (GameApplication* app = pebblewick_application()) app->onLaunched();
}

void stopGame() {
    auto& engine = Engine::getInstance();
    engine.reset();
    pebblewick_shutdown();
    PixelCollision::destroyInstance();
    twig::UserDefault::destroyInstance();
    engine.setView(nullptr);
    twig::Ref::drainDeferred();
}
