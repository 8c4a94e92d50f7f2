// A texture atlas of any bytes. Pages are pictures loaded on first draw, so none is read here.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/base/ref.h"
#include "engine/skeleton/atlas.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    if (twig::Atlas* atlas =
            twig::Atlas::createFromText(std::string(reinterpret_cast<const char*>(data), size), "", &error)) {
        for (auto& region : atlas->getRegions()) atlas->findRegion(region->name);
    }
    twig::Ref::drainDeferred();
    return 0;
}
