// The desktop window's state file of any bytes: it gives no size, or one a window can open at.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "engine/base/log.h"
#include "host/desktop/options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string dir = [] {
        char tmpl[] = "/tmp/pw_fuzz_window_XXXXXX";
        twig::setLogToStderr(false);
        return std::string(mkdtemp(tmpl) ? tmpl : "/tmp");
    }();
    std::ofstream(dir + "/window", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));
    WindowState s = loadWindowState(dir);
    const bool none = s.size.width == 0 && s.size.height == 0;
    const bool fits =
        s.size.width >= 160 && s.size.width <= 16384 && s.size.height >= 120 && s.size.height <= 16384;
    if (!none && !fits) __builtin_trap();
    if (none && s.fullScreen) __builtin_trap();  // nothing read, nothing taken from it
    return 0;
}
