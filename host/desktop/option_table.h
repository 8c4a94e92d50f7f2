// Every option of the desktop program in one table: the parser takes exactly these, and --help and
// the manual page are written from them, so the three cannot drift apart. No game code here: the
// manual page is generated at build time by a small program that links this file alone.
#pragma once
#include <string>
#include <vector>

struct OptionSpec {
    const char* name;     // "--size"
    const char* value;    // what follows it ("WxH"), nullptr for a switch
    const char* example;  // a value the parser accepts (for the tests), nullptr for a switch
    const char* help;     // one line
};

const std::vector<OptionSpec>& optionTable();
const OptionSpec* findOption(const std::string& name);

// The keys of the window and the files the program writes, for --help and the manual page.
struct HelpItem {
    const char* what;
    const char* help;
};
const std::vector<HelpItem>& keyTable();
const std::vector<HelpItem>& fileTable();

// What --help prints: the usage line, one line per option, the keys and the files.
std::string helpText();
// The manual page pebblewick(6) in roff, for the given version and date (YYYY-MM-DD).
std::string manPage(const std::string& version, const std::string& date);
