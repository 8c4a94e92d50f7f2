// Files as the tests read them back (whole, as bytes) and the scratch folders they write in.
#pragma once
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace pw_test {

// The bytes of a file; empty when it cannot be read.
inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A fresh, empty folder for one test: /tmp/pebblewick-KIND-PID/NAME, so that runs in parallel
// and runs of other kinds of test never share one.
inline std::filesystem::path scratchDir(const std::string& kind, const std::string& name) {
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("pebblewick-" + kind + "-" + std::to_string(getpid())) / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

}  // namespace pw_test
