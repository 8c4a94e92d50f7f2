// Particle systems loaded from particle files (XML property lists). A broken or missing file
// gives an empty system that emits nothing.
#pragma once
#include <string>

#include "engine/scene/node.h"

namespace twig {

class ParticleSystem : public Node {
public:
    static ParticleSystem* create(const std::string& plistFile);
    // Stops emitting; live particles finish their lives.
    void stopSystem();
    // Starts again from the beginning (duration, emission) with no live particles.
    void resetSystem();
    bool isActive() const;
    // Live particles now.
    int getParticleCount() const;
    bool isLoaded() const;
};

}  // namespace twig
