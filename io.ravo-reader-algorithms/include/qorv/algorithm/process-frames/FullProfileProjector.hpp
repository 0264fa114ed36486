#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "qorv/algorithm/datastructures/dataframe/DataFrame.hpp"
#include "qorv/algorithm/process-frames/SaturatingSum.hpp"
#include "qorv/diag/Raise.hpp"

namespace qorv::algorithm {

// A dense intensity array over the window [offset, offset + size) of time-of-flight indices
// into which data frames are added. Sums saturate at the limits of Value (saturatingAdd).
template <class Value>
class FullProfileProjector {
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
                }
            }
        }
    }

    std::uint64_t offset() const { return offset_; }
    std::uint64_t size() const { return size_; }
    const std::vector<Value>& profile() const { return profile_; }
    // Takes `storage` as the profile's memory (its contents are dropped), so that a profile of an
    // earlier spectrum can be reused without a new allocation; the projector is left empty.
    void adoptStorage(std::vector<Value>&& storage) {
        profile_ = std::move(storage);
        profile_.clear();
        size_ = 0;
    }
    // Hands the profile over and leaves the projector empty at the same offset.
    std::vector<Value> releaseProfile() {
        size_ = 0;
        return std::exchange(profile_, {});
    }

  private:
    std::uint64_t offset_ = 0;
    std::uint64_t size_ = 0;
    std::vector<Value> profile_;
    std::optional<std::uint64_t> fixedCapacity_;
};

}  // namespace qorv::algorithm
