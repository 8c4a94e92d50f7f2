/*
 * Turns the text of an XML property-list particle file into emitter settings, then runs those
 * settings as a particle system that spawns, moves and draws textured quads. The file becomes a
 * dictionary of strings, then a ParticleConfig; setup() takes that config, finds a texture and
 * blend, and starts emission. From then on update() spawns particles through addParticle(), ages
 * and moves them, and draw() turns the survivors into premultiplied quads for the renderer. A
 * system that never reaches setup() keeps loaded_ false and has no texture, so update() and draw()
 * return at once. Seeds come from one process-wide counter, while each system draws from its own
 * generator.
 */
#include "engine/particles/particle_system.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <pugixml.hpp>

#include "engine/base/files.h"
#include "engine/base/log.h"
#include "engine/render/program.h"
#include "engine/render/texture.h"

namespace twig {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kDegToRad = kPi / 180.0f;

// Values of the top-level dictionary, kept as text; numbers are read when asked for.
using PlistDict = std::map<std::string, std::string>;

// Pairs elements purely by document order: a <key> is remembered until the next element that is
// not a key takes it. Two keys in a row keep only the later one, and a key that appears twice ends
// with its last stored value.
bool readDict(const pugi::xml_node& dict, PlistDict& out) {
    std::string key;
    bool haveKey = false;
    for (pugi::xml_node n : dict.children()) {
        if (n.type() != pugi::node_element) continue;
        const char* tag = n.name();
        if (std::strcmp(tag, "key") == 0) {
            key = n.text().get();
            haveKey = true;
            continue;
        }
        if (!haveKey) continue;  // a value without its key is skipped
        // The key is used up whatever the tag is, so a nested dict or array consumes its own key
        // and cannot pass it on to the value that follows.
        haveKey = false;
        if (std::strcmp(tag, "true") == 0)
            out[key] = "1";
        else if (std::strcmp(tag, "false") == 0)
            out[key] = "0";
        else if (std::strcmp(tag, "real") == 0 || std::strcmp(tag, "integer") == 0 ||
                 std::strcmp(tag, "string") == 0)
            out[key] = n.text().get();
        // <data>, nested dicts and arrays are not used by the emitter.
    }
    return true;
}

// A finite number, or the fallback when the key is absent or not a number.
float num(const PlistDict& d, const char* key, float fallback) {
    auto it = d.find(key);
    if (it == d.end()) return fallback;
    const char* s = it->second.c_str();
    char* end = nullptr;
    double v = std::strtod(s, &end);
    // strtod stops at the first character it cannot use, so "12px" reads as 12. Text with no
    // leading number leaves end at s and gives the fallback, as do "inf" and "nan".
    if (end == s || !std::isfinite(v)) return fallback;
    return float(v);
}

// The first key present of two spellings (files in the wild use both for some variances).
float num2(const PlistDict& d, const char* key, const char* alt, float fallback) {
    // Presence decides, not readability: if the first spelling exists but holds no number, the
    // result is the fallback and the second spelling is not tried.
    if (d.count(key)) return num(d, key, fallback);
    return num(d, alt, fallback);
}

RgbaF color(const PlistDict& d, const std::string& prefix, RgbaF fallback) {
    return {num(d, (prefix + "Red").c_str(), fallback.r), num(d, (prefix + "Green").c_str(), fallback.g),
            num(d, (prefix + "Blue").c_str(), fallback.b), num(d, (prefix + "Alpha").c_str(), fallback.a)};
}

// "startColorVarianceRed" is the usual name; "startColorRedVariance" is accepted too.
RgbaF colorVar(const PlistDict& d, const std::string& base) {
    auto one = [&](const char* ch) {
        return num2(d, (base + "Variance" + ch).c_str(), (base + ch + "Variance").c_str(), 0);
    };
    return {one("Red"), one("Green"), one("Blue"), one("Alpha")};
}

float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// The blend factor numbers a particle file may hold (those of OpenGL ES 2) and ours.
struct FileBlendFactor {
    unsigned code;
    BlendFactor factor;
};
constexpr FileBlendFactor kFileBlendFactors[] = {
    {0, BlendFactor::Zero},
    {1, BlendFactor::One},
    {0x0300, BlendFactor::SrcColor},
    {0x0301, BlendFactor::OneMinusSrcColor},
    {0x0302, BlendFactor::SrcAlpha},
    {0x0303, BlendFactor::OneMinusSrcAlpha},
    {0x0304, BlendFactor::DstAlpha},
    {0x0305, BlendFactor::OneMinusDstAlpha},
    {0x0306, BlendFactor::DstColor},
    {0x0307, BlendFactor::OneMinusDstColor},
    {0x0308, BlendFactor::SrcAlphaSaturate},
    {0x8001, BlendFactor::ConstantColor},
    {0x8002, BlendFactor::OneMinusConstantColor},
    {0x8003, BlendFactor::ConstantAlpha},
    {0x8004, BlendFactor::OneMinusConstantAlpha},
};

// The pointer refers to the constant table, so it stays valid for the whole run; an unknown code
// gives null.
const FileBlendFactor* findBlendFactor(unsigned code) {
    for (const FileBlendFactor& f : kFileBlendFactors)
        if (f.code == code) return &f;
    return nullptr;
}

// A blend factor the file names, when it is one (SrcAlphaSaturate only as a source); else the
// fallback, so a stray number never reaches the renderer.
unsigned blendFactor(const PlistDict& d, const char* key, unsigned fallback, bool source) {
    float v = num(d, key, float(fallback));
    // Written as a negated range so that a NaN would fail it too. Codes up to 0xFFFF are exact in
    // a float, so the trip through num() loses nothing: "770" becomes 0x0302, which the table maps
    // to SrcAlpha.
    if (!(v >= 0 && v <= 0xFFFF)) return fallback;  // converting outside unsigned is undefined
    const FileBlendFactor* f = findBlendFactor(unsigned(v));
    if (!f || (!source && f->factor == BlendFactor::SrcAlphaSaturate)) return fallback;
    return f->code;
}

// Codes that came through blendFactor() are always found.
BlendFactor toBlendFactor(unsigned code) {
    const FileBlendFactor* f = findBlendFactor(code);
    // createWithConfig() does not pass its codes through blendFactor(), so an unknown one set in
    // code can arrive here and becomes One.
    return f ? f->factor : BlendFactor::One;
}

// A soft white dot for systems whose texture cannot be found, so a burst still shows. Each system
// makes its own (it is tiny), so nothing outlives the GL context.
Texture* makeDotTexture() {
    const int s = 32;
    std::string px(size_t(s) * s * 4, '\0');
    for (int y = 0; y < s; ++y)
        for (int x = 0; x < s; ++x) {
            // Samples at pixel centres, scaled to -1..1 across the image: x = 0 gives -0.96875 and
            // x = 15 gives -0.03125. The dot is therefore symmetric, with no single centre pixel.
            float dx = (x + 0.5f) / s * 2 - 1, dy = (y + 0.5f) / s * 2 - 1;
            // Falls from the centre to zero at distance 1; the clamp keeps the corners, which lie
            // farther out, fully transparent. Squaring it below softens the edge: the four middle
            // pixels get about 0.956, stored as alpha 233.
            float a = clamp01(1 - std::sqrt(dx * dx + dy * dy));
            unsigned char* p = reinterpret_cast<unsigned char*>(&px[(size_t(y) * s + x) * 4]);
            p[0] = p[1] = p[2] = 255;
            p[3] = (unsigned char)std::lround(a * a * 255);
        }
    return Texture::createWithRGBA(reinterpret_cast<const unsigned char*>(px.data()), s, s);
}

// Shared by all systems in the process and raised once per constructed system, so the order of
// creation decides which seed a system gets.
uint32_t seedsGiven = 0;

uint32_t nextSeed() {
    // Distinct, repeatable seeds; deliberately not the C library's generator, whose sequence
    // game code relies on for its own orders.
    return 0x9E3779B9u * ++seedsGiven + 0x7F4A7C15u;
}

}  // namespace

bool parseParticleFile(const std::string& xml, ParticleConfig& out, std::string* error) {
    out = ParticleConfig();
    pugi::xml_document doc;
    pugi::xml_parse_result r = doc.load_buffer(xml.data(), xml.size());
    if (!r) {
        if (error) *error = std::string("not XML: ") + r.description();
        return false;
    }
    // Both <plist><dict> and a bare <dict> as the document's root element are accepted.
    pugi::xml_node dict = doc.child("plist").child("dict");
    if (!dict) dict = doc.child("dict");
    if (!dict) {
        if (error) *error = "no property-list dictionary";
        return false;
    }
    PlistDict d;
    readDict(dict, d);

    ParticleConfig c;
    // Only a value of exactly 1 selects Radius; any other number, or a missing key, means Gravity.
    c.emitterType = num(d, "emitterType", 0) == 1 ? ParticleConfig::Radius : ParticleConfig::Gravity;
    c.duration = num(d, "duration", c.duration);
    // All negative durations become -1, the endless setting. Zero is kept, and makes update() stop
    // emitting at the end of its first step.
    if (c.duration < 0) c.duration = -1;
    float maxP = num(d, "maxParticles", 0);
    // The cap is applied while the value is still a float, so a huge number never reaches the
    // conversion to int. Fractions are cut: 250.7 gives 250, and 0.5 gives 0, which is refused
    // below.
    c.maxParticles = maxP > 0 ? int(std::min(maxP, float(kMaxParticlesPerSystem))) : 0;
    c.life = num(d, "particleLifespan", c.life);
    c.lifeVar = num(d, "particleLifespanVariance", 0);
    c.angle = num(d, "angle", 0);
    c.angleVar = num(d, "angleVariance", 0);
    c.sourcePosVar = {num(d, "sourcePositionVariancex", 0), num(d, "sourcePositionVariancey", 0)};
    c.startSize = num(d, "startParticleSize", c.startSize);
    c.startSizeVar = num(d, "startParticleSizeVariance", 0);
    c.endSize = num(d, "finishParticleSize", c.endSize);
    c.endSizeVar = num(d, "finishParticleSizeVariance", 0);
    c.startSpin = num(d, "rotationStart", 0);
    c.startSpinVar = num(d, "rotationStartVariance", 0);
    c.endSpin = num(d, "rotationEnd", 0);
    c.endSpinVar = num(d, "rotationEndVariance", 0);
    c.startColor = color(d, "startColor", c.startColor);
    c.startColorVar = colorVar(d, "startColor");
    c.endColor = color(d, "finishColor", c.endColor);
    c.endColorVar = colorVar(d, "finishColor");
    c.blendSrc = blendFactor(d, "blendFuncSource", c.blendSrc, true);
    c.blendDst = blendFactor(d, "blendFuncDestination", c.blendDst, false);
    if (auto it = d.find("textureFileName"); it != d.end()) c.textureFile = it->second;
    c.gravity = {num(d, "gravityx", 0), num(d, "gravityy", 0)};
    c.speed = num(d, "speed", 0);
    c.speedVar = num(d, "speedVariance", 0);
    c.radialAccel = num(d, "radialAcceleration", 0);
    c.radialAccelVar = num2(d, "radialAccelVariance", "radialAccelerationVariance", 0);
    c.tangentialAccel = num(d, "tangentialAcceleration", 0);
    c.tangentialAccelVar = num2(d, "tangentialAccelVariance", "tangentialAccelerationVariance", 0);
    c.maxRadius = num(d, "maxRadius", 0);
    c.maxRadiusVar = num(d, "maxRadiusVariance", 0);
    c.minRadius = num(d, "minRadius", 0);
    c.minRadiusVar = num(d, "minRadiusVariance", 0);
    c.rotatePerSecond = num(d, "rotatePerSecond", 0);
    c.rotatePerSecondVar = num(d, "rotatePerSecondVariance", 0);
    // Copied before the particle count is checked, so a file that asks for no particles still
    // hands its other settings to the caller along with the false result.
    out = c;
    if (c.maxParticles <= 0) {
        if (error) *error = "no particles (maxParticles)";
        return false;
    }
    return true;
}

// Affects only systems constructed afterwards; existing ones keep their generator's state.
void ParticleSystem::restartSeeds() { seedsGiven = 0; }

// The seed is taken here, so a system whose file turns out missing or broken still uses one up and
// shifts the seeds of those created later.
ParticleSystem::ParticleSystem() : rng_(nextSeed()) { anchor_ = Vec2(0.5f, 0.5f); }

ParticleSystem::~ParticleSystem() { safeRelease(texture_); }

// Returns a system on every path, so callers test isLoaded() rather than the pointer. file_ is set
// first because setup() names it in its log line.
ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
    auto* ps = new ParticleSystem();
    ps->file_ = plistFile;
    auto data = Files::getInstance().readFile(plistFile);
    if (!data) {
        log("twig", "particle file not found: %s", plistFile.c_str());
        return ps;
    }
    ParticleConfig config;
    std::string error;
    if (!parseParticleFile(*data, config, &error)) {
        log("twig", "particle file %s is unusable: %s", plistFile.c_str(), error.c_str());
        ps->config_ = config;
        return ps;
    }
    ps->setup(config, resourceFolderOf(plistFile));
    return ps;
}

ParticleSystem* ParticleSystem::createWithConfig(const ParticleConfig& config) {
    auto* ps = new ParticleSystem();
    ParticleConfig c = config;
    // Settings made in code have not been through parseParticleFile(), so the cap and the check
    // for an empty system are repeated here.
    c.maxParticles = std::min(c.maxParticles, kMaxParticlesPerSystem);
    if (c.maxParticles <= 0) {
        log("twig", "particle system without particles");
        ps->config_ = c;
        return ps;
    }
    ps->setup(c, "");
    return ps;
}

// Runs once the config is known to have particles. config_ and loaded_ must be set before
// resetSystem(), which takes the emission rate from one and active_ from the other.
void ParticleSystem::setup(const ParticleConfig& config, const std::string& baseDir) {
    config_ = config;
    loaded_ = true;
    // update() adds particles only below maxParticles, so with this room reserved push_back never
    // has to reallocate during play.
    particles_.reserve(size_t(config_.maxParticles));

    const PicturePlace* frame = nullptr;
    if (!config_.textureFile.empty()) {
        auto& files = Files::getInstance();
        // By name on the search path, shared with sprites of the same picture; else beside the
        // particle file, as particle editors save them. On the scene's page like a sprite's
        // picture, the particles go out in one draw with the sprites around them.
        std::string beside = baseDir + config_.textureFile;
        // The path beside the particle file is used only when the plain name is not found and that
        // path exists. If neither exists, the plain name is still what the cache is asked for.
        if (files.exists(config_.textureFile) || baseDir.empty() || !files.exists(beside))
            frame = PictureCache::getInstance().getPicture(config_.textureFile);
        else
            frame = PictureCache::getInstance().getPicture(beside);
    }
    Texture* tex = frame ? frame->texture : nullptr;
    if (frame) textureRect_ = frame->rect;
    if (!tex) {
        if (config_.textureFile.empty())
            log("twig", "particle system %s names no texture; using a dot", file_.c_str());
        tex = makeDotTexture();
        textureRect_ = Rect(0, 0, float(tex->getPixelsWide()), float(tex->getPixelsHigh()));
    }
    // This reference is held for the system's lifetime and given back in the destructor.
    texture_ = retained(tex);

    // Our textures and vertex colours carry premultiplied alpha, so a factor that would multiply
    // the colour by its alpha again becomes ONE; additive stays additive, "over" stays "over".
    blend_.src = toBlendFactor(config_.blendSrc);
    // The default pair SrcAlpha / OneMinusSrcAlpha becomes One / OneMinusSrcAlpha, and SrcAlpha /
    // One becomes One / One.
    if (blend_.src == BlendFactor::SrcAlpha) blend_.src = BlendFactor::One;
    blend_.dst = toBlendFactor(config_.blendDst);

    resetSystem();
    scheduleUpdate();
}

// Each call advances rng_, so a fixed seed repeats a burst only while addParticle() makes its
// draws in the same order and number.
float ParticleSystem::rand11() { return std::uniform_real_distribution<float>(-1.0f, 1.0f)(rng_); }

void ParticleSystem::stopSystem() {
    active_ = false;
    // With a finite duration the run counts as complete even when stopped early, and an overshoot
    // from the last step is trimmed: 2.01 of 2 seconds reads as 2. Endless systems keep the time
    // they reached.
    elapsed_ = config_.duration > 0 ? config_.duration : elapsed_;
    emitCounter_ = 0;
}

void ParticleSystem::resetSystem() {
    particles_.clear();
    elapsed_ = 0;
    // Due at once: a burst shows on the first frame, not after one emission interval.
    float rate = config_.emissionRate();
    // Preloads one full interval. With 100 particles and a life of 2 the rate is 50 a second and
    // the interval 0.02: a first step of 0.016 makes 0.036, which gives one particle and leaves
    // 0.016.
    emitCounter_ = rate > 0 ? 1.0 / rate : 0;
    active_ = loaded_;
}

bool ParticleSystem::isActive() const { return active_; }
int ParticleSystem::getParticleCount() const { return int(particles_.size()); }
bool ParticleSystem::isLoaded() const { return loaded_; }

// Rolls one particle from the base values plus or minus their variances, and stores the changes as
// amounts per second that reach the end values when its life runs out. The caller checks that
// there is room.
void ParticleSystem::addParticle() {
    const ParticleConfig& c = config_;
    Particle p{};
    p.timeToLive = std::max(0.0f, c.life + c.lifeVar * rand11());
    p.pos = {c.sourcePosVar.x * rand11(), c.sourcePosVar.y * rand11()};

    auto pick = [&](RgbaF base, RgbaF var) {
        return RgbaF{clamp01(base.r + var.r * rand11()), clamp01(base.g + var.g * rand11()),
                     clamp01(base.b + var.b * rand11()), clamp01(base.a + var.a * rand11())};
    };
    RgbaF start = pick(c.startColor, c.startColorVar);
    RgbaF end = pick(c.endColor, c.endColorVar);
    // A lifetime of zero would divide by zero; with inv at 0 the changes stay 0, and the ageing
    // loop drops the particle in the same update. Otherwise alpha going from 1 to 0 over 2 seconds
    // gives -0.5 a second.
    float inv = p.timeToLive > 0 ? 1.0f / p.timeToLive : 0;
    p.color = start;
    p.deltaColor = {(end.r - start.r) * inv, (end.g - start.g) * inv, (end.b - start.b) * inv,
                    (end.a - start.a) * inv};

    float startSize = std::max(0.0f, c.startSize + c.startSizeVar * rand11());
    p.size = startSize;
    // A negative end size means the particle keeps its start size. No random number is drawn for
    // it, so this setting also shifts the draws that follow.
    if (c.endSize < 0) {
        p.deltaSize = 0;
    } else {
        float endSize = std::max(0.0f, c.endSize + c.endSizeVar * rand11());
        p.deltaSize = (endSize - startSize) * inv;
    }
    float startSpin = c.startSpin + c.startSpinVar * rand11();
    float endSpin = c.endSpin + c.endSpinVar * rand11();
    p.rotation = startSpin;
    p.deltaRotation = (endSpin - startSpin) * inv;

    float a = (c.angle + c.angleVar * rand11()) * kDegToRad;
    if (c.emitterType == ParticleConfig::Gravity) {
        float s = c.speed + c.speedVar * rand11();
        p.dir = {std::cos(a) * s, std::sin(a) * s};
        p.radialAccel = c.radialAccel + c.radialAccelVar * rand11();
        p.tangentialAccel = c.tangentialAccel + c.tangentialAccelVar * rand11();
    } else {
        float startRadius = c.maxRadius + c.maxRadiusVar * rand11();
        float endRadius = c.minRadius + c.minRadiusVar * rand11();
        p.radius = startRadius;
        p.deltaRadius = (endRadius - startRadius) * inv;
        p.angle = a;
        // Holds radians per second despite its name, because update() adds it straight to angle,
        // which is in radians as well.
        p.degreesPerSecond = (c.rotatePerSecond + c.rotatePerSecondVar * rand11()) * kDegToRad;
        // The centre of the circle stays fixed at the varied source position; pos is then moved
        // out to the start radius.
        p.origin = p.pos;
        p.pos = p.origin + Vec2(std::cos(a) * startRadius, std::sin(a) * startRadius);
    }
    particles_.push_back(p);
}

// Emits first, then ages and moves everything, so a newborn particle already gets a full dt of
// life and motion. Places freed by deaths in this step are filled from the next update on.
void ParticleSystem::update(float dt) {
    if (!loaded_) return;
    if (active_) {
        double rate = double(config_.emissionRate());
        if (rate > 0) {
            double every = 1.0 / rate;
            if (int(particles_.size()) < config_.maxParticles) emitCounter_ += dt;
            // A small tolerance keeps float frame steps from losing a particle on an exact edge.
            while (int(particles_.size()) < config_.maxParticles && emitCounter_ >= every - 1e-9) {
                addParticle();
                emitCounter_ -= every;
            }
            // A full system saves up no emission time, so places that free up later are refilled
            // at the normal rate and not in one burst.
            if (int(particles_.size()) >= config_.maxParticles) emitCounter_ = 0;
        }
        elapsed_ += dt;
        // Checked after spawning, so the step that reaches the end still emits. A duration of -1
        // never gets here.
        if (config_.duration >= 0 && elapsed_ >= config_.duration) stopSystem();
    }

    // Compacts in place: keep never passes i, so no unread particle is overwritten, and survivors
    // stay in birth order, which is also the order they are drawn in.
    size_t keep = 0;
    for (size_t i = 0; i < particles_.size(); ++i) {
        Particle p = particles_[i];
        p.timeToLive -= dt;
        if (p.timeToLive <= 0) continue;
        if (config_.emitterType == ParticleConfig::Gravity) {
            Vec2 radial;
            float len = p.pos.length();
            // Positions are relative to the emitter, so this is the unit direction away from it. A
            // particle exactly on the emitter has no such direction, and the test avoids dividing
            // by zero.
            if (len > 0) radial = p.pos * (1.0f / len);
            // The radial direction turned a quarter counter-clockwise: (1, 0) gives (0, 1).
            Vec2 tangential(-radial.y, radial.x);
            Vec2 acc = radial * p.radialAccel + tangential * p.tangentialAccel + config_.gravity;
            // Velocity changes first and the new velocity moves the particle, so the path depends
            // slightly on the step size. From rest, with gravity y of -100 and dt 0.1, the
            // velocity becomes -10 and the particle moves by -1.
            p.dir = p.dir + acc * dt;
            p.pos = p.pos + p.dir * dt;
        } else {
            p.angle += p.degreesPerSecond * dt;
            p.radius += p.deltaRadius * dt;
            // Worked out afresh from angle and radius rather than added to pos, so rounding does
            // not pull the particle off its circle.
            p.pos = p.origin + Vec2(std::cos(p.angle) * p.radius, std::sin(p.angle) * p.radius);
        }
        p.color = {p.color.r + p.deltaColor.r * dt, p.color.g + p.deltaColor.g * dt,
                   p.color.b + p.deltaColor.b * dt, p.color.a + p.deltaColor.a * dt};
        p.size = std::max(0.0f, p.size + p.deltaSize * dt);
        p.rotation += p.deltaRotation * dt;
        particles_[keep++] = p;
    }
    particles_.resize(keep);
}

void ParticleSystem::draw(Renderer& renderer, const AffineTransform& t, uint8_t opacity) {
    if (!texture_ || particles_.empty()) return;
    // Quads keep the picture's shape: a confetti strip stays a strip. Texture coordinates are
    // the texture's size now (a page grows as pictures join it).
    const Rect& r = textureRect_;
    const float tw = float(texture_->getPixelsWide()), th = float(texture_->getPixelsHigh());
    // Particle size is the quad's width, and height follows the picture: a 32 x 8 picture at size
    // 16 gives half extents 8 and 2. A rect without width falls back to a square.
    const float aspect = r.size.width > 0 ? r.size.height / r.size.width : 1;
    const float u0 = r.getMinX() / tw, u1 = r.getMaxX() / tw, v0 = r.getMinY() / th, v1 = r.getMaxY() / th;
    float nodeAlpha = opacity / 255.0f;
    quads_.clear();
    quads_.reserve(particles_.size());
    for (const Particle& p : particles_) {
        if (p.size <= 0) continue;
        float hw = p.size / 2, hh = p.size * aspect / 2;
        // The particle's own alpha and the node's opacity combine here, and the colours below are
        // multiplied by the result. A red of 1 with alpha 0.5 and opacity 128 gives 64 for both
        // red and alpha.
        float a = clamp01(p.color.a) * nodeAlpha;
        auto ch = [&](float v) { return uint8_t(std::lround(clamp01(v) * a * 255)); };
        // This r hides the texture rect of the same name for the rest of the loop body; the
        // texture coordinates were taken from the rect before the loop.
        uint8_t r = ch(p.color.r), g = ch(p.color.g), b = ch(p.color.b);
        uint8_t al = uint8_t(std::lround(a * 255));
        float rad = p.rotation * kDegToRad;  // clockwise, as node rotation
        float cs = std::cos(rad), sn = std::sin(rad);
        auto corner = [&](float x, float y, float u, float v) {
            // At 90 degrees a corner offset of (1, 0) becomes (0, -1), a clockwise turn with y
            // pointing up. The node's transform is applied after this, so it moves, turns and
            // scales the finished quad.
            Vec2 local(p.pos.x + x * cs + y * sn, p.pos.y - x * sn + y * cs);
            Vec2 w = t.apply(local);
            return Vertex{w.x, w.y, r, g, b, al, u, v};
        };
        quads_.push_back(Quad{corner(-hw, -hh, u0, v1), corner(hw, -hh, u1, v1), corner(-hw, hh, u0, v0),
                              corner(hw, hh, u1, v0)});
    }
    // Live particles may all have shrunk to size zero, which leaves nothing to send.
    if (quads_.empty()) return;
    renderer.addQuads(texture_, ProgramCache::getInstance().positionTextureColor(), blend_, quads_.data(),
                      quads_.size());
}

}  // namespace twig
