// A sound settings store beside a log (-wal) or a rollback journal (-journal) of any bytes, as a
// cut write or a damaged disk leaves them: the store opens, answers reads, and a value written
// reads back, on this launch and the next.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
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
        char tmpl[] = "/tmp/pw_fuzz_store_log_XXXXXX";
        std::string d = mkdtemp(tmpl) ? tmpl : "/tmp";
        twig::Files::getInstance().setWritableFolder(d);
        twig::setLogToStderr(false);
        return d;
    }();
    return dir;
}

// A store as a launch leaves it: made by the store itself, a few values written.
const std::string& soundStore() {
    static const std::string bytes = [] {
        const std::string& dir = dataDir();
        twig::UserDefault& s = twig::UserDefault::getInstance();
        s.setBoolForKey("isGameLaunchFirstTime", true);
        s.setIntegerForKey("Is_Level_Open_2", 1);
        s.setStringForKey("bannerAdSequence_1", "ADMOB");
        s.flush();
        twig::UserDefault::destroyInstance();
        std::ifstream in(dir + "/settings.sqlite", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    return bytes;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& dir = dataDir();
    const std::string& store = soundStore();
    if (size < 1) return 0;
    std::error_code ec;
    for (auto& e : fs::directory_iterator(dir, ec)) fs::remove_all(e.path(), ec);
    std::ofstream(dir + "/settings.sqlite", std::ios::binary) << store;
    // The first byte says which file the rest is.
    const char* suffix = (data[0] & 1) ? "-journal" : "-wal";
    std::ofstream(dir + "/settings.sqlite" + suffix, std::ios::binary)
        .write(reinterpret_cast<const char*>(data) + 1, std::streamsize(size - 1));
    {
        twig::UserDefault& s = twig::UserDefault::getInstance();
        s.getBoolForKey("isGameLaunchFirstTime");
        s.getIntegerForKey("Is_Level_Open_2");
        s.getStringForKey("bannerAdSequence_1");
        s.setIntegerForKey("Is_Level_Open_3", 1);
        s.flush();
        if (s.getIntegerForKey("Is_Level_Open_3") != 1) __builtin_trap();
        const bool kept = s.isPersistent();
        twig::UserDefault::destroyInstance();
        // What was written on disk is there on the next launch.
        if (kept && twig::UserDefault::getInstance().getIntegerForKey("Is_Level_Open_3") != 1)
            __builtin_trap();
        twig::UserDefault::destroyInstance();
    }
    return 0;
}
