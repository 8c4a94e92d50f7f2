#include "host/desktop/options.h"

#include <pwd.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/base/log.h"
#include "engine/base/safe_file.h"
#include "host/desktop/desktop_ads.h"
#include "host/desktop/option_table.h"

namespace {

// The user's home: $HOME when it is an absolute path, else the password database's entry for
// this user; empty when neither names one.
std::string homeFolder() {
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return home;
    struct passwd entry {};
    struct passwd* found = nullptr;
    char buf[4096];
    if (getpwuid_r(geteuid(), &entry, buf, sizeof buf, &found) == 0 && found && found->pw_dir &&
        found->pw_dir[0] == '/')
        return found->pw_dir;
    return {};
}

// $VAR/pebblewick when VAR is an absolute path (a relative one is ignored, as the XDG rules say),
// else <home>/<fallback>/pebblewick. Never a shared folder such as /tmp, where another user could
// make it first: empty when there is no home.
std::string xdgFolder(const char* var, const char* fallback) {
    const char* xdg = std::getenv(var);
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/pebblewick";
    std::string home = homeFolder();
    return home.empty() ? std::string() : home + "/" + fallback + "/pebblewick";
}

// A whole decimal number in [lo, hi]; nothing may follow it.
bool parseNumber(const char* s, long lo, long hi, long& out) {
    if (!s || !*s || std::isspace(static_cast<unsigned char>(*s))) return false;
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(s, &end, 10);
    if (*end || errno == ERANGE || v < lo || v > hi) return false;
    out = v;
    return true;
}

constexpr long kMinSide = 240, kMaxSide = 16384;

// "WxH" with both sides in range, nothing else around it.
bool parseSize(const std::string& v, long& w, long& h) {
    size_t x = v.find_first_of("xX");
    if (x == std::string::npos) return false;
    return parseNumber(v.substr(0, x).c_str(), kMinSide, kMaxSide, w) &&
           parseNumber(v.substr(x + 1).c_str(), kMinSide, kMaxSide, h);
}

std::string inQuotes(const std::string& v) { return "\"" + v + "\""; }

}  // namespace

std::string defaultDataDir() { return xdgFolder("XDG_DATA_HOME", ".local/share"); }

std::string defaultStateDir() { return xdgFolder("XDG_STATE_HOME", ".local/state"); }

bool parseDesktopOptions(int argc, char** argv, DesktopOptions& o, std::string& error) {
    o.dataDir = defaultDataDir();
    o.stateDir = defaultStateDir();
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const OptionSpec* spec = findOption(a == "-h" ? "--help" : a);
        if (!spec) {
            error = "unknown option " + inQuotes(a) + " (pebblewick --help lists them)";
            return false;
        }
        std::string v;
        if (spec->value) {
            if (i + 1 >= argc) {
                error = a + " needs a value: " + spec->value;
                return false;
            }
            v = argv[++i];
        }
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--size") {
            long w = 0, h = 0;
            if (!parseSize(v, w, h)) {
                error = "--size takes WIDTHxHEIGHT, each side from " + std::to_string(kMinSide) + " to " +
                        std::to_string(kMaxSide) + " (for example 2340x1080), not " + inQuotes(v);
                return false;
            }
            // The game is landscape-only: a portrait size is the phone as such a game turns it.
            if (h > w) {
                std::swap(w, h);
                o.notice = "the game plays in landscape: " + v + " is shown as " + std::to_string(w) + "x" +
                           std::to_string(h);
            }
            o.width = int(w);
            o.height = int(h);
            o.sizeGiven = true;
        } else if (a == "--fullscreen" || a == "--window") {
            o.fullScreen = a == "--fullscreen";
        } else if (a == "--mute") {
            o.mute = true;
        } else if (a == "--quiet") {
            o.quiet = true;
        } else if (a == "--data-dir") {
            if (v.empty()) {
                error = "--data-dir takes a folder, not an empty name";
                return false;
            }
            o.dataDir = v;
            o.dataDirGiven = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--offline") {
            o.offline = true;
        } else if (a == "--demo-ads") {
            o.demoAds = true;
        } else if (a == "--ad-server") {
            if (v.compare(0, 8, "https://") != 0 || v.size() == 8 || v.find('/', 8) != std::string::npos) {
                error = "--ad-server takes https://host[:port], for example https://127.0.0.1:8443, not " +
                        inQuotes(v);
                return false;
            }
            o.adServer = v;
        } else if (a == "--ad-ca") {
            o.adCa = v;
        } else if (a == "--ad-fill") {
            std::map<std::string, AdFill> fill;
            if (!parseAdFill(v, fill, error)) return false;
            o.adFill = v;
        } else if (a == "--level") {
            long n = 0;
            if (!parseNumber(v.c_str(), 1, 12, n)) {
                error = "--level takes a level number from 1 to 12, not " + inQuotes(v);
                return false;
            }
            o.level = int(n);
        } else if (a == "--frames") {
            long n = 0;
            if (!parseNumber(v.c_str(), 1, 100000000, n)) {
                error = "--frames takes a number of frames from 1 to 100000000, not " + inQuotes(v);
                return false;
            }
            o.frames = n;
        } else if (a == "--input") {
            o.input = v;
        } else if (a == "--screenshot") {
            o.screenshot = v;
        } else {
            // A row of the table that the parser forgot: the table test catches it first.
            error = "option " + a + " is listed but not handled";
            return false;
        }
    }
    // A folder named for this run keeps all of it, the window's state too.
    if (o.dataDirGiven) o.stateDir = o.dataDir;
    if (o.dataDir.empty() && !o.help && !o.version) {
        error =
            "there is no home folder to keep the game's data in (HOME is not set); name one with --data-dir "
            "DIR";
        return false;
    }
    return true;
}

namespace {

std::string windowStateFile(const std::string& stateDir) { return stateDir + "/window"; }

// "1136x640 window" or "1136x640 fullscreen".
bool readWindowState(const std::string& path, WindowState& out) {
    auto text = twig::readFileNoLinks(path, 64);
    if (!text) return false;
    std::istringstream words(text->substr(0, text->find('\n')));
    std::string size, mode;
    words >> size >> mode;
    size_t x = size.find('x');
    long w = 0, h = 0;
    // Anything odd in the file (hand-edited, cut short) is ignored: the window opens as new.
    if (x == std::string::npos || !parseNumber(size.substr(0, x).c_str(), 160, 16384, w) ||
        !parseNumber(size.substr(x + 1).c_str(), 120, 16384, h))
        return false;
    out.size = twig::Size(float(w), float(h));
    out.fullScreen = mode == "fullscreen";
    return true;
}

}  // namespace

WindowState loadWindowState(const std::string& stateDir) {
    WindowState s;
    if (readWindowState(windowStateFile(stateDir), s)) return s;
    return {};
}

void saveWindowState(const std::string& stateDir, const WindowState& s) {
    if (s.size.width < 1 || s.size.height < 1) return;
    std::string why;
    if (!twig::ensurePrivateFolder(stateDir, &why)) {
        twig::log("main", "the window's state cannot be kept: %s", why.c_str());
        return;
    }
    const std::string line = std::to_string(int(s.size.width)) + "x" + std::to_string(int(s.size.height)) +
                             (s.fullScreen ? " fullscreen\n" : " window\n");
    if (!twig::writeFileReplacing(windowStateFile(stateDir), line, &why))
        twig::log("main", "the window's state cannot be kept: %s", why.c_str());
}
