// A particle file (XML property list) of any bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/particles/particle_system.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    twig::ParticleConfig config;
    std::string error;
    twig::parseParticleFile(std::string(reinterpret_cast<const char*>(data), size), config, &error);
    return 0;
}
