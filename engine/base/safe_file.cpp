/*
 * Writes, reads and checks files and folders that other programs may reach. Both writers take the
 * same path: split the name, open its folder, write and sync a temporary file there, then give
 * that file its final name, by rename to replace or by hard link to take only a free name. They
 * hold the folder as a descriptor, so the steps after opening it act on the same folder even when
 * its path is changed meanwhile. The reader and the folder check judge what they have opened.
 */
#include "engine/base/safe_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace twig {
namespace {

std::string errnoText(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

void tell(std::string* why, const std::string& text) {
    if (why) *why = text;
}

// The folder and the last name of a path ("a/b" -> "a", "b"; "b" -> ".", "b").
bool splitPath(const std::string& path, std::string& folder, std::string& name) {
    // "/x" needs its own case, as cutting at slash 0 would leave an empty folder. "a/" gives an
    // empty name and is refused.
    size_t slash = path.rfind('/');
    folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    name = slash == std::string::npos ? path : path.substr(slash + 1);
    return !name.empty() && name != "." && name != "..";
}

// Owns one descriptor, so that early returns close it too; a copy would close the same number
// twice.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    int release() {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

// write() may take only a part: of 10 bytes it may take 6, and the next turn offers the 4 from
// offset 6. An interrupted call is tried again, and empty bytes succeed without a write.
bool writeAll(int fd, const std::string& bytes) {
    for (size_t done = 0; done < bytes.size();) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

// A fresh file beside the target, written and on the disk; its name in `temp`. Made with
// O_EXCL | O_NOFOLLOW through the folder's descriptor, so nothing planted under that name is
// opened instead.
bool writeTemporary(int dir, const std::string& name, const std::string& bytes, unsigned mode,
                    std::string& temp, std::string* why) {
    // The process id keeps two processes apart and the counter two calls in one: "save" in process
    // 42 gives ".save.new-42-0" first.
    static std::atomic<unsigned> serial{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = "." + name + ".new-" + std::to_string(::getpid()) + "-" + std::to_string(serial++);
        Fd fd(::openat(dir, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
        if (fd.get() < 0 && errno == EEXIST) continue;
        if (fd.get() < 0) {
            tell(why, errnoText("cannot make a file beside it"));
            return false;
        }
        // The bytes must be on the disk before the name changes, or a crash could leave the final
        // name on an incomplete file.
        bool ok = writeAll(fd.get(), bytes) && ::fsync(fd.get()) == 0;
        if (!ok) tell(why, errnoText("cannot write"));
        // close() can report a late write error, so it counts too; it stands before ok to run in
        // either case, and release() keeps the destructor from closing again.
        ok = ::close(fd.release()) == 0 && ok;
        if (!ok) {
            if (why && why->empty()) tell(why, errnoText("cannot write"));
            ::unlinkat(dir, temp.c_str(), 0);
        }
        return ok;
    }
    tell(why, "no free name for a file beside it");
    return false;
}

int openFolder(const std::string& folder, std::string* why) {
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) tell(why, errnoText("cannot open its folder"));
    return dir;
}

}  // namespace

bool writeFileReplacing(const std::string& path, const std::string& bytes, std::string* why, unsigned mode) {
    std::string folder, name;
    if (!splitPath(path, folder, name)) {
        tell(why, "not a file name");
        return false;
    }
    Fd dir(openFolder(folder, why));
    if (dir.get() < 0) return false;
    struct stat st {};
    if (::fstatat(dir.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISLNK(st.st_mode)) {
            tell(why, "it is a link");
            return false;
        }
        if (!S_ISREG(st.st_mode)) {
            tell(why, "it is not a plain file");
            return false;
        }
    } else if (errno != ENOENT) {
        // ENOENT only means there is no old file yet. After any other error the entry is unknown,
        // so nothing is written.
        tell(why, errnoText("cannot look at it"));
        return false;
    }
    std::string temp;
    if (!writeTemporary(dir.get(), name, bytes, mode, temp, why)) return false;
    // rename() replaces whatever has the name by then, a link swapped in too, and never writes
    // through it.
    if (::renameat(dir.get(), temp.c_str(), dir.get(), name.c_str()) != 0) {
        tell(why, errnoText("cannot rename into place"));
        ::unlinkat(dir.get(), temp.c_str(), 0);
        return false;
    }
    ::fsync(dir.get());
    return true;
}

NewFile writeFileNew(const std::string& path, const std::string& bytes, std::string* why, unsigned mode) {
    std::string folder, name;
    if (!splitPath(path, folder, name)) {
        tell(why, "not a file name");
        return NewFile::Failed;
    }
    Fd dir(openFolder(folder, why));
    if (dir.get() < 0) return NewFile::Failed;
    std::string temp;
    if (!writeTemporary(dir.get(), name, bytes, mode, temp, why)) return NewFile::Failed;
    // link() takes only a free name, atomically; rename() would replace what is there.
    NewFile result = NewFile::Written;
    // After the link both names mean one file, so removing the temporary name leaves the final one
    // whole.
    if (::linkat(dir.get(), temp.c_str(), dir.get(), name.c_str(), 0) != 0) {
        result = errno == EEXIST ? NewFile::Taken : NewFile::Failed;
        if (result == NewFile::Failed) tell(why, errnoText("cannot give it its name"));
    }
    ::unlinkat(dir.get(), temp.c_str(), 0);
    // The new name is an entry of the folder, so the folder is synced as well.
    if (result == NewFile::Written) ::fsync(dir.get());
    return result;
}

std::optional<std::string> readFileNoLinks(const std::string& path, size_t maxBytes) {
    // O_NONBLOCK: a fifo planted under the name must not hold the game up.
    Fd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.get() < 0) return std::nullopt;
    struct stat st {};
    // Checks the open descriptor, so the file judged is the one read. A length equal to maxBytes
    // still passes.
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0 ||
        size_t(st.st_size) > maxBytes)
        return std::nullopt;
    std::string out;
    char buf[1 << 16];
    for (;;) {
        ssize_t n = ::read(fd.get(), buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        // A file that grows while it is read is cut at the bound, not followed.
        if (out.size() + size_t(n) > maxBytes) return std::nullopt;
        out.append(buf, size_t(n));
    }
    return out;
}

bool isPlainFileOrAbsent(const std::string& path) {
    struct stat st {};
    // ENOTDIR means a part of the path above is no folder, so nothing can be there.
    if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT || errno == ENOTDIR;
    return S_ISREG(st.st_mode);
}

FolderState makePrivateFolder(const std::string& path, std::string* why) {
    if (path.empty()) {
        tell(why, "no folder named");
        return FolderState::Unusable;
    }
    // Parents first, each as private as the folder itself (the XDG rule for folders it names).
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        ::mkdir(path.substr(0, slash).c_str(), 0700);
    // EEXIST is no failure here: the checks below decide whether what is there will do. A parent
    // that could not be made shows up here too, as this call then fails.
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        tell(why, errnoText("cannot make it"));
        return FolderState::Unusable;
    }
    const uid_t me = ::geteuid();
    struct stat link {};
    if (::lstat(path.c_str(), &link) != 0) {
        tell(why, errnoText("cannot look at it"));
        return FolderState::Unusable;
    }
    // The user's own link is accepted, and the folder it leads to is judged below.
    if (S_ISLNK(link.st_mode) && link.st_uid != me) {
        tell(why, "it is a link that belongs to another user");
        return FolderState::NotPrivate;
    }
    Fd dir(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat st {};
    if (dir.get() < 0 || ::fstat(dir.get(), &st) != 0) {
        tell(why, errnoText("cannot open it"));
        return FolderState::Unusable;
    }
    if (st.st_uid != me) {
        tell(why, "it belongs to another user");
        return FolderState::NotPrivate;
    }
    // Reading by others is allowed: 0755 passes, 0775 does not.
    if (st.st_mode & (S_IWGRP | S_IWOTH)) {
        tell(why, "others may write into it");
        return FolderState::NotPrivate;
    }
    return FolderState::Private;
}

bool ensurePrivateFolder(const std::string& path, std::string* why) {
    return makePrivateFolder(path, why) == FolderState::Private;
}

}  // namespace twig
