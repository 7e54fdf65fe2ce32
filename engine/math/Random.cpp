#include "math/Random.h"

namespace eng {
namespace {
constexpr uint64_t kMultiplier = 6364136223846793005ULL;
// The stream: any odd increment works; this is the generator's published default stream.
constexpr uint64_t kIncrement = (54ULL << 1) | 1;
} // namespace

Random& Random::shared() {
    static Random source;
    return source;
}

void Random::reseed(uint64_t seed) {
    // The published seeding: one step from zero, add the seed, one more step, so that small seeds differ at
    // once in every output bit.
    state_ = 0;
    next();
    state_ += seed;
    next();
}

uint32_t Random::next() {
    const uint64_t old = state_;
    state_ = old * kMultiplier + kIncrement;
    // The low bits of a power-of-two congruential state have short periods: the output is made from the top.
    const auto shifted = static_cast<uint32_t>(((old >> 18) ^ old) >> 27);
    const auto rotation = static_cast<uint32_t>(old >> 59);
    return (shifted >> rotation) | (shifted << ((32 - rotation) & 31));
}

uint32_t Random::below(uint32_t bound) {
    if (bound == 0) return 0;
    // The high word of draw x bound is the result; draws whose low word falls in the first 2^32 mod bound
    // values are redrawn, which leaves every result exactly as many draws (no modulo bias).
    uint64_t product = static_cast<uint64_t>(next()) * bound;
    auto low = static_cast<uint32_t>(product);
    if (low < bound) {
        const uint32_t threshold = (0u - bound) % bound;
        while (low < threshold) {
            product = static_cast<uint64_t>(next()) * bound;
            low = static_cast<uint32_t>(product);
        }
    }
    return static_cast<uint32_t>(product >> 32);
}

float Random::unit() { return static_cast<float>(next() >> 8) * (1.0f / 16777216.0f); }

} // namespace eng
