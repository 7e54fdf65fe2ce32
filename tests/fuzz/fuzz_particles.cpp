// Particle plists ship with the content and may be replaced by a download. Any dictionary is refused or
// gives an emitter within its bounds, which then runs a few frames without a fault and within its pool.
#include <cmath>
#include <cstdlib>

#include "FuzzSupport.h"
#include "files/Plist.h"
#include "particles/ParticleSystem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    const eng::Value value = eng::plistFromString(fuzz::text(data, size));
    if (value.type() != eng::Value::Type::Map) return 0;
    eng::ValueMap dict = value.asValueMap();
    eng::ParticleSystem::Description description;
    std::string why;
    if (!eng::ParticleSystem::readDescription(dict, description, why)) {
        if (why.empty()) std::abort(); // a refusal names its reason
        return 0;
    }
    using PS = eng::ParticleSystem;
    const PS::Config& c = description.config;
    if (description.maxParticles < 1 || description.maxParticles > PS::kMaxParticles) std::abort();
    for (float size : {c.startSize, c.startSizeVar, c.endSize, c.endSizeVar}) {
        if (!std::isfinite(size) || std::fabs(size) > PS::kMaxParticleSize) std::abort();
    }
    // A texture would be read from wherever the file names: these runs draw plain quads.
    dict.erase("textureFileName");
    if (description.maxParticles > 1000) return 0; // the pool's size is checked above; keep runs quick
    auto* system = new PS();
    if (!system->initWithDictionary(dict, "")) std::abort();
    for (int frame = 0; frame < 10; ++frame) {
        system->update(1.0f / 60);
        if (system->getParticleCount() > system->getTotalParticles()) std::abort();
    }
    system->release();
    return 0;
}
