// Where resources are found and where the game may write.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace twig {

class FileUtils {
public:
    static FileUtils& getInstance();

    void setSearchPaths(std::vector<std::string> paths);
    const std::vector<std::string>& getSearchPaths() const { return searchPaths_; }
    // Absolute path of a resource found on the search path, or empty when it is nowhere.
    // Absolute names are returned as they are when the file exists.
    std::string fullPathForFilename(const std::string& name) const;
    bool isFileExist(const std::string& name) const { return !fullPathForFilename(name).empty(); }
    std::optional<std::string> getDataFromFile(const std::string& name) const;
    std::optional<std::string> getStringFromFile(const std::string& name) const {
        return getDataFromFile(name);
    }

    // Directory for files the game writes (the store, captured pictures); ends with '/'.
    void setWritablePath(const std::string& dir);
    const std::string& getWritablePath() const { return writablePath_; }

private:
    std::vector<std::string> searchPaths_;
    std::string writablePath_;
};

}  // namespace twig
