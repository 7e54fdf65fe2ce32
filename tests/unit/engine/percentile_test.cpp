// The benchmarks' nearest-rank percentile: an off-by-one rank shifts every p95 they report.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

#include "Percentile.h"

namespace {

std::vector<long long> oneTo(int n) {
    std::vector<long long> v(static_cast<size_t>(n));
    std::iota(v.begin(), v.end(), 1);
    std::reverse(v.begin(), v.end()); // measured order is not sorted
    return v;
}

TEST(NearestRankPercentile, PicksTheValueAtTheRankAboveTheFraction) {
    struct Case {
        int n;
        double p;
        long long expected;
    } const cases[] = {
        {1, 0.50, 1},   {1, 0.95, 1},   {1, 1.0, 1},      // one frame: every percentile is that frame
        {20, 0.50, 10}, {20, 0.95, 19}, {20, 0.99, 20},   // ceil(0.95 * 20) = 19, ceil(0.99 * 20) = 20
        {60, 0.95, 57}, {60, 0.99, 60}, {60, 1.0, 60},    // the bench's smoke run measures 60 frames
        {1200, 0.95, 1140}, {1200, 0.99, 1188}, {1200, 0.50, 600},
        {3, 0.001, 1},                                    // a tiny fraction still names the smallest
    };
    for (const Case& c : cases) {
        std::vector<long long> values = oneTo(c.n);
        EXPECT_EQ(bench::nearestRankPercentile(values, c.p), c.expected) << c.n << " values, p " << c.p;
    }
}

TEST(NearestRankPercentile, OneSlowFrameShowsInTheMaximumNotInTheMedian) {
    std::vector<long long> values(100, 1000);
    values[37] = 90000;
    EXPECT_EQ(bench::nearestRankPercentile(values, 0.50), 1000);
    EXPECT_EQ(bench::nearestRankPercentile(values, 0.99), 1000);
    EXPECT_EQ(bench::nearestRankPercentile(values, 1.0), 90000);
}

TEST(NearestRankPercentile, NoValuesGiveZero) {
    std::vector<long long> none;
    EXPECT_EQ(bench::nearestRankPercentile(none, 0.95), 0);
}

} // namespace
