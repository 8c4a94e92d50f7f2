// What the web's C library lacks that the game uses: getrandom, from the browser's own source of
// randomness (getentropy, at most 256 bytes a call).
#include <unistd.h>

#include <algorithm>
#include <cstddef>

extern "C" ssize_t getrandom(void* buf, size_t len, unsigned) {
    auto* p = static_cast<unsigned char*>(buf);
    size_t done = 0;
    while (done < len) {
        size_t n = std::min<size_t>(256, len - done);
        if (getentropy(p + done, n) != 0) return done ? ssize_t(done) : -1;
        done += n;
    }
    return ssize_t(done);
}
