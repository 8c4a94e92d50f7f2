// Numbers in a particle file that no emitter can use: out of range for their kind, or blend
// factors that GL does not have. They fall back to the defaults instead of reaching GL.
#include <gtest/gtest.h>

#include <string>

#include "engine/particles/particle_system.h"
#include "engine/render/renderer.h"

using namespace twig;

namespace {

std::string file(const std::string& extraKeys) {
    return "<plist version=\"1.0\"><dict><key>maxParticles</key><integer>50</integer>" + extraKeys +
           "</dict></plist>";
}

std::string real(const char* key, const char* value) {
    return std::string("<key>") + key + "</key><real>" + value + "</real>";
}

struct BlendCase {
    const char* src;
    const char* dst;
    unsigned wantSrc, wantDst;
};

TEST(ParticleFileNumbers, BlendFactorsThatGlDoesNotHaveFallBackToTheDefaults) {
    // The numbers are OpenGL's, as particle files hold them.
    const unsigned srcAlpha = 0x0302, oneMinusSrcAlpha = 0x0303;
    const BlendCase cases[] = {
        // GL's own factors are kept
        {"0", "1", 0 /*ZERO*/, 1 /*ONE*/},
        {"774", "775", 0x0306 /*DST_COLOR*/, 0x0307 /*ONE_MINUS_DST_COLOR*/},
        {"776", "771", 0x0308 /*SRC_ALPHA_SATURATE*/, oneMinusSrcAlpha},
        {"32769", "32772", 0x8001 /*CONSTANT_COLOR*/, 0x8004 /*ONE_MINUS_CONSTANT_ALPHA*/},
        // ...and nothing else
        {"5", "777", srcAlpha, oneMinusSrcAlpha},
        {"-1", "-771", srcAlpha, oneMinusSrcAlpha},
        {"1e12", "4294967296", srcAlpha, oneMinusSrcAlpha},
        {"770", "776", srcAlpha, oneMinusSrcAlpha},  // saturate is a source factor only
    };
    for (const BlendCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.src << " / " << c.dst);
        ParticleConfig cfg;
        ASSERT_TRUE(parseParticleFile(
            file(real("blendFuncSource", c.src) + real("blendFuncDestination", c.dst)), cfg));
        EXPECT_EQ(cfg.blendSrc, c.wantSrc);
        EXPECT_EQ(cfg.blendDst, c.wantDst);
    }
}

TEST(ParticleFileNumbers, CountsAndModesFarOutOfRangeAreReadSafely) {
    struct Case {
        const char* name;
        std::string keys;
        bool usable;
        int maxParticles;
        int emitterType;
    } cases[] = {
        {"huge negative count", real("maxParticles", "-1e20"), false, 0, ParticleConfig::Gravity},
        {"huge count", real("maxParticles", "1e20"), true, kMaxParticlesPerSystem, ParticleConfig::Gravity},
        {"huge mode", real("emitterType", "1e20"), true, 50, ParticleConfig::Gravity},
        {"negative mode", real("emitterType", "-1e20"), true, 50, ParticleConfig::Gravity},
        {"radius mode", real("emitterType", "1"), true, 50, ParticleConfig::Radius},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A later key of the same name wins, so the count under test replaces the 50.
        ParticleConfig cfg;
        EXPECT_EQ(parseParticleFile(file(c.keys), cfg), c.usable);
        EXPECT_EQ(cfg.maxParticles, c.maxParticles);
        EXPECT_EQ(cfg.emitterType, c.emitterType);
    }
}

}  // namespace
