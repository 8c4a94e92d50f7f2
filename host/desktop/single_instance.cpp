/*
 * Lets one process per data folder hold a listening abstract socket whose name serves as the lock.
 * claim binds that name or, finding it taken, connects to the holder and returns false; the
 * holder's poll turns each accepted connection into one raise call.
 */
#include "host/desktop/single_instance.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

// An abstract socket (no file to leave behind after a crash), named for the user and the folder.
sockaddr_un addressFor(const std::string& dataDir, socklen_t& length) {
    std::error_code ec;
    // Resolves links and relative parts, so two spellings of one folder give the same name.
    std::string folder = std::filesystem::weakly_canonical(dataDir, ec).string();
    if (ec) folder = dataDir;
    char name[96];
    std::snprintf(name, sizeof name, "pebblewick-%u-%016zx", unsigned(getuid()),
                  std::hash<std::string>{}(folder));
    sockaddr_un a = {};
    a.sun_family = AF_UNIX;
    // sun_path[0] stays zero, which marks the name as abstract; length counts that byte but no
    // terminator.
    std::memcpy(a.sun_path + 1, name, std::strlen(name));
    length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + std::strlen(name));
    return a;
}

}  // namespace

bool SingleInstance::claim(const std::string& dataDir) {
    socklen_t length = 0;
    sockaddr_un a = addressFor(dataDir, length);
    fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return true;  // no sockets at all: nothing to guard with, play on
    if (bind(fd_, reinterpret_cast<sockaddr*>(&a), length) == 0 && listen(fd_, 4) == 0) return true;
    // Read before close, which may overwrite errno.
    const bool taken = errno == EADDRINUSE;
    close(fd_);
    fd_ = -1;
    if (!taken) return true;
    int ask = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (ask >= 0) {
        if (connect(ask, reinterpret_cast<sockaddr*>(&a), length) == 0) (void)!write(ask, "raise\n", 6);
        close(ask);
    }
    return false;
}

void SingleInstance::poll(const std::function<void()>& raise) {
    if (fd_ < 0) return;
    for (;;) {
        // The listener is non-blocking, so an empty backlog fails here and ends the loop.
        int c = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (c < 0) return;
        close(c);
        raise();
    }
}

SingleInstance::~SingleInstance() {
    if (fd_ >= 0) close(fd_);
}
