/*
 * Opens resources by name and hands each out as a ResourceFile, whatever backs it. Names starting
 * with '/' go straight to the file system, the rest to the current source; readFile and the
 * existence check both build on openFile. Until a source is set, relative names find nothing.
 */
#include "engine/base/files.h"

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace twig {
namespace {

class PlainFile : public ResourceFile {
public:
    PlainFile(std::ifstream in, size_t size) : in_(std::move(in)), size_(size) {}
    size_t size() const override { return size_; }
    // Reads the length measured at opening: a file that has shrunk since gives false, one that has
    // grown is read to its old length.
    bool readAll(std::string& out) override {
        out.resize(size_);
        in_.seekg(0);
        in_.read(out.data(), std::streamsize(size_));
        return size_t(in_.gcount()) == size_;
    }

private:
    std::ifstream in_;
    size_t size_;
};

// Compares whole parts of the path, so "a/../b" is refused although it stays inside, while "a..b"
// passes.
bool climbsOut(const std::string& name) {
    for (const auto& part : fs::path(name))
        if (part == "..") return true;
    return false;
}

}  // namespace

std::unique_ptr<ResourceFile> openPlainFile(const std::string& path) {
    std::error_code ec;
    if (path.empty() || !fs::is_regular_file(path, ec)) return nullptr;
    auto size = fs::file_size(path, ec);
    if (ec) return nullptr;
    std::ifstream in(path, std::ios::binary);
    if (!in) return nullptr;
    return std::make_unique<PlainFile>(std::move(in), size_t(size));
}

std::unique_ptr<ResourceFile> FolderSource::open(const std::string& name) const {
    // An absolute name has to be refused here, since fs::path(dir) / "/x" is just "/x" and would
    // drop the folder.
    if (name.empty() || name.front() == '/' || climbsOut(name)) return nullptr;
    for (const auto& dir : folders_)
        if (auto f = openPlainFile((fs::path(dir) / name).string())) return f;
    return nullptr;
}

Files& Files::getInstance() {
    static Files instance;
    return instance;
}

void Files::setResourceSource(std::shared_ptr<const ResourceSource> source) {
    source_ = std::move(source);
    ++generation_;
}

void Files::setSearchPaths(std::vector<std::string> paths) {
    setResourceSource(std::make_shared<FolderSource>(std::move(paths)));
}

std::vector<std::string> Files::getSearchPaths() const {
    // The cast also gives null when no source is set.
    auto* folders = dynamic_cast<const FolderSource*>(source_.get());
    return folders ? folders->folders() : std::vector<std::string>{};
}

std::unique_ptr<ResourceFile> Files::openFile(const std::string& name) const {
    if (name.empty()) return nullptr;
    if (name.front() == '/') return openPlainFile(name);
    return source_ ? source_->open(name) : nullptr;
}

std::optional<std::string> Files::readFile(const std::string& name) const {
    auto file = openFile(name);
    std::string data;
    if (!file || !file->readAll(data)) return std::nullopt;
    return data;
}

void Files::setWritableFolder(const std::string& dir) {
    writableFolder_ = dir;
    // Empty stays empty, as a lone '/' would name the root folder.
    if (!writableFolder_.empty() && writableFolder_.back() != '/') writableFolder_ += '/';
    std::error_code ec;
    fs::create_directories(writableFolder_, ec);
}

std::string resourceFolderOf(const std::string& name) {
    size_t slash = name.rfind('/');
    return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

}  // namespace twig
