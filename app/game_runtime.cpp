#include "app/game_runtime.h"

#include "app/game_application.h"
#include "effects/pixel_collision.h"
#include "engine/base/files.h"
#include "engine/base/ref.h"
#include "engine/platform/platform_view.h"
#include "engine/scene/engine.h"
#include "engine/store/user_default.h"

using twig::Engine;

GameApplication* startGame(const GameFiles& files) {
    auto& fileUtils = twig::Files::getInstance();
    fileUtils.setResourceSource(files.resources);
    fileUtils.setWritableFolder(files.writableDir);
    GameApplication* app = pebblewick_main();
    app->initGLContextAttrs();
    return app;
}

void launchGame(twig::PlatformView* view) {
    Engine::getInstance().setView(view);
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
