// A level's content file of any bytes, read as the file of every level number in turn (the
// reader checks that the file names its own level).
#include <cstddef>
#include <cstdint>
#include <string>

#include "levels/level_content.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    for (int level = 1; level <= 12; ++level) {
        std::string error;
        auto content = LevelContent::parse(level, text, &error);
        if (!content && error.empty()) __builtin_trap();  // a refusal always says why
    }
    return 0;
}
