#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "qorv/algorithm/datastructures/dataframe/DataFrame.hpp"
#include "qorv/algorithm/process-frames/TouchedBlocks.hpp"
#include "qorv/diag/Raise.hpp"

namespace qorv::algorithm {

// A profile's memory passed from one spectrum to the next: every value zero, no block marked.
template <class Value>
struct ClearedProfile {
    std::vector<Value> values;
    TouchedBlocks touched;
};

// A dense intensity array over the window [offset, offset + size) of time-of-flight indices
// into which data frames are added. Sums saturate at the limits of Value: summed MS/MS
// intensities of many frames pass 2^31 in real data, and a wrapped sum would turn a large peak
// negative.
template <class Value>
class FullProfileProjector {
    static_assert(sizeof(Value) < sizeof(long long), "sums are formed in a wider type");

  public:
    FullProfileProjector() = default;
    explicit FullProfileProjector(std::uint64_t fixedCapacity) : fixedCapacity_(fixedCapacity) {}

    // Moves the window; sums already there stay, new elements are 0. A size above the fixed
    // capacity: std::invalid_argument "Fixed capacity (<n>) exceeded." and nothing changes.
    void setParameters(std::uint64_t offset, std::uint64_t size) {
        if (fixedCapacity_ && size > *fixedCapacity_) {
            QORV_RAISE_TRACED(std::invalid_argument(
                "Fixed capacity (" + std::to_string(*fixedCapacity_) + ") exceeded."));
        }
        profile_.resize(size);
        touched_.resize(size);
        offset_ = offset;
        size_ = size;
    }

    // Adds every entry of every written scan; entries outside the window are ignored.
    template <class Index, class Intensity>
    void project(const DataFrame<Index, Intensity>& frame) {
        for (std::uint64_t scan = 0; scan < frame.numScans(); ++scan) {
            const std::uint64_t count = frame.scanSize(scan);
            const Index* indices = frame.scanIndices(scan);
            const Intensity* intensities = frame.scanIntensities(scan);
            for (std::uint64_t e = 0; e < count; ++e) {
                // An index below the offset wraps to a huge position and is ignored with those
                // beyond the window.
                const std::uint64_t j =
                    static_cast<std::uint64_t>(static_cast<std::int64_t>(indices[e])) - offset_;
                if (j < size_) {
                    profile_[j] = saturatingAdd(profile_[j], intensities[e]);
                    touched_.mark(j);
                }
            }
        }
    }

    std::uint64_t offset() const { return offset_; }
    std::uint64_t size() const { return size_; }
    const std::vector<Value>& profile() const { return profile_; }
    // The blocks of the profile that projections have reached; all others are zero.
    const TouchedBlocks& touchedBlocks() const { return touched_; }
    // Takes `storage` as the profile's memory (its contents are dropped), so that a profile of an
    // earlier spectrum can be reused without a new allocation; the projector is left empty.
    void adoptStorage(std::vector<Value>&& storage) {
        profile_ = std::move(storage);
        profile_.clear();
        touched_.unmarkAll();
        size_ = 0;
    }
    // Takes a cleared profile as the profile's memory without clearing it again; the projector
    // is left empty.
    void adoptStorage(ClearedProfile<Value>&& storage) {
        profile_ = std::move(storage.values);
        touched_ = std::move(storage.touched);
        size_ = 0;
    }
    // Hands the profile over and leaves the projector empty at the same offset.
    std::vector<Value> releaseProfile() {
        size_ = 0;
        touched_.unmarkAll();
        return std::exchange(profile_, {});
    }
    // Zeroes what projections have reached and hands the memory over for a later spectrum,
    // leaving the projector empty at the same offset.
    ClearedProfile<Value> releaseCleared() {
        touched_.zeroMarked(profile_);
        size_ = 0;
        return {std::exchange(profile_, {}), std::exchange(touched_, {})};
    }

  private:
    template <class Intensity>
    static Value saturatingAdd(Value sum, Intensity value) {
        const auto wide = static_cast<long long>(sum) + static_cast<long long>(value);
        constexpr auto lowest = static_cast<long long>(std::numeric_limits<Value>::lowest());
        constexpr auto highest = static_cast<long long>(std::numeric_limits<Value>::max());
        return static_cast<Value>(wide < lowest ? lowest : (wide > highest ? highest : wide));
    }

    std::uint64_t offset_ = 0;
    std::uint64_t size_ = 0;
    std::vector<Value> profile_;
    TouchedBlocks touched_;
    std::optional<std::uint64_t> fixedCapacity_;
};

}  // namespace qorv::algorithm
