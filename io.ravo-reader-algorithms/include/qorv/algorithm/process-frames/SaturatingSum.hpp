#pragma once

#include <limits>

namespace qorv::algorithm {

// sum + value clamped to the range of Value: summed MS/MS intensities of many frames pass 2^31
// in real data, and a wrapped sum would turn a large peak negative.
template <class Value, class Intensity>
Value saturatingAdd(Value sum, Intensity value) {
    static_assert(sizeof(Value) < sizeof(long long) && sizeof(Intensity) < sizeof(long long),
                  "sums are formed in a wider type");
    const auto wide = static_cast<long long>(sum) + static_cast<long long>(value);
    constexpr auto lowest = static_cast<long long>(std::numeric_limits<Value>::lowest());
    constexpr auto highest = static_cast<long long>(std::numeric_limits<Value>::max());
    return static_cast<Value>(wide < lowest ? lowest : (wide > highest ? highest : wide));
}

}  // namespace qorv::algorithm
