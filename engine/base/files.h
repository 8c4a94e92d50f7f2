// Where resources are found and where the game may write. Every read of a resource goes through
// here, so one source (folders on the desktop, packaged assets on a phone) serves the whole game.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/resource_files.h"

namespace twig {

class Files {
public:
    static Files& getInstance();

    // The source of relative names. Folders are the usual one; the phone's assets are another.
    void setResourceSource(std::shared_ptr<const ResourceSource> source);
    const std::shared_ptr<const ResourceSource>& getResourceSource() const { return source_; }
    // Counts the changes of source: caches keyed by name stay valid while it stays the same.
    uint64_t getSourceGeneration() const { return generation_; }
    // Shorthand for a FolderSource over these folders.
    void setSearchPaths(std::vector<std::string> paths);
    // The folders of a FolderSource; empty for any other source.
    std::vector<std::string> getSearchPaths() const;

    // Relative names come from the resource source; absolute ones (files the game wrote, test
    // fixtures) straight from the file system. nullptr when there is no such file.
    std::unique_ptr<ResourceFile> openFile(const std::string& name) const;
    bool exists(const std::string& name) const { return openFile(name) != nullptr; }
    std::optional<std::string> readFile(const std::string& name) const;

    // Directory for files the game writes (the store, captured pictures); ends with '/'.
    void setWritableFolder(const std::string& dir);
    const std::string& getWritableFolder() const { return writableFolder_; }

private:
    std::shared_ptr<const ResourceSource> source_;
    uint64_t generation_ = 0;
    std::string writableFolder_;
};

// The folder part of a resource name, with its '/' ("skeletons/" for "skeletons/owl.atlas"),
// or "" for a bare name; files named inside a resource are looked up beside it.
std::string resourceFolderOf(const std::string& name);

}  // namespace twig
