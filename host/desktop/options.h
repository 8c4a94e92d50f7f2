// Command line of the desktop program, and the hooks it wires into the game.
#pragma once
#include <string>

namespace twig {
class WindowGLView;
}

struct DesktopOptions {
    int width = 1136, height = 640;  // device pixels to emulate
    std::string dataDir;             // the store and written files
    bool headless = false;
    bool offline = false;
    int level = 0;       // open this level straight away (development)
    long frames = 0;     // stop after this many frames (0: run until closed)
    std::string screenshot;  // write the last frame here
    bool help = false;
};

// The XDG data directory's pebblewick/ ($XDG_DATA_HOME or ~/.local/share).
std::string defaultDataDir();
bool parseDesktopOptions(int argc, char** argv, DesktopOptions& out, std::string& error);
const char* desktopUsage();

// The host activity's stand-in (share, exit dialog, network, links).
void installDesktopHost(const DesktopOptions& opt, twig::WindowGLView* window);
void uninstallDesktopHost();
bool desktopQuitRequested();
// Replaces the first scene with level n.
void openLevelForDevelopment(int n);
