// The application object: fixes the layout at launch, writes the first-launch defaults, restores
// the sound switches and starts the first scene; moves the volumes with background/foreground.
#pragma once
#include <memory>

#include "engine/platform/application.h"

class GameApplication : public twig::Application {
public:
    GameApplication();
    ~GameApplication() override;

    void initGLContextAttrs() override;
    bool onLaunched() override;
    void onBackground() override;
    void onForeground() override;

    static void setMusicStatus(bool on);
    static void setSoundStatus(bool on);
};

// The native entry point: creates the application object and hands it to the process-wide owner;
// a second call replaces (and destroys) the previous one.
GameApplication* pebblewick_main();
// The owned application, or nullptr before pebblewick_main.
GameApplication* pebblewick_application();
// Destroys the owned application (tests and the desktop program's exit).
void pebblewick_shutdown();
