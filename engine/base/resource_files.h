// The game's read-only files (pictures, sounds, fonts, shaders, particle and skeleton files) by
// name. The desktop backs them with folders; a phone's packaged assets can back them as well, as
// the interface is no more than an asset manager offers: open by name, size, read the whole file.
#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace twig {

class ResourceFile {
public:
    virtual ~ResourceFile() = default;
    // Length in bytes.
    virtual size_t size() const = 0;
    // The whole file into out; false when it could not be read to the end.
    virtual bool readAll(std::string& out) = 0;
};

class ResourceSource {
public:
    virtual ~ResourceSource() = default;
    // The file of that name ("particles/spark.plist"), or nullptr when there is none.
    virtual std::unique_ptr<ResourceFile> open(const std::string& name) const = 0;
};

// A plain file of the file system by its path, or nullptr when it is not a readable file.
std::unique_ptr<ResourceFile> openPlainFile(const std::string& path);

// Folders searched in order; the first that holds the name wins. Names that climb out of the
// folder ("..") are refused, as a packaged asset could not be reached that way either.
class FolderSource : public ResourceSource {
public:
    explicit FolderSource(std::vector<std::string> folders) : folders_(std::move(folders)) {}
    std::unique_ptr<ResourceFile> open(const std::string& name) const override;
    const std::vector<std::string>& folders() const { return folders_; }

private:
    std::vector<std::string> folders_;
};

}  // namespace twig
