#include "DecodedScans.hpp"

#include <algorithm>
#include <cstring>

#include "qorv/io/ravo/detail/decompression/BlockLimits.hpp"

namespace qorv::io::ravo::detail {

namespace {
constexpr std::size_t kKeptValues = binary::kKeptWorkBufferBytes / 4;
}

std::uint64_t DecodedScans::bytes(std::uint32_t begin, std::uint32_t end) const {
    const std::size_t first = begin - begin_;
    const std::size_t last = end - begin_;
    return 4 * (std::uint64_t{end - begin} + (starts_[last] - starts_[first]));
}

void DecodedScans::copyTo(std::uint32_t begin, std::uint32_t end, std::uint8_t* out,
                          const IntensityScale& scale) const {
    const std::size_t first = begin - begin_;
    const std::size_t last = end - begin_;
    std::memcpy(out, counts_.data() + first, 4 * (last - first));
    std::uint8_t* body = out + 4 * (last - first);
    const std::size_t values = starts_[last] - starts_[first];
    if (values != 0) {
        std::memcpy(body, values_.get() + starts_[first], 4 * values);
    }
    if (scale.isIdentity()) {
        return;
    }
    for (std::size_t scan = first; scan < last; ++scan) {
        const std::size_t peaks = counts_[scan];
        scaleIntensities(body + 4 * (starts_[scan] - starts_[first] + peaks), peaks, scale);
    }
}

void DecodedScans::start(std::int64_t blockOffset, std::uint32_t begin) {
    complete_ = false;
    blockOffset_ = blockOffset;
    begin_ = begin;
    end_ = begin;
    counts_.clear();
    starts_.assign(1, 0);
    used_ = 0;
}

void DecodedScans::reserve(std::size_t values) {
    if (values <= capacity_) {
        return;
    }
    const std::size_t capacity = std::max(values, 2 * capacity_);
    std::unique_ptr<std::uint32_t[]> grown(new std::uint32_t[capacity]);
    if (used_ != 0) {
        std::memcpy(grown.get(), values_.get(), 4 * used_);
    }
    values_ = std::move(grown);
    capacity_ = capacity;
}

std::uint32_t* DecodedScans::prepareScan(std::size_t maxPeaks) {
    reserve(used_ + 2 * maxPeaks);
    preparedPeaks_ = maxPeaks;
    return values_.get() + used_;
}

void DecodedScans::finishScan(std::size_t peaks) {
    // The intensities were written after room for every possible index; in the layout they
    // follow the indices directly.
    std::uint32_t* indices = values_.get() + used_;
    if (peaks != 0 && peaks != preparedPeaks_) {
        std::memmove(indices + peaks, indices + preparedPeaks_, 4 * peaks);
    }
    counts_.push_back(static_cast<std::uint32_t>(peaks));
    used_ += 2 * peaks;
    starts_.push_back(used_);
}

void DecodedScans::complete(std::uint32_t end) {
    end_ = end;
    complete_ = true;
    // Once a far larger range was held, its memory goes back.
    if (capacity_ > kKeptValues && used_ < capacity_ / binary::kShrinkFactor) {
        std::unique_ptr<std::uint32_t[]> shrunk(new std::uint32_t[std::max<std::size_t>(used_, 1)]);
        if (used_ != 0) {
            std::memcpy(shrunk.get(), values_.get(), 4 * used_);
        }
        values_ = std::move(shrunk);
        capacity_ = std::max<std::size_t>(used_, 1);
    }
}

void DecodedScans::drop() {
    complete_ = false;
    blockOffset_ = -1;
    counts_.clear();
    starts_.assign(1, 0);
    used_ = 0;
    if (capacity_ > kKeptValues) {
        values_.reset();
        capacity_ = 0;
    }
}

}  // namespace qorv::io::ravo::detail
