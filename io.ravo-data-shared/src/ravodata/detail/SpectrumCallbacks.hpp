#pragma once

// The host's spectrum callbacks behind the spectrum readers' callables, and the checks of their
// arguments. The pointers handed to the host are valid only during its callback; counts are the
// vectors' sizes cut to 32 bits. Peak heights are not passed on: the host gets the peak sums.

#include <cstdint>
#include <stdexcept>
#include <utility>
#include <vector>

#include "qorv/diag/Raise.hpp"
#include "ravodata/ravodata.h"

namespace qorv::ravodata::detail {

struct CentroidCallbackAdapter {
    ravo_centroided_spectrum_callback callback;
    void operator()(std::int64_t id, std::vector<double>&& mz, std::vector<float>&& /*heights*/,
                    std::vector<float>&& sums) const {
        callback(id, static_cast<std::uint32_t>(mz.size()), mz.data(), sums.data());
    }
};

struct CentroidCallbackAdapterV2 {
    ravo_centroided_spectrum_callback_v2 callback;
    void* userData;
    void operator()(std::int64_t id, std::vector<double>&& mz, std::vector<float>&& /*heights*/,
                    std::vector<float>&& sums) const {
        callback(id, static_cast<std::uint32_t>(mz.size()), mz.data(), sums.data(), userData);
    }
};

struct ProfileCallbackAdapter {
    ravo_profile_spectrum_callback callback;
    void operator()(std::int64_t id, std::vector<std::int32_t>&& profile) const {
        callback(id, static_cast<std::uint32_t>(profile.size()), profile.data());
    }
};

struct ProfileCallbackAdapterV2 {
    ravo_profile_spectrum_callback_v2 callback;
    void* userData;
    void operator()(std::int64_t id, std::vector<std::int32_t>&& profile) const {
        callback(id, static_cast<std::uint32_t>(profile.size()), profile.data(), userData);
    }
};

// std::invalid_argument "expected non-null callback".
template <class Callback>
void checkCallback(Callback callback) {
    if (callback == nullptr) {
        QORV_RAISE_LOCATED(std::invalid_argument("expected non-null callback"));
    }
}

// The listed precursor ids; with a non-zero count the list and the callback must be given
// (std::invalid_argument "expected non-null 'precursors' pointer", then the callback's error).
template <class Callback>
std::vector<std::int64_t> checkedPrecursorIds(const std::int64_t* precursors, std::uint32_t count,
                                              Callback callback) {
    if (count == 0) {
        return {};
    }
    if (precursors == nullptr) {
        QORV_RAISE_LOCATED(std::invalid_argument("expected non-null 'precursors' pointer"));
    }
    checkCallback(callback);
    return std::vector<std::int64_t>(precursors, precursors + count);
}

}  // namespace qorv::ravodata::detail
