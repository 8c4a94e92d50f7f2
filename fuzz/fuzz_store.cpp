// The settings store opened on a file of any bytes: it opens (moving a bad file aside and keeping
// what it can read), answers reads, and a value written reads back.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/base/files.h"
#include "engine/base/log.h"
#include "engine/store/user_default.h"

namespace fs = std::filesystem;

namespace {
const std::string& dataDir() {
    static const std::string dir = [] {
        char tmpl[] = "/tmp/pw_fuzz_store_XXXXXX";
        std::string d = mkdtemp(tmpl) ? tmpl : "/tmp";
        twig::Files::getInstance().setWritableFolder(d);
        twig::setLogToStderr(false);
        return d;
    }();
    return dir;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& dir = dataDir();
    std::error_code ec;
    for (auto& e : fs::directory_iterator(dir, ec)) fs::remove(e.path(), ec);
    {
        std::ofstream out(dir + "/settings.sqlite", std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    twig::UserDefault& store = twig::UserDefault::getInstance();
    store.getBoolForKey("isGameLaunchFirstTime");
    store.getIntegerForKey("Is_Level_Open_2");
    store.getFloatForKey("AdScaleRatio");
    store.getStringForKey("bannerAdSequence_1");
    store.setIntegerForKey("Is_Level_Open_3", 1);
    if (store.getIntegerForKey("Is_Level_Open_3") != 1) __builtin_trap();
    store.flush();
    twig::UserDefault::destroyInstance();
    return 0;
}
