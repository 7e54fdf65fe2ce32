#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "math/Random.h"

using namespace eng;

namespace {
std::vector<uint32_t> firstDraws(uint64_t seed, int count) {
    Random random(seed);
    std::vector<uint32_t> draws;
    for (int i = 0; i < count; ++i) draws.push_back(random.next());
    return draws;
}
} // namespace

TEST(Random, MatchesTheGeneratorsPublishedSequence) {
    // The generator's reference output for seed 42 on its default stream.
    const std::vector<uint32_t> expected = {0xa15c02b7, 0x7b47f409, 0xba1d3330, 0x83d2f293, 0xbfa4784b, 0xcbed606e};
    EXPECT_EQ(firstDraws(42, 6), expected);
}

TEST(Random, ASeedStartsItsOwnSequenceAgain) {
    Random random(5);
    random.next();
    random.reseed(7);
    EXPECT_EQ(firstDraws(7, 8), (std::vector<uint32_t>{random.next(), random.next(), random.next(), random.next(),
                                                        random.next(), random.next(), random.next(), random.next()}));
    // Seeds that agree in their low bits, or differ only above 32 bits, still deal differently.
    EXPECT_NE(firstDraws(3, 8), firstDraws(123, 8));
    EXPECT_NE(firstDraws(1, 8), firstDraws(1 + (1ULL << 32), 8));
}

TEST(Random, BoundedDrawsStayInRange) {
    const uint32_t bounds[] = {1, 2, 3, 7, 26, 1000, 3u << 30, UINT32_MAX};
    Random random(9);
    for (uint32_t bound : bounds) {
        SCOPED_TRACE(bound);
        uint32_t highest = 0;
        for (int i = 0; i < 5000; ++i) {
            const uint32_t v = random.below(bound);
            ASSERT_LT(v, bound);
            highest = std::max(highest, v);
        }
        EXPECT_GE(highest, bound - 1 - bound / 16) << "the top of the range comes up";
    }
    EXPECT_EQ(random.below(0), 0u);
}

TEST(Random, BoundedDrawsHaveNoBiasAtANonPowerOfTwoBound) {
    // At 3 x 2^30 a draw reduced modulo the bound would land below 2^30 half the time, and a scaled draw
    // without the redraw would make every third value twice as likely; an unbiased one does neither.
    constexpr uint32_t kBound = 3u << 30;
    constexpr int kDraws = 30000;
    Random random(11);
    int low = 0, multiplesOfThree = 0;
    for (int i = 0; i < kDraws; ++i) {
        const uint32_t v = random.below(kBound);
        low += v < (1u << 30);
        multiplesOfThree += v % 3 == 0;
    }
    EXPECT_NEAR(low / double(kDraws), 1.0 / 3, 0.02);
    EXPECT_NEAR(multiplesOfThree / double(kDraws), 1.0 / 3, 0.02);
}

TEST(Random, SmallBoundsAndUnitDrawsAreUniform) {
    constexpr int kDraws = 60000;
    Random random(13);
    std::array<int, 6> counts{};
    for (int i = 0; i < kDraws; ++i) ++counts[random.below(6)];
    for (int count : counts) EXPECT_NEAR(count / double(kDraws), 1.0 / 6, 0.01);

    std::array<int, 4> quarters{};
    for (int i = 0; i < kDraws; ++i) {
        const float u = random.unit();
        ASSERT_GE(u, 0.0f);
        ASSERT_LT(u, 1.0f);
        ++quarters[static_cast<size_t>(u * 4)];
    }
    for (int count : quarters) EXPECT_NEAR(count / double(kDraws), 0.25, 0.01);
}
