#pragma once
// The nearest-rank percentile of measured costs, for the benchmarks' per-frame figures.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace bench {

/// The value at rank ceil(p * n) of `values` sorted ascending (0 < p <= 1; 1 gives the largest), or 0 when
/// there are none. Sorts `values` in place, so it allocates nothing.
template <class T>
T nearestRankPercentile(std::vector<T>& values, double p) {
    if (values.empty()) return T{};
    std::sort(values.begin(), values.end());
    const auto rank = static_cast<std::size_t>(std::ceil(p * static_cast<double>(values.size())));
    return values[std::clamp<std::size_t>(rank, 1, values.size()) - 1];
}

} // namespace bench
