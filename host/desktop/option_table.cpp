/*
 * Keeps the options, keys and files as tables of text and renders them twice: helpText() as plain
 * columns for a terminal, manPage() as roff. Both walk the same tables from top to bottom, so the
 * order of the rows is the order the user reads, and a new row appears in both. The tables are
 * built on the first call and live until the program ends, so the references and the pointers from
 * findOption() stay good.
 */
#include "host/desktop/option_table.h"

#include <algorithm>
#include <cstdio>

// A new row also needs its branch in parseDesktopOptions(), which otherwise answers "listed but
// not handled". The ranges in the help are only words: the parser checks 240 to 16384, 1 to 12 and
// 1 to 100000000 against its own numbers, so change both together.
const std::vector<OptionSpec>& optionTable() {
    static const std::vector<OptionSpec> table = {
        {"--help", nullptr, nullptr, "print this help and leave"},
        {"--version", nullptr, nullptr, "print the version and leave"},
        {"--size", "WxH", "2340x1080",
         "the screen to emulate in device pixels, each side 240 to 16384 (default 1136x640; portrait turns "
         "to "
         "landscape)"},
        {"--fullscreen", nullptr, nullptr, "open full screen (kept for the next launch)"},
        {"--window", nullptr, nullptr, "open in a window (kept for the next launch)"},
        {"--mute", nullptr, nullptr, "start with sound and music off, without changing the saved setting"},
        {"--quiet", nullptr, nullptr, "log only warnings and errors"},
        {"--data-dir", "DIR", "/tmp/pebblewick-data",
         "where the progress and written files go (default $XDG_DATA_HOME/pebblewick)"},
        {"--offline", nullptr, nullptr, "behave as without a network: no links, no adverts"},
        {"--demo-ads", nullptr, nullptr, "show the simulated test adverts (every network fills)"},
        {"--ad-fill", "NETWORK=load|fail|silent[:SECONDS],...", "admob=fail:2,kidoz=load",
         "show the simulated test adverts, each network as given (admob, unity, applovin, startapp, kidoz)"},
        {"--ad-server", "URL", "https://127.0.0.1:8443", "ask this https://host[:port] for the advert order"},
        {"--ad-ca", "FILE", "/tmp/ca.pem", "trust this certificate authority (PEM) for --ad-server too"},
        {"--level", "N", "3", "open level N (1 to 12) straight away"},
        {"--headless", nullptr, nullptr, "no window: draw off screen (with --frames and --screenshot)"},
        {"--frames", "N", "10", "stop after N frames (1 to 100000000), each 1/60 s of game time"},
        {"--screenshot", "FILE", "shot.png", "write the last frame to FILE (a PNG)"},
        {"--input", "FILE", "/tmp/touches.txt",
         "play touches at given frames: FRAME down|move|up X Y, or FRAME back, one a line"},
    };
    return table;
}

// The whole name must match, case included: "--size=2340x1080" finds nothing, and the parser
// reports an unknown option on nullptr. The short "-h" has no row; the parser turns it into
// "--help" before asking.
const OptionSpec* findOption(const std::string& name) {
    for (const OptionSpec& o : optionTable())
        if (name == o.name) return &o;
    return nullptr;
}

const std::vector<HelpItem>& keyTable() {
    static const std::vector<HelpItem> keys = {
        {"mouse", "the finger: press, drag and release"},
        {"F11", "full screen and back"},
        {"Escape, Backspace", "the back key; no to the question before leaving"},
        {"Enter", "yes to the question before leaving"},
    };
    return keys;
}

// The variables are printed as they stand, not expanded.
const std::vector<HelpItem>& fileTable() {
    static const std::vector<HelpItem> files = {
        {"$XDG_DATA_HOME/pebblewick/settings.sqlite", "the progress and the settings"},
        {"$XDG_STATE_HOME/pebblewick/window", "the window's size and full-screen state"},
        {"$XDG_PICTURES_DIR/Pebblewick-YYYYMMDD-HHMMSS.png", "a finished scene's picture, when shared"},
    };
    return files;
}

namespace {

// Gives "--size WxH" for an option with a value and plain "--mute" for a switch. The manual page
// joins the two itself, because it sets the value in italics.
std::string invocation(const OptionSpec& o) {
    return o.value ? std::string(o.name) + " " + o.value : std::string(o.name);
}

// roff takes a leading '.' or '\'' as a request and '\' as an escape; '-' in options is a minus.
std::string roff(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
    }
    // "\&" prints nothing but keeps the dot or quote from being first on its line. Only the start
    // of the string is looked at, so a text passed in must not hold a newline followed by either.
    if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out = "\\&" + out;
    return out;
}

}  // namespace

std::string helpText() {
    std::string out = "usage: pebblewick [OPTION]...\nA sorting game for small children.\n\nOptions:\n";
    size_t width = 0;
    for (const OptionSpec& o : optionTable()) width = std::max(width, invocation(o).size());
    // The cap keeps the long --ad-fill row from pushing the help column far to the right. With
    // width 22, "--size WxH" (10 characters) gets 22 - 10 + 2 = 14 spaces, so its help starts
    // after 26 characters.
    width = std::min<size_t>(width, 22);
    auto line = [&](const std::string& left, const char* help) {
        std::string l = "  " + left;
        // A long invocation keeps its help on the same line, after two spaces.
        l += std::string(left.size() < width ? width - left.size() + 2 : 2, ' ');
        out += l + help + "\n";
    };
    for (const OptionSpec& o : optionTable()) line(invocation(o), o.help);
    out += "\nKeys:\n";
    // The keys share the width measured from the options: "Escape, Backspace" (17 characters) gets
    // 7 spaces.
    for (const HelpItem& k : keyTable()) line(k.what, k.help);
    out += "\nFiles:\n";
    // The paths are wider than the column, so their help goes on a line of its own.
    for (const HelpItem& f : fileTable()) out += std::string("  ") + f.what + "\n      " + f.help + "\n";
    return out;
}

// Both arguments land inside double quotes without passing through roff(), so neither may contain
// a quote or a backslash.
std::string manPage(const std::string& version, const std::string& date) {
    std::string out = ".TH PEBBLEWICK 6 \"" + date + "\" \"pebblewick " + version + "\" \"Games\"\n";
    out += ".SH NAME\npebblewick \\- a sorting game for small children\n";
    out += ".SH SYNOPSIS\n.B pebblewick\n[\\fIOPTION\\fR]...\n";
    out +=
        ".SH DESCRIPTION\n"
        "Drag each picture out of the panel and drop it where it belongs: the basket of its colour, the sky "
        "or the water, the board of its size, through twelve levels. The game's screen is laid out for an "
        "emulated phone or tablet and shown scaled to fit the window.\n";
    out += ".SH OPTIONS\n";
    for (const OptionSpec& o : optionTable()) {
        // .TP takes the next line as the tag and what follows as its indented text, so the
        // newlines matter. The font changes \fI and \fR are added outside roff(), which would turn
        // their backslashes into printed ones.
        out += ".TP\n.B " + roff(o.name);
        if (o.value) out += " \\fI" + roff(o.value) + "\\fR";
        out += "\n" + roff(o.help) + "\n";
    }
    out += ".SH KEYS\n";
    for (const HelpItem& k : keyTable()) out += ".TP\n.B " + roff(k.what) + "\n" + roff(k.help) + "\n";
    out += ".SH FILES\n";
    for (const HelpItem& f : fileTable()) out += ".TP\n.I " + roff(f.what) + "\n" + roff(f.help) + "\n";
    // These repeat what main() returns and must change with it; an --input script that cannot be
    // loaded gives 2 as well.
    out +=
        ".SH EXIT STATUS\n0 when the game ended normally, 1 when it could not start or write the screenshot "
        "asked for, 2 for a bad command line.\n";
    return out;
}
