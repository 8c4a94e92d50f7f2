// Particle systems loaded from particle files (XML property lists). A broken or missing file
// gives an empty system that emits nothing.
//
// Particles live in the system's own space: their positions are relative to the emitter, so
// moving, scaling or hiding the node moves, scales or hides every live particle with it. Each
// frame all live particles go to the renderer as one batch of quads.
#pragma once
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/render/renderer.h"
#include "engine/scene/node.h"

namespace twig {

class Texture;

// The emitter settings of a particle file. Keys that the file leaves out keep these values.
struct ParticleConfig {
    enum Mode { Gravity = 0, Radius = 1 };
    int emitterType = Gravity;
    float duration = -1;  // seconds of emission; -1 emits until stopped
    int maxParticles = 0;
    float life = 1, lifeVar = 0;
    float angle = 0, angleVar = 0;  // degrees, counter-clockwise from +x
    Vec2 sourcePosVar;
    float startSize = 16, startSizeVar = 0;
    float endSize = -1, endSizeVar = 0;     // -1: ends at its start size
    float startSpin = 0, startSpinVar = 0;  // degrees, clockwise like node rotation
    float endSpin = 0, endSpinVar = 0;
    RgbaF startColor{1, 1, 1, 1}, startColorVar{0, 0, 0, 0};
    RgbaF endColor{1, 1, 1, 1}, endColorVar{0, 0, 0, 0};
    // GL blend factors as the file names them.
    unsigned blendSrc = 0x0302 /*SRC_ALPHA*/, blendDst = 0x0303 /*ONE_MINUS_SRC_ALPHA*/;
    std::string textureFile;
    // Gravity mode
    Vec2 gravity;
    float speed = 0, speedVar = 0;
    float radialAccel = 0, radialAccelVar = 0;
    float tangentialAccel = 0, tangentialAccelVar = 0;
    // Radius mode: a particle starts at maxRadius and ends at minRadius from the emitter while
    // it turns rotatePerSecond degrees a second.
    float maxRadius = 0, maxRadiusVar = 0;
    float minRadius = 0, minRadiusVar = 0;
    float rotatePerSecond = 0, rotatePerSecondVar = 0;

    // Particles born a second while emitting: maxParticles over the life.
    float emissionRate() const { return life > 0 ? float(maxParticles) / life : 0; }
};

// Most particles one system keeps alive, whatever a file asks for.
constexpr int kMaxParticlesPerSystem = 10000;

// Reads a property-list particle file. False (and `error` says why) when the text is not XML,
// has no top-level <dict>, or asks for no particles; `out` then holds the defaults.
bool parseParticleFile(const std::string& xml, ParticleConfig& out, std::string* error = nullptr);

class ParticleSystem : public Node {
public:
    // Loads the file found on the search path and starts emitting. A missing or broken file
    // logs one line and gives an empty system.
    static ParticleSystem* create(const std::string& plistFile);
    // A system of settings made in code; textureFile is looked up on the search path.
    static ParticleSystem* createWithConfig(const ParticleConfig& config);

    // Stops emitting; live particles finish their lives.
    void stopSystem();
    // Starts again from the beginning (duration, emission) with no live particles; the first
    // particle is born on the next update, then one every 1 / emission rate.
    void resetSystem();
    // Whether the system is emitting.
    bool isActive() const;
    // Live particles now.
    int getParticleCount() const;
    // Whether a usable particle file was read.
    bool isLoaded() const;

    const ParticleConfig& getConfig() const { return config_; }
    const std::string& getFileName() const { return file_; }
    // The picture's texture (a shared page, usually) and its place on it, in texels.
    Texture* getTexture() const { return texture_; }
    const Rect& getTextureRect() const { return textureRect_; }
    // The blend the quads are drawn with (the file's factors, for premultiplied colours).
    BlendFunc getBlendFunc() const { return blend_; }
    // Every system draws its own random numbers; a fixed seed repeats a burst exactly.
    void setRandomSeed(uint32_t seed) { rng_.seed(seed); }
    // New systems take their seeds from the first one again: a launch that repeats an earlier
    // one in the same process (tests, benchmarks) draws the same particles.
    static void restartSeeds();
    // Seconds of emission so far in this run.
    float getElapsed() const { return float(elapsed_); }

    void update(float dt) override;
    void draw(Renderer& renderer, const AffineTransform& transform, uint8_t opacity) override;

    struct Particle {
        Vec2 pos;
        RgbaF color, deltaColor;
        float size, deltaSize;
        float rotation, deltaRotation;
        float timeToLive;
        // Gravity mode
        Vec2 dir;
        float radialAccel, tangentialAccel;
        // Radius mode: circling around origin (the emitter plus its position variance)
        Vec2 origin;
        float angle, degreesPerSecond, radius, deltaRadius;
    };
    const std::vector<Particle>& getParticles() const { return particles_; }

protected:
    ParticleSystem();
    ~ParticleSystem() override;

private:
    void setup(const ParticleConfig& config, const std::string& baseDir);
    void addParticle();
    float rand11();  // uniform in [-1, 1]

    ParticleConfig config_;
    std::string file_;
    bool loaded_ = false;
    bool active_ = false;
    double elapsed_ = 0;  // summed in double so a duration ends on the frame it should
    double emitCounter_ = 0;
    std::vector<Particle> particles_;
    std::vector<Quad> quads_;
    Texture* texture_ = nullptr;
    Rect textureRect_;
    BlendFunc blend_;
    std::mt19937 rng_;
};

}  // namespace twig
