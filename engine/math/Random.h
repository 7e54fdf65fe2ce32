#pragma once
// The program's random source: a PCG32 generator (64-bit state, 32-bit output from its high bits) with
// unbiased bounded draws. One shared instance feeds everything that must replay from a seed.
#include <cstdint>

namespace eng {

class Random {
public:
    /// The seed of a run that is never seeded: an unseeded run still replays exactly.
    static constexpr uint64_t kDefaultSeed = 0;

    explicit Random(uint64_t seed = kDefaultSeed) { reseed(seed); }

    /// The shared source of the whole program (seeded by the platform at start-up, by tests at will).
    static Random& shared();

    /// Starts the sequence of `seed` again; every 64-bit seed gives its own sequence.
    void reseed(uint64_t seed);
    /// 32 uniform bits.
    uint32_t next();
    /// A uniform whole number in [0, bound), with no bias at any bound; 0 when `bound` is 0.
    uint32_t below(uint32_t bound);
    /// A uniform number in [0, 1) with 24 bits of precision.
    float unit();

private:
    uint64_t state_ = 0;
};

} // namespace eng
