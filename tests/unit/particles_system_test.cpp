// Particle files and systems: reading property lists, defaults, broken files, emission over time,
// stop and reset, drawing in one batch, and a random source of its own.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>

#include "engine/particles/particle_system.h"
#include "engine/render/texture.h"
#include "tests/unit/render_fixture.h"

using namespace twig;
using render_test::LogCapture;
using render_test::TempDir;

namespace {

// One step of simulated time; run() turns seconds into steps with its own factor of 60, so the two
// have to change together.
constexpr float kFrame = 1.0f / 60;

// A property list of the given keys; numbers with a fraction go in <real>, others in <integer>.
std::string plist(const std::map<std::string, std::string>& entries) {
    // Values are written as they come, without XML escaping, so an entry holding < or & would make
    // the document malformed.
    std::ostringstream o;
    o << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
         "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
         "<plist version=\"1.0\">\n<dict>\n";
    // A map hands out its keys sorted and each one once, so the order in which a test lists its
    // entries does not show in the text, and a duplicate key has to be written by hand.
    for (auto& [k, v] : entries) {
        o << "  <key>" << k << "</key>\n";
        char* end = nullptr;
        std::strtod(v.c_str(), &end);
        // strtod leaves end at the first character it could not use: for "dot.png" that is the d,
        // for "2.0" the terminator. An empty string also ends at its terminator, which is why
        // emptiness is tested on its own.
        bool isNumber = !v.empty() && *end == '\0';
        if (!isNumber)
            o << "  <string>" << v << "</string>\n";
        else if (v.find('.') != std::string::npos)
            o << "  <real>" << v << "</real>\n";
        else
            o << "  <integer>" << v << "</integer>\n";
    }
    o << "</dict>\n</plist>\n";
    return o.str();
}

// A straight-alpha PNG the systems can use as their texture.
void writeTexture(const TempDir& dir, const std::string& name, int w, int h) {
    std::string px;
    // Appends one opaque white RGBA texel per turn, four bytes. White at full alpha is the same
    // premultiplied or straight, so what the tests see on screen comes from the particle colours
    // alone.
    for (int i = 0; i < w * h; ++i) px += {char(255), char(255), char(255), char(255)};
    ASSERT_TRUE(writePNG(dir.file(name), reinterpret_cast<const unsigned char*>(px.data()), w, h));
}

// Gives each test a temporary directory that is on the search path and already holds dot.png, the
// texture burst() names. Systems made through load() or keep() are held until TearDown, so tests
// can use the raw pointers without counting references.
class ParticlesTest : public render_test::RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        writeTexture(dir_, "dot.png", 8, 8);
        // Has to come after the directory exists and before the first load(), because load()
        // passes a bare file name and burst() a bare texture name.
        Files::getInstance().setSearchPaths({dir_.path.string()});
    }
    void TearDown() override {
        // Gives back the one reference keep() took for each entry. This happens before the base
        // fixture is torn down, the reverse of the order in SetUp.
        for (ParticleSystem* p : held_) p->release();
        held_.clear();
        RenderFixture::TearDown();
    }
    // Writes a particle file and loads it; the system stays alive until the test ends.
    ParticleSystem* load(const std::string& name, const std::string& text) {
        // Writing first means a name can be used again within a test: the later load is expected
        // to see the new text, as the loops over rate.plist and blend.plist rely on.
        dir_.write(name, text);
        return keep(ParticleSystem::create(name));
    }
    // Takes a reference of its own, so the system outlives whatever create() does with the first
    // one. The pointer is used at once and must not be null.
    ParticleSystem* keep(ParticleSystem* p) {
        p->retain();
        held_.push_back(p);
        return p;
    }
    static void run(ParticleSystem* p, double seconds) {
        // Rounding matters because a product such as 0.6 * 60 may land just under 36, and plain
        // truncation would then lose a frame.
        for (int i = 0, n = int(std::lround(seconds * 60)); i < n; ++i) p->update(kFrame);
    }

    TempDir dir_;
    std::vector<ParticleSystem*> held_;
};

// A plain emitter that runs without end: 100 particles over 2 seconds make 50 births a second. No
// lifespan variance is given, so nothing dies in the first 2 seconds, and tests can predict counts
// exactly by keeping their runs shorter than that.
std::map<std::string, std::string> burst(std::map<std::string, std::string> extra = {}) {
    std::map<std::string, std::string> m = {
        {"maxParticles", "100"},
        {"particleLifespan", "2.0"},
        {"duration", "-1"},
        {"speed", "50.0"},
        {"angle", "90.0"},
        {"textureFileName", "dot.png"},
        {"startParticleSize", "10.0"},
        {"finishParticleSize", "4.0"},
    };
    // Assignment, not insertion, lets the caller's value replace a default of the same name;
    // insert() would keep the default.
    for (auto& [k, v] : extra) m[k] = v;
    return m;
}

}  // namespace

TEST(ParticleFile, ReadsEveryEmitterKey) {
    std::map<std::string, std::string> keys = {
        {"emitterType", "1"},
        {"duration", "0.75"},
        {"maxParticles", "321"},
        {"particleLifespan", "1.5"},
        {"particleLifespanVariance", "0.25"},
        {"angle", "45.0"},
        {"angleVariance", "12.0"},
        {"speed", "120.0"},
        {"speedVariance", "30.0"},
        {"gravityx", "-5.0"},
        {"gravityy", "-250.0"},
        {"radialAcceleration", "-40.0"},
        {"radialAccelVariance", "4.0"},
        {"tangentialAcceleration", "15.0"},
        {"tangentialAccelVariance", "2.0"},
        {"sourcePositionVariancex", "700.0"},
        {"sourcePositionVariancey", "20.0"},
        {"startParticleSize", "32.0"},
        {"startParticleSizeVariance", "8.0"},
        {"finishParticleSize", "6.0"},
        {"finishParticleSizeVariance", "2.0"},
        {"rotationStart", "10.0"},
        {"rotationStartVariance", "180.0"},
        {"rotationEnd", "360.0"},
        {"rotationEndVariance", "90.0"},
        {"startColorRed", "0.9"},
        {"startColorGreen", "0.8"},
        {"startColorBlue", "0.3"},
        {"startColorAlpha", "0.95"},
        {"startColorVarianceRed", "0.1"},
        {"startColorVarianceGreen", "0.2"},
        {"startColorVarianceBlue", "0.3"},
        {"startColorVarianceAlpha", "0.05"},
        {"finishColorRed", "1.0"},
        {"finishColorGreen", "0.5"},
        {"finishColorBlue", "0.7"},
        {"finishColorAlpha", "0.0"},
        {"finishColorVarianceRed", "0.01"},
        {"finishColorVarianceGreen", "0.02"},
        {"finishColorVarianceBlue", "0.03"},
        {"finishColorVarianceAlpha", "0.04"},
        {"blendFuncSource", "770"},
        {"blendFuncDestination", "1"},
        {"textureFileName", "Particle_Sparkle.png"},
        {"maxRadius", "200.0"},
        {"maxRadiusVariance", "10.0"},
        {"minRadius", "20.0"},
        {"minRadiusVariance", "5.0"},
        {"rotatePerSecond", "90.0"},
        {"rotatePerSecondVariance", "9.0"},
    };
    // Starts from the defaults, so a key the reader ignores shows up as a default value in the
    // comparison below.
    ParticleConfig c;
    std::string error;
    ASSERT_TRUE(parseParticleFile(plist(keys), c, &error)) << error;

    // The expected number is read from the same text that went into the file, so the two cannot
    // drift apart. A key misspelt in the table below makes at() throw instead of passing quietly.
    auto f = [&](const char* k) { return std::stof(keys.at(k)); };
    // Pairs each numeric key with the field it should land in. Counts and blend factors are cast
    // to float, which holds values as small as 321 and 770 exactly; the mode and the texture name
    // do not fit this comparison and are checked after the loop.
    struct Field {
        const char* key;
        float got;
    } fields[] = {
        {"duration", c.duration},
        {"maxParticles", float(c.maxParticles)},
        {"particleLifespan", c.life},
        {"particleLifespanVariance", c.lifeVar},
        {"angle", c.angle},
        {"angleVariance", c.angleVar},
        {"speed", c.speed},
        {"speedVariance", c.speedVar},
        {"gravityx", c.gravity.x},
        {"gravityy", c.gravity.y},
        {"radialAcceleration", c.radialAccel},
        {"radialAccelVariance", c.radialAccelVar},
        {"tangentialAcceleration", c.tangentialAccel},
        {"tangentialAccelVariance", c.tangentialAccelVar},
        {"sourcePositionVariancex", c.sourcePosVar.x},
        {"sourcePositionVariancey", c.sourcePosVar.y},
        {"startParticleSize", c.startSize},
        {"startParticleSizeVariance", c.startSizeVar},
        {"finishParticleSize", c.endSize},
        {"finishParticleSizeVariance", c.endSizeVar},
        {"rotationStart", c.startSpin},
        {"rotationStartVariance", c.startSpinVar},
        {"rotationEnd", c.endSpin},
        {"rotationEndVariance", c.endSpinVar},
        {"startColorRed", c.startColor.r},
        {"startColorGreen", c.startColor.g},
        {"startColorBlue", c.startColor.b},
        {"startColorAlpha", c.startColor.a},
        {"startColorVarianceRed", c.startColorVar.r},
        {"startColorVarianceGreen", c.startColorVar.g},
        {"startColorVarianceBlue", c.startColorVar.b},
        {"startColorVarianceAlpha", c.startColorVar.a},
        {"finishColorRed", c.endColor.r},
        {"finishColorGreen", c.endColor.g},
        {"finishColorBlue", c.endColor.b},
        {"finishColorAlpha", c.endColor.a},
        {"finishColorVarianceRed", c.endColorVar.r},
        {"finishColorVarianceGreen", c.endColorVar.g},
        {"finishColorVarianceBlue", c.endColorVar.b},
        {"finishColorVarianceAlpha", c.endColorVar.a},
        {"blendFuncSource", float(c.blendSrc)},
        {"blendFuncDestination", float(c.blendDst)},
        {"maxRadius", c.maxRadius},
        {"maxRadiusVariance", c.maxRadiusVar},
        {"minRadius", c.minRadius},
        {"minRadiusVariance", c.minRadiusVar},
        {"rotatePerSecond", c.rotatePerSecond},
        {"rotatePerSecondVariance", c.rotatePerSecondVar},
    };
    for (auto& fd : fields) EXPECT_FLOAT_EQ(fd.got, f(fd.key)) << fd.key;
    EXPECT_EQ(c.emitterType, ParticleConfig::Radius);
    EXPECT_EQ(c.textureFile, "Particle_Sparkle.png");
    // 321 particles over 1.5 seconds are 214 a second. The lifespan variance of 0.25 plays no part
    // in the rate.
    EXPECT_FLOAT_EQ(c.emissionRate(), 321 / 1.5f);
}

TEST(ParticleFile, AcceptsOtherSpellingsAndValueKinds) {
    // Written by hand because plist() cannot produce a key without a value, a nested dictionary or
    // a number inside a string element.
    std::string xml =
        "<plist><dict>"
        "<key>maxParticles</key><real>12.0</real>"
        "<key>radialAccelerationVariance</key><integer>7</integer>"
        "<key>startColorRedVariance</key><real>0.25</real>"
        "<key>stray</key>"  // a key without a value is ignored
        "<key>speed</key><string>42.5</string>"
        "<key>textureImageData</key><data>H4sIAAAA</data>"
        "<key>duration</key><real>not a number</real>"
        "<key>nested</key><dict><key>speed</key><real>999</real></dict>"
        "</dict></plist>";
    ParticleConfig c;
    ASSERT_TRUE(parseParticleFile(xml, c));
    EXPECT_EQ(c.maxParticles, 12);
    EXPECT_FLOAT_EQ(c.radialAccelVar, 7);
    EXPECT_FLOAT_EQ(c.startColorVar.r, 0.25f);
    // Three things have to hold for 42.5: the stray key before it must not swallow the speed key
    // as its value, the string must be read as a number, and the 999 inside the nested dictionary,
    // which comes later, must not leak out and replace it.
    EXPECT_FLOAT_EQ(c.speed, 42.5f);
    EXPECT_FLOAT_EQ(c.duration, ParticleConfig().duration) << "unreadable numbers keep their default";
}

TEST(ParticleFile, MissingKeysKeepTheirDefaults) {
    ParticleConfig c;
    ASSERT_TRUE(parseParticleFile(plist({{"maxParticles", "30"}, {"speed", "80.0"}}), c));
    // An untouched config stands in where the exact default does not matter, so changing such a
    // default does not break this test.
    ParticleConfig d;
    EXPECT_EQ(c.maxParticles, 30);
    EXPECT_FLOAT_EQ(c.speed, 80);
    EXPECT_EQ(c.emitterType, ParticleConfig::Gravity);
    EXPECT_FLOAT_EQ(c.duration, -1) << "emits until stopped";
    EXPECT_FLOAT_EQ(c.life, d.life);
    // The emission rate divides by the lifespan, so a default of zero would leave a file without
    // that key with no finite rate.
    EXPECT_GT(c.life, 0);
    EXPECT_FLOAT_EQ(c.startSize, d.startSize);
    EXPECT_FLOAT_EQ(c.endSize, -1) << "ends at its start size";
    EXPECT_FLOAT_EQ(c.startColor.a, 1) << "opaque white";
    EXPECT_FLOAT_EQ(c.endColor.r, 1);
    EXPECT_FLOAT_EQ(c.startColorVar.g, 0);
    EXPECT_EQ(c.gravity, Vec2());
    EXPECT_FLOAT_EQ(c.angleVar, 0);
    EXPECT_EQ(c.blendSrc, 0x0302u) << "SRC_ALPHA";
    EXPECT_EQ(c.blendDst, 0x0303u) << "ONE_MINUS_SRC_ALPHA";
    EXPECT_TRUE(c.textureFile.empty());
}

TEST(ParticleFile, RejectsWhatIsNoUsableParticleFile) {
    // The 200 characters of the cut-off case hold the header and end inside the first entry, so
    // neither the dictionary nor the list is closed. The last three cases are well formed and fail
    // only on their count, which is missing, zero or negative.
    struct Case {
        const char* name;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"not xml", "this is not a plist"},
        {"cut off", plist(burst()).substr(0, 200)},
        {"unclosed tag", "<plist><dict><key>maxParticles</key><integer>10</integer></plist>"},
        {"no dict", "<plist><array><integer>1</integer></array></plist>"},
        {"no particles", plist({{"speed", "10.0"}})},
        {"zero particles", plist({{"maxParticles", "0"}})},
        {"negative particles", plist({{"maxParticles", "-5"}})},
    };
    for (auto& c : cases) {
        ParticleConfig cfg;
        std::string error;
        EXPECT_FALSE(parseParticleFile(c.text, cfg, &error)) << c.name;
        // A failing parse has to say why as well as return false.
        EXPECT_FALSE(error.empty()) << c.name;
    }
}

TEST(ParticleFile, CapsHugeParticleCounts) {
    ParticleConfig c;
    // Too large a count is cut to the limit and the file stays usable, unlike zero or a negative
    // count, which make the parse fail.
    ASSERT_TRUE(parseParticleFile(plist({{"maxParticles", "100000000"}}), c));
    EXPECT_EQ(c.maxParticles, kMaxParticlesPerSystem);
}

TEST_F(ParticlesTest, BrokenOrMissingFilesGiveAnEmptySystemAndOneLogLine) {
    // The three cases fail at different stages: opening the file, reading the XML, and finding a
    // usable count. Callers should see the same result for all of them.
    struct Case {
        const char* name;
        const char* file;
        std::string text;  // empty: the file is not written
    } cases[] = {
        {"missing", "nowhere.plist", ""},
        {"broken xml", "broken.plist", "<plist><dict><key>maxParticles</key><integer>50"},
        {"no particles", "none.plist", plist({{"speed", "1.0"}})},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case, so that lines logged for an earlier file do not enter the
        // counts.
        LogCapture logs;
        if (!c.text.empty()) dir_.write(c.file, c.text);
        ParticleSystem* ps = keep(ParticleSystem::create(c.file));
        ASSERT_NE(ps, nullptr);
        EXPECT_FALSE(ps->isLoaded());
        EXPECT_FALSE(ps->isActive());
        EXPECT_EQ(logs.count("twig", c.file), 1);
        // Together with the check above this means that the one line naming the file is also the
        // only line: no second message from the reader or the texture loading.
        EXPECT_EQ(logs.lines.size(), 1u);
        // Restarting and running for a second tries to bring the system to life, since a reset
        // normally starts emission again.
        ps->resetSystem();
        run(ps, 1.0);
        EXPECT_EQ(ps->getParticleCount(), 0);
        EXPECT_FALSE(ps->isActive()) << "a reset cannot start an empty system";
        renderer_.resetStats();
        ps->visit(renderer_, AffineTransform(), 255);
        renderer_.render();
        EXPECT_EQ(renderer_.getQuadCount(), 0);
    }
}

// Born at maxParticles / life a second, counted frame by frame, the first one at once.
TEST_F(ParticlesTest, EmitsAtMaxParticlesOverLife) {
    // Each run is shorter than its lifespan, for example 3 seconds against 4, so no particle has
    // died yet and the live count equals the number born.
    struct Case {
        int maxParticles;
        float life;
        double seconds;
    } cases[] = {{100, 2.0f, 1.0}, {60, 1.0f, 0.5}, {300, 3.0f, 0.25}, {10, 4.0f, 3.0}};
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.maxParticles << " over " << c.life << " s");
        // std::to_string writes a whole float with decimals, 2 as "2.000000", so plist() stores
        // the lifespan as a real.
        auto* ps = load("rate.plist", plist(burst({{"maxParticles", std::to_string(c.maxParticles)},
                                                   {"particleLifespan", std::to_string(c.life)}})));
        ASSERT_TRUE(ps->isLoaded());
        EXPECT_TRUE(ps->isActive()) << "emits from creation";
        float rate = float(c.maxParticles) / c.life;
        EXPECT_FLOAT_EQ(ps->getConfig().emissionRate(), rate);
        run(ps, c.seconds);
        // The 1 is the particle born at once. For 10 over 4 seconds the rate is 2.5, and 3 seconds
        // give 1 + floor(7.5) = 8. The small addend keeps a product that rounding left just below
        // a whole number from losing a particle.
        double expected = std::min(double(c.maxParticles), 1 + std::floor(rate * c.seconds + 1e-6));
        // One particle of slack, since a birth due exactly at the end of the run may fall in the
        // frame before or after it.
        EXPECT_NEAR(ps->getParticleCount(), expected, 1.0);
    }
}

TEST_F(ParticlesTest, NeverHoldsMoreThanMaxParticles) {
    auto* ps = load("full.plist", plist(burst({{"maxParticles", "40"},
                                               {"particleLifespan", "1.0"},
                                               {"particleLifespanVariance", "0.5"}})));
    // The count is watched at each of the 300 frames, 5 seconds or several lifespans, because an
    // overshoot could be gone again by the end.
    int most = 0;
    for (int i = 0; i < 300; ++i) {
        ps->update(kFrame);
        most = std::max(most, ps->getParticleCount());
    }
    EXPECT_LE(most, 40);
    // The lower bound shows that the system really filled up; without it, a system that emits next
    // to nothing would pass.
    EXPECT_GE(most, 30);
}

TEST_F(ParticlesTest, DurationEndsEmissionAndParticlesFinishTheirLives) {
    auto* ps =
        load("short.plist",
             plist(burst({{"duration", "0.5"}, {"maxParticles", "100"}, {"particleLifespan", "1.0"}})));
    run(ps, 0.5);
    EXPECT_FALSE(ps->isActive());
    int born = ps->getParticleCount();
    // 100 particles over 1 second for half a second, and the first one at once: about 51.
    EXPECT_NEAR(born, 1 + 100 * 0.5, 1.0);
    // Now at 0.75 seconds, still inside the 1 second lifespan of the oldest particle, so some must
    // be alive.
    run(ps, 0.25);
    EXPECT_LE(ps->getParticleCount(), born) << "no new particles after the duration";
    EXPECT_GT(ps->getParticleCount(), 0);
    // This reaches 1.55 seconds. The last birth was at 0.5 or earlier and lives for 1 second, so
    // all are gone by then.
    run(ps, 0.8);
    EXPECT_EQ(ps->getParticleCount(), 0);
    // Idle time after the end must not start the emitter again.
    run(ps, 2.0);
    EXPECT_EQ(ps->getParticleCount(), 0);
}

TEST_F(ParticlesTest, StopKeepsLiveParticlesAndResetStartsOverEmpty) {
    auto* ps = load("loop.plist", plist(burst({{"duration", "1.0"}})));
    // About 31 particles at 50 a second, and still short of the 1 second duration, so it is
    // stopSystem() and not the duration that ends emission.
    run(ps, 0.6);
    int live = ps->getParticleCount();
    ASSERT_GT(live, 10);

    ps->stopSystem();
    EXPECT_FALSE(ps->isActive());
    EXPECT_EQ(ps->getParticleCount(), live) << "live particles finish their lives";
    // The oldest particle is now about 1.1 seconds old, well short of its 2 seconds. A changed
    // count could therefore only mean a birth or an early death.
    run(ps, 0.5);
    EXPECT_EQ(ps->getParticleCount(), live) << "lifespan 2 s: none died, none was born";

    ps->resetSystem();
    EXPECT_TRUE(ps->isActive());
    EXPECT_EQ(ps->getParticleCount(), 0);
    EXPECT_FLOAT_EQ(ps->getElapsed(), 0);
    run(ps, 0.6);
    EXPECT_NEAR(ps->getParticleCount(), 1 + 50 * 0.6, 1.0) << "the full duration again";
    // 36 frames and now 24 more make the full second. If the reset had kept the elapsed time,
    // emission would have ended before the check at 0.6.
    run(ps, 0.4);
    EXPECT_FALSE(ps->isActive()) << "and it ends after its duration again";
}

TEST_F(ParticlesTest, StoppedAtOnceEmitsNothingUntilReset) {
    auto* ps = load("prepared.plist", plist(burst({{"duration", "0.3"}})));
    ps->stopSystem();
    // Far longer than the 0.3 second duration, so elapsed time alone must not wake a stopped
    // system.
    run(ps, 2.0);
    EXPECT_EQ(ps->getParticleCount(), 0);
    ps->resetSystem();
    // A single frame is enough, as the first particle is born at once and does not wait for a full
    // interval.
    ps->update(kFrame);
    EXPECT_GT(ps->getParticleCount(), 0);
}

TEST_F(ParticlesTest, GravityModeMovesParticlesByAngleSpeedAndGravity) {
    ParticleConfig c;
    // One particle over 10 seconds: the same particle stays at index 0 for the whole run, and no
    // second one is due.
    c.maxParticles = 1;
    c.life = 10;
    c.angle = 0;
    c.speed = 100;
    c.gravity = {0, -200};
    c.textureFile = "dot.png";
    auto* one = keep(ParticleSystem::createWithConfig(c));
    one->update(kFrame);
    ASSERT_EQ(one->getParticleCount(), 1) << "the first particle is born at once";
    // Measured after the first frame, so wherever the particle starts and whatever it moved in
    // that frame drops out of the differences below.
    Vec2 p0 = one->getParticles()[0].pos;
    run(one, 1.0);
    Vec2 p1 = one->getParticles()[0].pos;
    EXPECT_NEAR(p1.x - p0.x, 100, 2) << "speed along the angle";
    // 200 * 1 * 1 / 2 = 100 downwards. Sixty steps and the speed already gained in the first frame
    // differ a little from the exact formula, hence the wider tolerance here.
    EXPECT_NEAR(p1.y - p0.y, -100, 5) << "gravity pulls down: g t^2 / 2";
}

TEST_F(ParticlesTest, RadiusModeCirclesFromMaxRadiusToMinRadius) {
    ParticleConfig c;
    c.emitterType = ParticleConfig::Radius;
    c.maxParticles = 50;
    c.life = 1;
    c.angle = 0;
    c.angleVar = 180;
    // In this mode maxRadius is where a particle starts and minRadius where it ends, and the first
    // may be the smaller one. Here the ring opens from 0 to 150.
    c.maxRadius = 0;
    c.minRadius = 150;
    c.rotatePerSecond = 90;
    auto* ps = keep(ParticleSystem::createWithConfig(c));
    run(ps, 0.5);
    ASSERT_GT(ps->getParticleCount(), 10);
    for (auto& p : ps->getParticles()) {
        // With a lifespan of 1 the age is also the fraction of life passed, so a particle aged 0.4
        // should be 60 from the centre, whatever its angle or rotation.
        float age = c.life - p.timeToLive;
        EXPECT_NEAR(p.pos.length(), 150 * age, 1.0) << "age " << age;
    }
}

TEST_F(ParticlesTest, ColourSizeAndSpinMoveFromStartToFinish) {
    ParticleConfig c;
    c.maxParticles = 1;
    c.life = 2;
    c.startSize = 40;
    c.endSize = 10;
    c.startSpin = 0;
    c.endSpin = 180;
    c.startColor = {1, 0, 0, 1};
    c.endColor = {0, 0, 1, 0};
    auto* ps = keep(ParticleSystem::createWithConfig(c));
    ps->update(kFrame);
    ASSERT_EQ(ps->getParticleCount(), 1);
    // The birth frame above plus these 59 frames make one second of the two.
    run(ps, 1.0 - 1.0 / 60);  // about half its life
    const auto& p = ps->getParticles()[0];
    // Taken from the particle's own remaining time, so the checks below do not depend on how the
    // birth frame is counted. At t = 0.5 they expect size 25, rotation 90 and red, blue and alpha
    // of 0.5 each.
    float t = (c.life - p.timeToLive) / c.life;
    EXPECT_NEAR(t, 0.5, 0.02);
    EXPECT_NEAR(p.size, 40 + (10 - 40) * t, 0.1);
    EXPECT_NEAR(p.rotation, 180 * t, 0.1);
    // The colour held by the particle is straight: red follows 1 - t on its own. Premultiplied by
    // the fading alpha it would be 0.25 at half life, not 0.5.
    EXPECT_NEAR(p.color.r, 1 - t, 0.01);
    EXPECT_NEAR(p.color.b, t, 0.01);
    EXPECT_NEAR(p.color.a, 1 - t, 0.01);
}

// All particles go out in one addQuads call, in the node's space: position and scale of the
// emitter move and scale the whole burst.
TEST_F(ParticlesTest, DrawsAllParticlesAsOneBatchInTheNodesSpace) {
    // Without speed or gravity each particle stays where it was born, so the position variance
    // alone limits the spread that is measured on screen.
    auto* ps = load("draw.plist", plist(burst({{"maxParticles", "60"},
                                               {"particleLifespan", "1.0"},
                                               {"speed", "0.0"},
                                               {"startParticleSize", "4.0"},
                                               {"finishParticleSize", "4.0"},
                                               {"sourcePositionVariancex", "5.0"},
                                               {"sourcePositionVariancey", "5.0"}})));
    run(ps, 0.5);
    int n = ps->getParticleCount();
    ASSERT_GT(n, 20);
    struct Case {
        Vec2 position;
        float scale;
    } cases[] = {{{32, 24}, 1.0f}, {{10, 10}, 1.0f}, {{50, 30}, 2.0f}};
    // No update runs between the cases: the same n particles are drawn each time, and only the
    // node's position and scale differ.
    for (auto& c : cases) {
        ps->setPosition(c.position);
        ps->setScale(c.scale);
        renderer_.beginFrame();
        renderer_.resetStats();
        ps->visit(renderer_, AffineTransform(), 255);
        renderer_.render();
        EXPECT_EQ(renderer_.getDrawCalls(), 1);
        EXPECT_EQ(renderer_.getQuadCount(), n);
        // Every particle sits within (variance + half size) * scale of the emitter.
        auto img = screen();
        int lit = 0, stray = 0;
        // Variance 5 plus half of size 4, scaled, and one pixel for the edges: 8 at scale 1 and 15
        // at scale 2.
        float reach = (5 + 2) * c.scale + 1;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                if (img.atGL(x, y).r < 40) continue;
                // Half a pixel is added because the distance is taken from the pixel's centre, not
                // its corner.
                bool near = std::fabs(x + 0.5f - c.position.x) <= reach &&
                            std::fabs(y + 0.5f - c.position.y) <= reach;
                (near ? lit : stray)++;
            }
        // Checked as well as the strays, because a blank screen has no strays either.
        EXPECT_GT(lit, 10) << c.position.x << "," << c.position.y;
        EXPECT_EQ(stray, 0) << c.position.x << "," << c.position.y;
    }
    ps->setVisible(false);
    renderer_.resetStats();
    ps->visit(renderer_, AffineTransform(), 255);
    renderer_.render();
    EXPECT_EQ(renderer_.getQuadCount(), 0) << "hidden draws nothing";
}

TEST_F(ParticlesTest, QuadsKeepTheTexturesShape) {
    writeTexture(dir_, "strip.png", 16, 8);
    // No speed and no position variance put all quads exactly on top of each other, so the lit
    // area on screen is the outline of a single quad.
    auto* ps = load("strip.plist", plist(burst({{"textureFileName", "strip.png"},
                                                {"speed", "0.0"},
                                                {"startParticleSize", "20.0"},
                                                {"finishParticleSize", "20.0"}})));
    run(ps, 0.2);
    ASSERT_GT(ps->getParticleCount(), 0);
    EXPECT_EQ(ps->getTextureRect().size, Size(16, 8));
    renderer_.beginFrame();
    ps->setPosition(32, 24);
    ps->visit(renderer_, AffineTransform(), 255);
    renderer_.render();
    auto img = screen();
    // Starting values beyond the opposite edges let the first lit pixel set all four. With nothing
    // lit the width comes out as -kW, which fails the checks.
    int minX = kW, maxX = -1, minY = kH, maxY = -1;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            if (img.atGL(x, y).r > 128) {
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                minY = std::min(minY, y), maxY = std::max(maxY, y);
            }
    // The particle size is the width, and the height follows the 16 by 8 texture: 20 * 8 / 16 =
    // 10.
    EXPECT_NEAR(maxX - minX + 1, 20, 1);
    EXPECT_NEAR(maxY - minY + 1, 10, 1);
}

TEST_F(ParticlesTest, BlendFactorsAreReadForPremultipliedColours) {
    // Colours are already multiplied by alpha when they are blended, so a file's source factor
    // 770, SRC_ALPHA, has to turn into One; otherwise alpha would count twice and soft edges would
    // darken. That is why 770 and 1 give the same result here, while 774 and 776 pass through
    // unchanged.
    struct Case {
        const char* src;
        const char* dst;
        BlendFunc want;
    } cases[] = {
        {"770", "1", BlendFunc{BlendFactor::One, BlendFactor::One}},
        {"770", "771", BlendFunc::ALPHA_PREMULTIPLIED},
        {"1", "771", BlendFunc::ALPHA_PREMULTIPLIED},
        {"1", "1", BlendFunc{BlendFactor::One, BlendFactor::One}},
        {"774", "769", BlendFunc{BlendFactor::DstColor, BlendFactor::OneMinusSrcColor}},
        {"776", "32772", BlendFunc{BlendFactor::SrcAlphaSaturate, BlendFactor::OneMinusConstantAlpha}},
    };
    for (auto& c : cases) {
        auto* ps =
            load("blend.plist", plist(burst({{"blendFuncSource", c.src}, {"blendFuncDestination", c.dst}})));
        EXPECT_EQ(ps->getBlendFunc(), c.want) << c.src << "/" << c.dst;
    }
}

TEST_F(ParticlesTest, AMissingTextureStillDrawsSoftDots) {
    LogCapture logs;
    auto* ps = load("notex.plist", plist(burst({{"textureFileName", "no_such_picture.png"}})));
    EXPECT_TRUE(ps->isLoaded());
    ASSERT_NE(ps->getTexture(), nullptr);
    EXPECT_GE(logs.count("twig", "no_such_picture.png"), 1);
    run(ps, 0.3);
    renderer_.resetStats();
    ps->visit(renderer_, AffineTransform(), 255);
    renderer_.render();
    EXPECT_EQ(renderer_.getQuadCount(), ps->getParticleCount());
}

TEST_F(ParticlesTest, TextureBesideTheParticleFileIsFound) {
    // This directory is not on the search path, so the picture can only be found by looking next
    // to the particle file.
    TempDir other;
    writeTexture(other, "beside.png", 4, 4);
    other.write("beside.plist", plist(burst({{"textureFileName", "beside.png"}})));
    auto* ps = keep(ParticleSystem::create(other.file("beside.plist")));
    ASSERT_TRUE(ps->isLoaded());
    ASSERT_NE(ps->getTexture(), nullptr);
    // 4 by 4 tells this picture from dot.png, which is 8 by 8.
    EXPECT_EQ(ps->getTextureRect().size, Size(4, 4));
}

// The levels' item orders come from the C library's generator: particles must never draw from it.
TEST_F(ParticlesTest, OwnRandomSourceLeavesTheCLibraryGeneratorAlone) {
    std::srand(4242);
    int expected[5];
    for (int& e : expected) e = std::rand();

    // Seeding again rewinds the generator, so the five numbers recorded above come next unless
    // something else draws from it.
    std::srand(4242);
    // The variances make the emitter need random numbers for each birth; without them the test
    // could pass with nothing drawn at all.
    auto* ps = load("rng.plist", plist(burst({{"angleVariance", "180.0"},
                                              {"speedVariance", "20.0"},
                                              {"particleLifespanVariance", "0.5"},
                                              {"sourcePositionVariancex", "50.0"}})));
    run(ps, 1.0);
    ps->resetSystem();
    run(ps, 0.5);
    // A single call to rand() during loading, updating or resetting would shift the sequence and
    // show here.
    for (int e : expected) EXPECT_EQ(std::rand(), e);
}

TEST_F(ParticlesTest, ASeedRepeatsABurstAndSystemsDiffer) {
    auto text = plist(burst({{"angleVariance", "180.0"}, {"speedVariance", "40.0"}}));
    auto* a = load("a.plist", text);
    auto* b = load("b.plist", text);
    auto* c = load("c.plist", text);
    // Set before the first update, as the first birth already takes numbers from the source.
    a->setRandomSeed(7);
    b->setRandomSeed(7);
    run(a, 0.5);
    run(b, 0.5);
    run(c, 0.5);
    // An assertion, not an expectation, because the loop uses a's count to index b as well.
    ASSERT_EQ(a->getParticleCount(), b->getParticleCount());
    bool sameAsC = true;
    for (int i = 0; i < a->getParticleCount(); ++i) {
        EXPECT_EQ(a->getParticles()[i].pos, b->getParticles()[i].pos);
        // One differing position is enough; single particles may agree by chance.
        if (!(a->getParticles()[i].pos == c->getParticles()[i].pos)) sameAsC = false;
    }
    EXPECT_FALSE(sameAsC) << "each system draws its own numbers";
}

// The game's own two particle files are read, not rejected.
TEST_F(ParticlesTest, TheGamesParticleFilesAreUsable) {
    for (const char* f : {"Tool_Complated_1.plist", "Complete_Particle.plist"}) {
        auto data =
            Files::getInstance().readFile(std::string(PW_TEST_SOURCE_DIR) + "/resources/particles/" + f);
        ASSERT_TRUE(data) << f;
        ParticleConfig c;
        std::string error;
        EXPECT_TRUE(parseParticleFile(*data, c, &error)) << f << ": " << error;
        EXPECT_GT(c.duration, 0) << f << " is a burst, not a fountain";
        EXPECT_FALSE(c.textureFile.empty()) << f;
        // The picture generator makes the textures under the same names.
        EXPECT_TRUE(std::filesystem::exists(std::string(PW_TEST_RESOURCES) + "/" + c.textureFile))
            << c.textureFile;
    }
}
