#include "host/desktop/options.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>

#include "host/desktop/desktop_ads.h"

std::string defaultDataDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    std::string base;
    if (xdg && *xdg)
        base = xdg;
    else if (const char* home = std::getenv("HOME"))
        base = std::string(home) + "/.local/share";
    else
        base = "/tmp";
    return base + "/pebblewick";
}

const char* desktopUsage() {
    return "usage: pebblewick [--size WxH] [--data-dir DIR] [--headless] [--offline] [--level N]\n"
           "                  [--frames N] [--screenshot FILE]\n"
           "                  [--ad-server URL] [--ad-ca FILE] [--ad-fill "
           "NETWORK=load|fail|silent[:SECONDS],...]\n";
}

static bool parseInt(const char* s, long& out) {
    char* end = nullptr;
    long v = std::strtol(s, &end, 10);
    if (!s[0] || *end) return false;
    out = v;
    return true;
}

bool parseDesktopOptions(int argc, char** argv, DesktopOptions& o, std::string& error) {
    o.dataDir = defaultDataDir();
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) {
                error = std::string(name) + " needs a value";
                return nullptr;
            }
            return argv[++i];
        };
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--size") {
            const char* v = value("--size");
            int w = 0, h = 0;
            char x = 0;
            if (!v || std::sscanf(v, "%d%c%d", &w, &x, &h) != 3 || (x != 'x' && x != 'X') || w < 16 ||
                h < 16 || w > 16384 || h > 16384) {
                if (error.empty()) error = "--size takes WxH, for example 2340x1080";
                return false;
            }
            // The game is landscape-only: a portrait size is the phone as such a game turns it.
            if (h > w) {
                std::swap(w, h);
                o.notice = "the game plays in landscape: " + std::string(v) + " is shown as " +
                           std::to_string(w) + "x" + std::to_string(h);
            }
            o.width = w;
            o.height = h;
            o.sizeGiven = true;
        } else if (a == "--data-dir") {
            const char* v = value("--data-dir");
            if (!v) return false;
            o.dataDir = v;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--offline") {
            o.offline = true;
        } else if (a == "--ad-server") {
            const char* v = value("--ad-server");
            if (!v) return false;
            if (std::strncmp(v, "https://", 8) != 0 || std::strchr(v + 8, '/')) {
                error = "--ad-server takes https://host[:port], for example https://127.0.0.1:8443";
                return false;
            }
            o.adServer = v;
        } else if (a == "--ad-ca") {
            const char* v = value("--ad-ca");
            if (!v) return false;
            o.adCa = v;
        } else if (a == "--ad-fill") {
            const char* v = value("--ad-fill");
            std::map<std::string, AdFill> fill;
            if (!v || !parseAdFill(v, fill, error)) return false;
            o.adFill = v;
        } else if (a == "--level") {
            const char* v = value("--level");
            long n = 0;
            if (!v || !parseInt(v, n) || n < 1 || n > 12) {
                if (error.empty()) error = "--level takes a level number from 1 to 12";
                return false;
            }
            o.level = int(n);
        } else if (a == "--frames") {
            const char* v = value("--frames");
            long n = 0;
            if (!v || !parseInt(v, n) || n < 1) {
                if (error.empty()) error = "--frames takes a positive number";
                return false;
            }
            o.frames = n;
        } else if (a == "--input") {
            const char* v = value("--input");
            if (!v) return false;
            o.input = v;
        } else if (a == "--screenshot") {
            const char* v = value("--screenshot");
            if (!v) return false;
            o.screenshot = v;
        } else {
            error = "unknown option " + a;
            return false;
        }
    }
    return true;
}

static std::string windowSizeFile(const std::string& dataDir) { return dataDir + "/window-size"; }

twig::Size loadWindowSize(const std::string& dataDir) {
    std::ifstream in(windowSizeFile(dataDir));
    int w = 0, h = 0;
    char x = 0;
    // Anything odd in the file (hand-edited, cut short) is ignored: the window opens as new.
    if (!(in >> w >> x >> h) || x != 'x' || w < 160 || h < 120 || w > 16384 || h > 16384) return {};
    return twig::Size(float(w), float(h));
}

void saveWindowSize(const std::string& dataDir, twig::Size s) {
    if (s.width < 1 || s.height < 1) return;
    std::ofstream(windowSizeFile(dataDir)) << int(s.width) << "x" << int(s.height) << "\n";
}
