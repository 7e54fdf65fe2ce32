#pragma once
// One shuffle for every mode that deals colours or columns: drawn from the shared random source so
// that a seeded run replays exactly.
#include <array>
#include <numeric>
#include <utility>

#include "math/Random.h"

/// 0 .. N-1 in a random order (each position p from 1 up swaps with a draw from 0 .. p of `source`).
template <std::size_t N>
std::array<int, N> shuffledIndices(eng::Random& source = eng::Random::shared()) {
    std::array<int, N> values;
    std::iota(values.begin(), values.end(), 0);
    for (std::size_t p = 1; p < N; ++p) std::swap(values[p], values[source.below(p + 1)]);
    return values;
}
