#pragma once

// What the benchmarks share to compare code with its reference from interleaved passes.

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <vector>

namespace bench {

// Seconds one call of `call` takes.
template <class Call>
double secondsOf(const Call& call) {
    const auto start = std::chrono::steady_clock::now();
    call();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The median of the figures (the upper one of an even count); 0 for none.
inline double median(std::vector<double> values) {
    if (values.empty()) {
        return 0.0;
    }
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

}  // namespace bench
