// Puts files in front of the game's resources for the life of the object, so a test can hand the
// game a missing or damaged content file without touching the build's resources.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/base/files.h"

namespace pw_test {

class ResourceOverride {
public:
    ResourceOverride() {
        char pattern[] = "/tmp/pw-override-XXXXXX";
        dir_ = mkdtemp(pattern) ? pattern : "/tmp";
        saved_ = twig::Files::getInstance().getSearchPaths();
        std::vector<std::string> paths{dir_};
        paths.insert(paths.end(), saved_.begin(), saved_.end());
        twig::Files::getInstance().setSearchPaths(paths);
    }
    ~ResourceOverride() {
        twig::Files::getInstance().setSearchPaths(saved_);
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    ResourceOverride(const ResourceOverride&) = delete;
    ResourceOverride& operator=(const ResourceOverride&) = delete;

    void write(const std::string& name, const std::string& text) {
        std::ofstream(dir_ + "/" + name, std::ios::binary) << text;
    }

private:
    std::string dir_;
    std::vector<std::string> saved_;
};

}  // namespace pw_test
