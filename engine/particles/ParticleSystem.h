#pragma once
// Quad particles described by a particle plist (gravity or radius emitters). The pool is sized once from
// maxParticles; emitting, moving and drawing reuse it and its vertex buffer, so steady play does not
// allocate. Randomness comes from the effects' own generator so that effects never disturb the game's
// random sequence.
#include <random>
#include <string>
#include <vector>

#include "files/Value.h"
#include "render/Renderer.h"
#include "render/Texture.h"
#include "scene/Node.h"

namespace eng {

class ParticleSystem : public Node {
public:
    enum class EmitterMode { Gravity, Radius };
    /// Free: particles stay where they were born in the world; Relative: they follow the parent;
    /// Grouped: they move with the emitter itself.
    enum class PositionType { Free, Relative, Grouped };
    static constexpr float kDurationInfinity = -1;

    /// Loads `plistFile` (through the search paths); null and a log line when it cannot be read.
    static ParticleSystem* create(const std::string& plistFile);
    /// An emitter with room for `count` particles, configured by the setters.
    static ParticleSystem* createWithTotalParticles(int count);
    /// Configures from a particle dictionary; `dirname` is where the texture file is looked for first.
    bool initWithDictionary(const ValueMap& dict, const std::string& dirname);
    bool initWithTotalParticles(int count);

    void resetSystem();
    /// Stops emitting; live particles finish their lives.
    void stopSystem();
    bool isActive() const { return active_; }
    /// Removes the system from its parent once it has stopped and its last particle died.
    void setAutoRemoveOnFinish(bool on) { autoRemove_ = on; }
    bool isAutoRemoveOnFinish() const { return autoRemove_; }
    int getParticleCount() const { return count_; }
    int getTotalParticles() const { return static_cast<int>(particles_.size()); }
    float getDuration() const { return duration_; }
    void setDuration(float seconds) { duration_ = seconds; }
    void setPositionType(PositionType type) { positionType_ = type; }
    PositionType getPositionType() const { return positionType_; }
    EmitterMode getEmitterMode() const { return mode_; }
    void setTexture(Texture* texture) { texture_ = texture; }
    Texture* getTexture() const { return texture_.get(); }
    bool isBlendAdditive() const { return additive_; }
    void setBlendAdditive(bool on) { additive_ = on; }
    /// Particles per second (default maxParticles / lifespan).
    void setEmissionRate(float rate) { emissionRate_ = rate; }
    float getEmissionRate() const { return emissionRate_; }
    /// Seeds the effects' generator shared by every particle system (replays, tests).
    static void seedRandom(unsigned seed);

    // Emitter settings, in design units, degrees and seconds; colours 0..1.
    struct Config {
        float life = 1, lifeVar = 0;
        float angle = 90, angleVar = 0;
        Vec2 sourcePosition, posVar;
        float startSize = 10, startSizeVar = 0, endSize = -1, endSizeVar = 0; // endSize -1: keep the start size
        float startSpin = 0, startSpinVar = 0, endSpin = 0, endSpinVar = 0;
        float startColor[4] = {1, 1, 1, 1}, startColorVar[4] = {};
        float endColor[4] = {1, 1, 1, 0}, endColorVar[4] = {};
        // Gravity mode.
        Vec2 gravity;
        float speed = 0, speedVar = 0;
        float radialAccel = 0, radialAccelVar = 0, tangentialAccel = 0, tangentialAccelVar = 0;
        bool rotationIsDir = false;
        // Radius mode.
        float startRadius = 0, startRadiusVar = 0, endRadius = -1, endRadiusVar = 0; // endRadius -1: keep it
        float rotatePerSecond = 0, rotatePerSecondVar = 0;
    };
    /// The most particles a file may ask for: the pool for all of them is made at once.
    static constexpr int kMaxParticles = 10000;
    /// The largest particle size (and size variance) a file may give, in design units.
    static constexpr float kMaxParticleSize = 4096;
    /// The largest magnitude of any other number of a file (speeds, positions, rates, times).
    static constexpr double kMaxMagnitude = 1e6;

    /// What a particle dictionary describes, read and checked before anything is made.
    struct Description {
        int maxParticles = 0;
        float duration = kDurationInfinity;
        float emissionRate = 0;
        EmitterMode mode = EmitterMode::Gravity;
        bool additive = false;
        std::string textureName;
        Config config;
    };
    /// Reads a particle dictionary. False, with the reason in `why`, when maxParticles is not from 1 to
    /// kMaxParticles or a number is not finite or beyond its bound.
    static bool readDescription(const ValueMap& dict, Description& out, std::string& why);

    Config& config() { return config_; }
    void setEmitterMode(EmitterMode mode) { mode_ = mode; }

    void update(float dt) override;
    void draw(Renderer& renderer, const DrawState& state) override;
    void onEnter() override;

private:
    struct Particle {
        Vec2 pos, startPos;
        float color[4], deltaColor[4];
        float size, deltaSize;
        float rotation, deltaRotation;
        float timeToLive;
        // Gravity mode.
        Vec2 dir;
        float radialAccel, tangentialAccel;
        // Radius mode.
        float angle, degreesPerSecond, radius, deltaRadius;
    };

    void addParticle();
    void initParticle(Particle& p);
    void moveParticle(Particle& p, float dt);
    /// Where new particles are born, in the space their positions are kept in.
    Vec2 emitterOrigin() const;
    /// Maps a kept particle position into this node's space.
    AffineTransform particleToNode() const;

    Config config_;
    EmitterMode mode_ = EmitterMode::Gravity;
    PositionType positionType_ = PositionType::Free;
    std::vector<Particle> particles_;
    int count_ = 0;
    float emissionRate_ = 0;
    float emitCounter_ = 0;
    float elapsed_ = 0;
    float duration_ = kDurationInfinity;
    bool active_ = true;
    bool autoRemove_ = false;
    bool additive_ = false;
    RefPtr<Texture> texture_;
    std::vector<RenderVertex> vertices_;
    std::vector<int> indices_;
};

} // namespace eng
