// Command line of the desktop program, and the hooks it wires into the game.
#pragma once
#include <string>

#include "engine/base/types.h"

namespace twig {
class WindowView;
}

struct DesktopOptions {
    int width = 1136, height = 640;  // device pixels to emulate, always landscape
    bool sizeGiven = false;          // --size was on the command line
    std::string dataDir;             // the store and written files
    bool headless = false;
    bool offline = false;    // no network: links refused, and the ad configuration is not asked for
    std::string adServer;    // the ad-configuration server (https://host[:port]); empty: the build's
    std::string adCa;        // one more certificate authority for it (a PEM file)
    std::string adFill;      // the simulated networks' fill (see host/desktop/desktop_ads.h)
    int level = 0;           // open this level straight away (development)
    long frames = 0;         // stop after this many frames (0: run until closed)
    std::string screenshot;  // write the last frame here
    std::string input;       // touches to play at given frames (development)
    bool help = false;
    bool version = false;
    std::string notice;  // said once on standard error (a portrait size turned to landscape)
};

// The XDG data directory's pebblewick/ ($XDG_DATA_HOME or ~/.local/share).
std::string defaultDataDir();
bool parseDesktopOptions(int argc, char** argv, DesktopOptions& out, std::string& error);
const char* desktopUsage();

// The window's size when it was last closed (from the data folder); (0, 0) when none was kept.
twig::Size loadWindowSize(const std::string& dataDir);
void saveWindowSize(const std::string& dataDir, twig::Size windowUnits);

// The host activity's stand-in (share, exit dialog, network, links).
void installDesktopHost(const DesktopOptions& opt, twig::WindowView* window);
void uninstallDesktopHost(twig::WindowView* window);
bool desktopQuitRequested();
// Replaces the first scene with level n.
void openLevelForDevelopment(int n);
