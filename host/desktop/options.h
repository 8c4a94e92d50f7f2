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
    bool dataDirGiven = false;       // --data-dir: the window state stays in that folder too
    std::string stateDir;            // the window's size and full-screen state
    int fullScreen = -1;             // --fullscreen 1, --window 0, neither -1 (as last time)
    bool mute = false;               // sound and music off for this run, the stored switches kept
    bool quiet = false;              // only warnings and errors on standard error
    bool headless = false;
    bool offline = false;    // no network: links refused, and the ad configuration is not asked for
    std::string adServer;    // the ad-configuration server (https://host[:port]); empty: the build's
    std::string adCa;        // one more certificate authority for it (a PEM file)
    std::string adFill;      // the simulated networks' fill (see host/desktop/desktop_ads.h)
    bool demoAds = false;    // the simulated networks, every one filling
    int level = 0;           // open this level straight away (development)
    long frames = 0;         // stop after this many frames (0: run until closed)
    std::string screenshot;  // write the last frame here
    std::string input;       // touches to play at given frames (development)
    bool help = false;
    bool version = false;
    std::string notice;  // said once on standard error (a portrait size turned to landscape)
};

// The simulated ad networks run only when asked for, and never offline: a parent who installs
// the game sees no test adverts.
inline bool simulatedAdsWanted(const DesktopOptions& o) {
    return !o.offline && (o.demoAds || !o.adFill.empty());
}

// The XDG data directory's pebblewick/ ($XDG_DATA_HOME or ~/.local/share).
std::string defaultDataDir();
// The XDG state directory's pebblewick/ ($XDG_STATE_HOME or ~/.local/state).
std::string defaultStateDir();
// False with one line for `error` (naming the allowed values) on a bad command line.
bool parseDesktopOptions(int argc, char** argv, DesktopOptions& out, std::string& error);

// How the window was when it was last closed.
struct WindowState {
    twig::Size size;  // window units when not full screen; (0, 0) when none was kept
    bool fullScreen = false;
};
WindowState loadWindowState(const std::string& stateDir);
void saveWindowState(const std::string& stateDir, const WindowState& state);

// The host activity's stand-in (share, exit dialog, network, links).
void installDesktopHost(const DesktopOptions& opt, twig::WindowView* window);
void uninstallDesktopHost(twig::WindowView* window);
bool desktopQuitRequested();
// Replaces the first scene with level n.
void openLevelForDevelopment(int n);
