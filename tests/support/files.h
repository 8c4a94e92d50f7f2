// Files as the tests read them back: whole, as bytes.
#pragma once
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

}  // namespace pw_test
