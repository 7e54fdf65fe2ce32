// Particle systems loaded from plists.
#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <fstream>

#include "DrawablesHelpers.h"
#include "base/Log.h"
#include "math/Random.h"
#include "particles/ParticleSystem.h"
#include "scene/Scene.h"

using namespace eng;

namespace {

// The stream is a temporary, closed at the end of its statement, so the file is complete on disk
// before the path is returned. Writing the same name again replaces the earlier file.
std::string writePlist(const std::string& name, const std::string& body) {
    const std::string path = ::testing::TempDir() + name;
    std::ofstream(path) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" << body
                        << "</dict></plist>\n";
    return path;
}

// Writes every number as a real, whole ones too: 12 becomes 12.000000.
std::string entry(const char* key, double value) {
    return std::string("<key>") + key + "</key><real>" + std::to_string(value) + "</real>";
}

// A full effect whose particles live 0.5 s, give or take 0.1. A duration of -1 makes it endless.
// The blend pair 770 and 1 is what isBlendAdditive() is expected to recognise, and the texture
// name points at no file, so loading has to manage without the picture and log it.
std::string burst(double duration, int maxParticles, int emitterType) {
    return entry("maxParticles", maxParticles) + entry("duration", duration) + entry("particleLifespan", 0.5) +
           entry("particleLifespanVariance", 0.1) + entry("angle", 90) + entry("angleVariance", 30) +
           entry("speed", 100) + entry("gravityy", -50) + entry("startParticleSize", 8) +
           entry("finishParticleSize", 2) + entry("startColorRed", 1) + entry("startColorAlpha", 1) +
           entry("finishColorAlpha", 0) + entry("emitterType", emitterType) + entry("maxRadius", 30) +
           entry("rotatePerSecond", 180) + entry("blendFuncSource", 770) + entry("blendFuncDestination", 1) +
           "<key>textureFileName</key><string>missing.png</string>";
}

} // namespace

class Particles : public test::HeadlessFixture {};

TEST_F(Particles, CountStaysWithinMaxParticlesAndTheSystemRemovesItselfWhenDone) {
    for (int emitterType : {0, 1}) {
        SCOPED_TRACE(emitterType);
        LogCapture capture; // the missing texture is logged
        Scene* scene = Scene::create();
        Director::instance().runWithScene(scene);
        // The RefPtr keeps the system alive after the scene lets go of it, so it can still be
        // asked about its state below.
        RefPtr<ParticleSystem> system = ParticleSystem::create(writePlist("burst.plist", burst(0.5, 12, emitterType)));
        ASSERT_TRUE(system);
        EXPECT_TRUE(capture.contains("missing.png"));
        EXPECT_EQ(system->getTotalParticles(), 12);
        EXPECT_TRUE(system->isBlendAdditive());
        system->setAutoRemoveOnFinish(true);
        system->setPosition(100, 50);
        scene->addChild(system);
        int most = 0;
        // 120 frames are two seconds, ample for 0.5 s of emission plus at most 0.6 s of remaining
        // life. The loop ends early once the system has removed itself, which shows as a null
        // parent.
        for (int frame = 0; frame < 120 && system->getParent(); ++frame) {
            runFrames(1);
            most = std::max(most, system->getParticleCount());
            EXPECT_LE(system->getParticleCount(), 12);
        }
        EXPECT_GE(most, 10); // it did fill up
        EXPECT_FALSE(system->isActive());
        EXPECT_EQ(system->getParent(), nullptr);
        EXPECT_EQ(system->getParticleCount(), 0);
    }
}

TEST_F(Particles, EndlessSystemsKeepEmittingUntilStoppedAndCanBeReset) {
    Scene* scene = Scene::create();
    Director::instance().runWithScene(scene);
    ParticleSystem* system = ParticleSystem::create(writePlist("endless.plist", burst(-1, 20, 0)));
    ASSERT_NE(system, nullptr);
    scene->addChild(system);
    // Two seconds is far beyond the longest life of 0.6 s, so particles seen now must have been
    // emitted well after the start.
    runFrames(120);
    EXPECT_TRUE(system->isActive());
    EXPECT_GT(system->getParticleCount(), 0);
    // Stopping ends emission only; the particles already out live on, and the 60 frames give the
    // last of them time to die.
    system->stopSystem();
    runFrames(60);
    EXPECT_EQ(system->getParticleCount(), 0);
    EXPECT_NE(system->getParent(), nullptr); // no auto-remove asked for
    system->resetSystem();
    runFrames(10);
    EXPECT_GT(system->getParticleCount(), 0);
}

TEST_F(Particles, DrawsParticlesWhereTheEmitterIs) {
    Scene* scene = Scene::create();
    Director::instance().runWithScene(scene);
    ParticleSystem* system = ParticleSystem::createWithTotalParticles(50);
    ASSERT_NE(system, nullptr);
    // A life of 10 s means that no particle dies during the five frames drawn here.
    system->config().life = 10;
    system->config().startSize = 6;
    system->config().startColor[0] = 1;
    system->config().endColor[0] = 1;
    system->config().endColor[3] = 1;
    system->setPosition(150, 30);
    scene->addChild(system);
    runFrames(5);
    // The emitter stands at x 150, so full red is expected there and none 100 units to its left.
    EXPECT_EQ(pixel(150, 99 - 30).r, 255);
    EXPECT_EQ(pixel(50, 99 - 30).r, 0);
}

TEST_F(Particles, UnreadableFilesGiveNullAndALogLine) {
    LogCapture capture;
    EXPECT_EQ(ParticleSystem::create("no-such-effect.plist"), nullptr);
    EXPECT_TRUE(capture.contains("no-such-effect.plist"));
    EXPECT_EQ(ParticleSystem::create(writePlist("empty.plist", "")), nullptr); // no maxParticles
}

TEST_F(Particles, CountsAndSizesOutOfBoundsRefuseTheFileWithTheirName) {
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    // The rows sit on both sides of each limit: 10000 particles pass and 10001 don't, a size of
    // 4096 passes and a variance of 4097 doesn't. NaN has its own rows because it fails every
    // ordered comparison, so a test for "too small or too large" alone would let it through. A
    // number given as the string "12" is accepted.
    const struct {
        const char* key;
        Value value;
        const char* why; ///< empty: the file is good
    } cases[] = {
        {"maxParticles", Value(3e9), "maxParticles not from 1 to 10000"}, // past int: refused, not cast
        {"maxParticles", Value(1e30), "maxParticles not from 1 to 10000"},
        {"maxParticles", Value(nan), "maxParticles not from 1 to 10000"},
        {"maxParticles", Value(0), "maxParticles not from 1 to 10000"},
        {"maxParticles", Value(-5), "maxParticles not from 1 to 10000"},
        {"maxParticles", Value(10001), "maxParticles not from 1 to 10000"},
        {"maxParticles", Value(10000), ""},
        {"maxParticles", Value("12"), ""},
        {"startParticleSize", Value(1e30), "startParticleSize out of bounds"},
        {"startParticleSizeVariance", Value(4097), "startParticleSizeVariance out of bounds"},
        {"finishParticleSize", Value(-inf), "finishParticleSize out of bounds"},
        {"startParticleSize", Value(4096), ""},
        {"speed", Value(nan), "speed out of bounds"},
        {"gravityy", Value(1e300), "gravityy out of bounds"},
        {"emissionRate", Value(inf), "emissionRate out of bounds"},
        {"particleLifespan", Value(-1e7), "particleLifespan out of bounds"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.value.asString());
        // Starts from a description that is good by itself and then overrides or adds one key, so
        // a refusal can only come from that key.
        ValueMap dict{{"maxParticles", Value(40)}, {"startParticleSize", Value(22)}, {"speed", Value(320)}};
        dict[c.key] = c.value;
        ParticleSystem::Description description;
        std::string why;
        // An empty why in the row means success is expected, and the reader must then leave its
        // own why empty as well.
        EXPECT_EQ(ParticleSystem::readDescription(dict, description, why), *c.why == '\0');
        EXPECT_EQ(why, c.why);
        LogCapture capture;
        // The same dictionary goes through the instance too, which must agree with the static
        // reader and log the reason. The object comes from new, so release() gives back its one
        // reference.
        auto* system = new ParticleSystem();
        EXPECT_EQ(system->initWithDictionary(dict, ""), *c.why == '\0');
        if (*c.why) {
            EXPECT_TRUE(capture.contains(std::string("ParticleSystem::initWithDictionary() - ") + c.why));
        }
        system->release();
    }
}

// Takes the first number after seed 7, reseeds with 7, runs an effect and draws again. Had the
// effect used the shared generator, the draw would give a later number of the sequence.
TEST(ParticleRandom, EffectsDoNotDisturbTheGamesRandomSequence) {
    eng::Random::shared().reseed(7);
    const uint32_t first = eng::Random::shared().next();
    eng::Random::shared().reseed(7);
    ParticleSystem::seedRandom(1);
    auto* system = new ParticleSystem();
    ASSERT_TRUE(system->initWithTotalParticles(30));
    // Gives the emitted particles a random angle, so that random numbers are really needed.
    system->config().angleVar = 180;
    system->update(0.5f);
    // Without emitted particles the comparison below would prove nothing.
    EXPECT_GT(system->getParticleCount(), 0);
    EXPECT_EQ(eng::Random::shared().next(), first);
    system->release();
}
