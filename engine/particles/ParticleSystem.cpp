/*
 * Simulates pools of short-lived quads and hands them to the renderer as one batch per emitter. A
 * particle dictionary is first checked into a Description, and only then is the pool sized and the
 * settings copied in. Each update emits from the time saved up, ages and moves the live particles,
 * and may remove a finished node. Live particles fill slots 0 to count_ - 1, and drawing rewrites
 * the vertices of just those slots. Positions are kept in a space chosen by the position type, so
 * emitterOrigin and particleToNode must agree on it.
 */
#include "particles/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "base/Director.h"
#include "base/Log.h"
#include "files/Files.h"
#include "render/TextureCache.h"

namespace eng {
namespace {

constexpr float kDegToRad = 3.14159265358979f / 180.0f;
constexpr int kBlendOne = 1; // GL_ONE as a plist blend factor: additive

// The generator is built on first use, so it does not depend on the initialisation order of other
// statics. Its fixed seed makes a run that never calls seedRandom draw the same sequence each
// time.
std::minstd_rand& effectsRandom() {
    static std::minstd_rand generator(20240611u);
    return generator;
}

/// Uniform in [-1, 1].
float randomMinus1To1() {
    static std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    return dist(effectsRandom());
}

/// Reads the numbers of one dictionary; the first one out of bounds is kept as the fault.
class NumberReader {
public:
    explicit NumberReader(const ValueMap& dict) : dict_(dict) {}

    /// The number under `key` (`fallback` when missing); a fault when it is not finite or beyond ±limit.
    float get(const char* key, float fallback = 0, double limit = ParticleSystem::kMaxMagnitude) {
        // A missing key returns the fallback without a bounds check and is not a fault. Only a
        // value that is present can be rejected.
        auto it = dict_.find(key);
        if (it == dict_.end()) return fallback;
        const double value = it->second.asDouble();
        if (!std::isfinite(value) || std::fabs(value) > limit) {
            // Later faults do not overwrite the first, and reading carries on with fallbacks, so
            // the caller has to test fault() once at the end.
            if (fault_.empty()) fault_ = std::string(key) + " out of bounds";
            return fallback;
        }
        return static_cast<float>(value);
    }
    float size(const char* key, float fallback = 0) { return get(key, fallback, ParticleSystem::kMaxParticleSize); }
    /// The whole count under `key`, from 1 to `most`; 0 (and a fault) otherwise. Checked as a double
    /// first: a cast of a value past int is undefined.
    int count(const char* key, int most) {
        auto it = dict_.find(key);
        const double value = it == dict_.end() ? 0 : it->second.asDouble();
        // Written as a negated range test so that NaN, which fails both comparisons, is rejected
        // too. A missing key counts as 0 and is a fault, and a fraction is cut off: 2.7 gives 2.
        if (!(value >= 1 && value <= most)) {
            if (fault_.empty()) fault_ = std::string(key) + " not from 1 to " + std::to_string(most);
            return 0;
        }
        return static_cast<int>(value);
    }
    const std::string& fault() const { return fault_; }

private:
    // Held by reference: the dictionary must outlive the reader.
    const ValueMap& dict_;
    std::string fault_;
};

// Keeps the trailing slash so that a file name can be appended directly: "fx/fire.plist" gives
// "fx/". A path without a slash gives an empty string.
std::string directoryOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

} // namespace

void ParticleSystem::seedRandom(unsigned seed) { effectsRandom().seed(seed); }

ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
    Files& files = Files::instance();
    const std::string fullPath = files.fullPathForFilename(plistFile);
    if (fullPath.empty()) {
        log("ParticleSystem::create() - particle file not found: %s", plistFile.c_str());
        return nullptr;
    }
    const ValueMap dict = files.getValueMapFromFile(fullPath);
    auto* system = new ParticleSystem();
    if (!system->initWithDictionary(dict, directoryOf(fullPath))) {
        log("ParticleSystem::create() - unusable particle file: %s", plistFile.c_str());
        // Until autorelease() is reached this function owns the new object, so a failed init has
        // to release it here. On success the caller gets an autoreleased pointer and must retain
        // it or add it to a parent to keep it.
        system->release();
        return nullptr;
    }
    system->autorelease();
    return system;
}

ParticleSystem* ParticleSystem::createWithTotalParticles(int count) {
    auto* system = new ParticleSystem();
    if (!system->initWithTotalParticles(count)) {
        system->release();
        return nullptr;
    }
    system->autorelease();
    return system;
}

bool ParticleSystem::initWithTotalParticles(int count) {
    if (count <= 0) {
        log("ParticleSystem::initWithTotalParticles() - needs at least one particle, got %d", count);
        return false;
    }
    // Sizes all three buffers for a full pool: 4 vertices and 6 indices per particle. update() and
    // draw() rely on these sizes and never grow them.
    particles_.assign(static_cast<size_t>(count), Particle{});
    vertices_.assign(static_cast<size_t>(count) * 4, RenderVertex{});
    indices_.resize(static_cast<size_t>(count) * 6);
    for (int i = 0; i < count; ++i) {
        const int v = i * 4;
        // Two triangles share the diagonal from corner 0 to corner 2. Particle 1 starts at vertex
        // 4 and gets 4, 5, 6 and 4, 6, 7. The indices depend only on the slot, so they are written
        // once and draw() sends the first count_ * 6 of them.
        const int quad[6] = {v, v + 1, v + 2, v, v + 2, v + 3};
        std::copy(quad, quad + 6, indices_.begin() + i * 6);
    }
    count_ = 0;
    // Uses the lifespan set at this moment: 50 particles with the default life of 1 give 50 per
    // second. Changing config().life later does not adjust the rate.
    emissionRate_ = static_cast<float>(count) / std::max(config_.life, 1e-3f);
    setAnchorPoint({0, 0});
    scheduleUpdate();
    return true;
}

// Touches no particle system, so a dictionary can be checked without making one. `out` is filled
// even when the result is false and should then be ignored.
bool ParticleSystem::readDescription(const ValueMap& dict, Description& out, std::string& why) {
    NumberReader number(dict);
    out.maxParticles = number.count("maxParticles", kMaxParticles);
    Config& c = out.config;
    out.duration = number.get("duration", kDurationInfinity);
    c.life = number.get("particleLifespan", 1);
    c.lifeVar = number.get("particleLifespanVariance");
    c.angle = number.get("angle");
    c.angleVar = number.get("angleVariance");
    c.sourcePosition = {number.get("sourcePositionx"), number.get("sourcePositiony")};
    c.posVar = {number.get("sourcePositionVariancex"), number.get("sourcePositionVariancey")};
    c.startSize = number.size("startParticleSize");
    c.startSizeVar = number.size("startParticleSizeVariance");
    // The fallback of -1 means "keep the start size" to initParticle, so leaving this key out is
    // different from giving 0, which shrinks the particle away.
    c.endSize = number.size("finishParticleSize", -1);
    c.endSizeVar = number.size("finishParticleSizeVariance");
    c.startSpin = number.get("rotationStart");
    c.startSpinVar = number.get("rotationStartVariance");
    c.endSpin = number.get("rotationEnd");
    c.endSpinVar = number.get("rotationEndVariance");
    static const char* const channels[4] = {"Red", "Green", "Blue", "Alpha"};
    for (int i = 0; i < 4; ++i) {
        const std::string ch = channels[i];
        c.startColor[i] = number.get(("startColor" + ch).c_str());
        c.startColorVar[i] = number.get(("startColorVariance" + ch).c_str());
        c.endColor[i] = number.get(("finishColor" + ch).c_str());
        c.endColorVar[i] = number.get(("finishColorVariance" + ch).c_str());
    }
    // The bound inside get() keeps the value within int range, which makes this cast well defined.
    // Any type other than 1, or none, selects gravity.
    out.mode = static_cast<int>(number.get("emitterType")) == 1 ? EmitterMode::Radius : EmitterMode::Gravity;
    c.gravity = {number.get("gravityx"), number.get("gravityy")};
    c.speed = number.get("speed");
    c.speedVar = number.get("speedVariance");
    c.radialAccel = number.get("radialAcceleration");
    c.radialAccelVar = number.get("radialAccelVariance");
    c.tangentialAccel = number.get("tangentialAcceleration");
    c.tangentialAccelVar = number.get("tangentialAccelVariance");
    c.rotationIsDir = number.get("rotationIsDir") != 0;
    // A radius emitter starts at maxRadius and ends at minRadius, so particles normally travel
    // inwards.
    c.startRadius = number.get("maxRadius");
    c.startRadiusVar = number.get("maxRadiusVariance");
    c.endRadius = number.get("minRadius");
    c.endRadiusVar = number.get("minRadiusVariance");
    c.rotatePerSecond = number.get("rotatePerSecond");
    c.rotatePerSecondVar = number.get("rotatePerSecondVariance");
    // The fallback needs maxParticles and the lifespan, so both are read before it. It keeps the
    // pool about full: 200 particles living 0.5 s give 400 per second. The floor of 0.001 s avoids
    // dividing by a zero or negative lifespan.
    out.emissionRate =
        number.get("emissionRate", static_cast<float>(out.maxParticles) / std::max(c.life, 1e-3f));
    out.additive = static_cast<int>(number.get("blendFuncDestination")) == kBlendOne;
    auto it = dict.find("textureFileName");
    out.textureName = it == dict.end() ? std::string() : it->second.asString();
    why = number.fault();
    return why.empty();
}

bool ParticleSystem::initWithDictionary(const ValueMap& dict, const std::string& dirname) {
    Description description;
    std::string why;
    if (!readDescription(dict, description, why)) {
        log("ParticleSystem::initWithDictionary() - %s", why.c_str());
        return false;
    }
    // Must come before the assignments below: it sets a rate from the settings still in place,
    // which the description's own rate then replaces.
    if (!initWithTotalParticles(description.maxParticles)) return false;
    config_ = description.config;
    duration_ = description.duration;
    mode_ = description.mode;
    emissionRate_ = description.emissionRate;
    additive_ = description.additive;
    const std::string& textureName = description.textureName;
    if (!textureName.empty()) {
        TextureCache& cache = Director::instance().getTextureCache();
        // Plain concatenation, so `dirname` has to be empty or end in a slash, as directoryOf
        // returns it. If no such file exists, the bare name goes to the texture cache.
        const std::string besidePlist = dirname + textureName;
        texture_ = Files::instance().isFileExist(besidePlist) ? cache.addImage(besidePlist) : cache.addImage(textureName);
        // Embedded image data is not decoded: the particles are drawn as plain quads instead.
        if (!texture_) log("ParticleSystem::initWithDictionary() - no texture %s, drawing plain quads", textureName.c_str());
    }
    return true;
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    scheduleUpdate(); // a cleanup elsewhere may have dropped the update
}

// Restarts emission and drops all live particles at once by zeroing the count. The pool keeps its
// storage, and stale slots are refilled by initParticle.
void ParticleSystem::resetSystem() {
    active_ = true;
    elapsed_ = 0;
    emitCounter_ = 0;
    count_ = 0;
}

// Leaves count_ alone, so update() goes on moving and ageing the particles already born. Clearing
// the saved emission time means a later restart does not begin with a burst.
void ParticleSystem::stopSystem() {
    active_ = false;
    elapsed_ = duration_;
    emitCounter_ = 0;
}

// The birth point is stored in each particle. An emitter at (100, 50) in its parent gives Relative
// particles a start of (100, 50), and they stay there in the parent when the emitter moves on.
// Grouped particles start from zero in the node's own space.
Vec2 ParticleSystem::emitterOrigin() const {
    switch (positionType_) {
    case PositionType::Free: return convertToWorldSpace({0, 0});
    case PositionType::Relative: return position_;
    case PositionType::Grouped: break;
    }
    return {};
}

// Undoes the node's own transform for positions kept in world or parent space, since draw()
// applies the node's world transform to the result. A new position type needs a matching case here
// and in emitterOrigin.
AffineTransform ParticleSystem::particleToNode() const {
    switch (positionType_) {
    case PositionType::Free: return getWorldToNodeTransform();
    case PositionType::Relative: return getNodeToParentTransform().inverse();
    case PositionType::Grouped: break;
    }
    return AffineTransform::identity();
}

// Fills a slot that may hold a dead particle's values, so each field the current mode reads must
// be set here. The number and order of random draws decide what a given seed replays; adding or
// moving a draw changes every later particle.
void ParticleSystem::initParticle(Particle& p) {
    const Config& c = config_;
    p.timeToLive = std::max(0.0f, c.life + c.lifeVar * randomMinus1To1());
    p.startPos = emitterOrigin();
    p.pos = c.sourcePosition + Vec2{c.posVar.x * randomMinus1To1(), c.posVar.y * randomMinus1To1()};
    // Rates of change are spread over the lifetime, e.g. size 10 to 30 over 2 s grows by 10 per
    // second. The floor prevents a division by zero when variance brings the lifetime down to 0.
    const float life = std::max(p.timeToLive, 1e-6f);
    for (int i = 0; i < 4; ++i) {
        const float start = std::clamp(c.startColor[i] + c.startColorVar[i] * randomMinus1To1(), 0.0f, 1.0f);
        const float end = std::clamp(c.endColor[i] + c.endColorVar[i] * randomMinus1To1(), 0.0f, 1.0f);
        p.color[i] = start;
        p.deltaColor[i] = (end - start) / life;
    }
    p.size = std::max(0.0f, c.startSize + c.startSizeVar * randomMinus1To1());
    if (c.endSize < 0) {
        p.deltaSize = 0;
    } else {
        p.deltaSize = (std::max(0.0f, c.endSize + c.endSizeVar * randomMinus1To1()) - p.size) / life;
    }
    const float startSpin = c.startSpin + c.startSpinVar * randomMinus1To1();
    const float endSpin = c.endSpin + c.endSpinVar * randomMinus1To1();
    p.rotation = startSpin;
    p.deltaRotation = (endSpin - startSpin) / life;
    const float angle = (c.angle + c.angleVar * randomMinus1To1()) * kDegToRad;
    if (mode_ == EmitterMode::Gravity) {
        const float speed = c.speed + c.speedVar * randomMinus1To1();
        p.dir = Vec2{std::cos(angle), std::sin(angle)} * speed;
        p.radialAccel = c.radialAccel + c.radialAccelVar * randomMinus1To1();
        p.tangentialAccel = c.tangentialAccel + c.tangentialAccelVar * randomMinus1To1();
        // Rotation is kept in clockwise degrees while atan2 counts counter-clockwise, hence the
        // minus: a particle heading straight up gets -90. This is set at birth only and does not
        // follow later turns of the path.
        if (c.rotationIsDir) p.rotation = -std::atan2(p.dir.y, p.dir.x) / kDegToRad;
    } else {
        const float startRadius = c.startRadius + c.startRadiusVar * randomMinus1To1();
        const float endRadius = c.endRadius < 0 ? startRadius : c.endRadius + c.endRadiusVar * randomMinus1To1();
        p.radius = startRadius;
        p.deltaRadius = (endRadius - startRadius) / life;
        p.angle = angle;
        // Despite its name, the field holds radians per second, which moveParticle adds straight
        // to an angle in radians.
        p.degreesPerSecond = (c.rotatePerSecond + c.rotatePerSecondVar * randomMinus1To1()) * kDegToRad;
    }
}

void ParticleSystem::addParticle() {
    if (count_ >= static_cast<int>(particles_.size())) return;
    initParticle(particles_[static_cast<size_t>(count_)]);
    ++count_;
}

void ParticleSystem::moveParticle(Particle& p, float dt) {
    if (mode_ == EmitterMode::Gravity) {
        const float len = p.pos.length();
        // `pos` is the offset from the birth origin, so radial points away from the emitter's
        // origin. For an offset of (3, 4) radial is (0.6, 0.8) and tangential (-0.8, 0.6), a
        // quarter turn counter-clockwise. At zero offset there is no direction and both
        // accelerations drop out.
        const Vec2 radial = len > 0 ? p.pos * (1.0f / len) : Vec2{};
        const Vec2 tangential{-radial.y, radial.x};
        const Vec2 accel = config_.gravity + radial * p.radialAccel + tangential * p.tangentialAccel;
        // Velocity is advanced before position, so the new acceleration already counts in this
        // step.
        p.dir += accel * dt;
        p.pos += p.dir * dt;
    } else {
        p.angle += p.degreesPerSecond * dt;
        p.radius += p.deltaRadius * dt;
        // Replaces the position drawn at birth, so source position and its variance have no effect
        // in radius mode. The minus signs put angle 0 on the left: radius 50 gives (-50, 0).
        p.pos = {-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius};
    }
    for (int i = 0; i < 4; ++i) p.color[i] = std::clamp(p.color[i] + p.deltaColor[i] * dt, 0.0f, 1.0f);
    p.size = std::max(0.0f, p.size + p.deltaSize * dt);
    p.rotation += p.deltaRotation * dt;
}

void ParticleSystem::update(float dt) {
    if (active_ && emissionRate_ > 0) {
        const float interval = 1.0f / emissionRate_;
        // Time is not saved up while the pool is full, which avoids a burst after a long full
        // spell. At 10 per second a step of 0.25 s emits two particles and carries 0.05 s over.
        if (count_ < static_cast<int>(particles_.size())) emitCounter_ += dt;
        while (count_ < static_cast<int>(particles_.size()) && emitCounter_ > interval) {
            addParticle();
            emitCounter_ -= interval;
        }
        elapsed_ += dt;
        // Checked after emitting, so the step that passes the duration still gives birth to its
        // particles.
        if (duration_ != kDurationInfinity && elapsed_ > duration_) stopSystem();
    }
    for (int i = 0; i < count_;) {
        Particle& p = particles_[static_cast<size_t>(i)];
        // Particles born in this same call are aged and moved by the full step as well.
        p.timeToLive -= dt;
        if (p.timeToLive > 0) {
            moveParticle(p, dt);
            ++i;
        } else {
            // `i` stays put so that the particle moved into this slot is processed in the same
            // pass. The swap keeps live slots contiguous but does not preserve birth order, which
            // is also the drawing order.
            p = particles_[static_cast<size_t>(count_ - 1)]; // the last one takes the dead one's slot
            --count_;
        }
    }
    if (!active_ && count_ == 0 && autoRemove_ && getParent()) {
        unscheduleUpdate();
        // Must stay the last action: leaving the parent may drop the last reference to this
        // object.
        removeFromParentAndCleanup(true);
    }
}

void ParticleSystem::draw(Renderer& renderer, const DrawState& state) {
    if (count_ == 0) return;
    // Kept positions -> this node -> world.
    const AffineTransform toWorld = state.world * particleToNode();
    const Color4B tint = state.tint(color_, opacity_);
    for (int i = 0; i < count_; ++i) {
        const Particle& p = particles_[static_cast<size_t>(i)];
        const Vec2 centre = p.startPos + p.pos;
        const float half = p.size * 0.5f;
        const float r = -p.rotation * kDegToRad; // clockwise degrees
        const float cr = std::cos(r) * half, sr = std::sin(r) * half;
        // Corners run bottom-left, bottom-right, top-right, top-left, matching the uvs and the
        // index pattern. With size 10 and no rotation they are (-5, -5), (5, -5), (5, 5) and (-5,
        // 5).
        const Vec2 corners[4] = {{-cr + sr, -sr - cr}, {cr + sr, sr - cr}, {cr - sr, sr + cr}, {-cr - sr, -sr + cr}};
        static constexpr Vec2 uvs[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
        // Particle channels are clamped to 0..1, so the product with an 8-bit tint stays within a
        // byte.
        const Color4B color{static_cast<uint8_t>(p.color[0] * tint.r), static_cast<uint8_t>(p.color[1] * tint.g),
                            static_cast<uint8_t>(p.color[2] * tint.b), static_cast<uint8_t>(p.color[3] * tint.a)};
        for (int k = 0; k < 4; ++k)
            vertices_[static_cast<size_t>(i * 4 + k)] = {toWorld.apply(centre + corners[k]), uvs[k], color};
    }
    Texture* texture = texture_.get();
    if (additive_ && texture) {
        // Sends out quads queued earlier before the blend changes, as they may use the same
        // texture. The flush after drawTriangles does the same for this batch before the flag is
        // reset. Without a texture the additive setting has no effect.
        renderer.flush();
        texture->setAdditive(true); // the texture may be shared: additive only for this batch
    }
    renderer.drawTriangles(texture, vertices_.data(), count_ * 4, indices_.data(), count_ * 6);
    if (additive_ && texture) {
        renderer.flush();
        texture->setAdditive(false);
    }
}

} // namespace eng
