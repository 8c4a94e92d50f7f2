// Picture decoding of any bytes: it either fails or gives exactly width x height RGBA pixels.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/render/texture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string rgba;
    int w = 0, h = 0;
    if (twig::decodePNG(std::string(reinterpret_cast<const char*>(data), size), rgba, w, h))
        if (w <= 0 || h <= 0 || rgba.size() != size_t(w) * size_t(h) * 4) __builtin_trap();
    return 0;
}
