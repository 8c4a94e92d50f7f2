// The one start-up and the one shutdown of the game, for every host: the desktop program, the
// phone's JNI library and the test driver. Between the two halves of the start-up the host makes
// its view, as the launch order wants the application object first and the surface after it.
#pragma once
#include <memory>
#include <string>

#include "engine/base/resource_files.h"
#include "engine/render/render_options.h"

class GameApplication;
namespace twig {
class PlatformView;
}

struct GameFiles {
    // Where every resource is read (folders on the desktop, packaged assets on a phone).
    std::shared_ptr<const twig::ResourceSource> resources;
    // The only folder the game writes to: the store and the shared picture.
    std::string writableDir;
};

// The native entry point's half: the files, the application object and the drawing-surface
// attributes it asks for. The host then makes its view with those attributes.
GameApplication* startGame(const GameFiles& files);
// The view is ready: the engine takes it (and keeps it; the host may drop its own reference)
// and the launch sequence runs: layout, first-launch defaults, sound switches, the splash.
// `render` is what the renderer saves on this host (everything by default).
void launchGame(twig::PlatformView* view, const twig::RenderOptions& render = {});
// Ends the run: scenes, timers and textures; the application (and with it the audio); the
// collision test (its render target belongs to this context and screen size); the store, flushed
// and closed; the view. The host bridge stays: the host owns it.
void stopGame();
