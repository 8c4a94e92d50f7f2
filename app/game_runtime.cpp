/*
 * Brackets one run of the game. startGame sets the file locations before the application object
 * exists, launchGame attaches the view before the launch sequence asks the director for it, and
 * stopGame takes everything down again.
 */
#include "app/game_runtime.h"

#include "app/game_application.h"
#include "effects/pixel_collision.h"
#include "engine/base/file_utils.h"
#include "engine/base/ref.h"
#include "engine/platform/gl_view.h"
#include "engine/scene/director.h"
#include "engine/store/user_default.h"

using twig::Director;

GameApplication* startGame(const GameFiles& files) {
    auto& fileUtils = twig::FileUtils::getInstance();
    fileUtils.setResourceSource(files.resources);
    fileUtils.setWritablePath(files.writableDir);
    GameApplication* app = pebblewick_main();
    app->initGLContextAttrs();
    return app;
}

void launchGame(twig::GLView* view) {
    Director::getInstance().setOpenGLView(view);
    // Without a prior startGame there is no application, so the view is set but nothing launches.
    if (GameApplication* app = pebblewick_application()) app->applicationDidFinishLaunching();
}

void stopGame() {
    auto& director = Director::getInstance();
    director.reset();
    pebblewick_shutdown();
    PixelCollision::destroyInstance();
    twig::UserDefault::destroyInstance();
    director.setOpenGLView(nullptr);
    twig::Ref::drainDeferred();
}
