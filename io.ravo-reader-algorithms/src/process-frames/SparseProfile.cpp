#include "qorv/algorithm/process-frames/SparseProfile.hpp"

#include <algorithm>
#include <array>
#include <iterator>
#include <limits>

namespace qorv::algorithm {

namespace {

// Below this many entries an insertion sort beats the counting passes.
constexpr std::size_t kInsertionSortLimit = 48;
// Digits of at most 11 bits: the counts of one pass stay in the first-level cache.
constexpr unsigned kMaxDigitBits = 11;
constexpr unsigned kMaxPasses = 3;  // 32-bit positions
// Buckets of the leading bits: about two per entry (fewer entries share one, and each of those
// costs a mispredicted branch in the insertion sort), at most this many bits of them.
constexpr unsigned kMaxBucketBits = 12;
// The insertion sort within buckets is taken while the squared bucket sizes stay below this
// many per entry.
constexpr std::uint64_t kMovesPerEntry = 8;

bool byPosition(const SparseEntry& a, const SparseEntry& b) {
    return a.position < b.position;
}

// Nearly sorted input is the common case: the largest entry so far is kept in a register, so an
// entry already in place costs one comparison and no store.
void insertionSort(SparseEntry* first, SparseEntry* last) {
    if (last - first < 2) {
        return;
    }
    std::uint32_t largest = first->position;
    for (SparseEntry* i = first + 1; i < last; ++i) {
        const SparseEntry moving = *i;
        if (moving.position >= largest) {
            largest = moving.position;
            continue;
        }
        SparseEntry* j = i;
        for (; j > first && moving.position < (j - 1)->position; --j) {
            *j = *(j - 1);
        }
        *j = moving;
    }
}

unsigned bitWidth(std::uint64_t value) {
    return value == 0 ? 0U : static_cast<unsigned>(64 - __builtin_clzll(value));
}

// Least significant digit first, every pass stable; the result ends in `entries`.
void radixSort(std::vector<SparseEntry>& entries, std::vector<SparseEntry>& spare, unsigned bits) {
    const std::size_t n = entries.size();
    const unsigned passes = (bits + kMaxDigitBits - 1) / kMaxDigitBits;
    const unsigned digitBits = (bits + passes - 1) / passes;
    const std::size_t buckets = std::size_t{1} << digitBits;
    const auto mask = static_cast<std::uint32_t>(buckets - 1);

    std::array<std::array<std::uint32_t, std::size_t{1} << kMaxDigitBits>, kMaxPasses> counts;
    for (unsigned p = 0; p < passes; ++p) {
        std::fill(counts[p].begin(), counts[p].begin() + static_cast<std::ptrdiff_t>(buckets), 0U);
    }
    for (const SparseEntry& e : entries) {
        for (unsigned p = 0; p < passes; ++p) {
            ++counts[p][(e.position >> (p * digitBits)) & mask];
        }
    }
    spare.resize(n);
    SparseEntry* from = entries.data();
    SparseEntry* to = spare.data();
    for (unsigned p = 0; p < passes; ++p) {
        std::uint32_t start = 0;
        for (std::size_t b = 0; b < buckets; ++b) {
            start += std::exchange(counts[p][b], start);
        }
        const unsigned shift = p * digitBits;
        for (std::size_t k = 0; k < n; ++k) {
            to[counts[p][(from[k].position >> shift) & mask]++] = from[k];
        }
        std::swap(from, to);
    }
    if (from != entries.data()) {
        entries.swap(spare);
    }
}

// Sorts by position, keeping entries of equal position in their order. Entries spread over the
// positions go to buckets of their leading bits in one stable pass and are then put in order
// within each bucket; when the buckets are too full for that, a radix sort of every bit does it.
void stableSortByPosition(std::vector<SparseEntry>& entries, std::vector<SparseEntry>& spare,
                          std::uint32_t largest) {
    const std::size_t n = entries.size();
    if (std::is_sorted(entries.begin(), entries.end(), byPosition)) {
        return;
    }
    if (n < kInsertionSortLimit) {
        insertionSort(entries.data(), entries.data() + n);
        return;
    }
    if (n > std::numeric_limits<std::uint32_t>::max()) {
        // Beyond what the 32-bit bucket counts hold (no spectrum comes near).
        std::stable_sort(entries.begin(), entries.end(), byPosition);
        return;
    }
    const unsigned bits = bitWidth(largest);
    const unsigned bucketBits = std::min({bits, bitWidth(n) + 1, kMaxBucketBits});
    const unsigned shift = bits - bucketBits;
    std::array<std::uint32_t, std::size_t{1} << kMaxBucketBits> counts;
    const std::size_t buckets = std::size_t{1} << bucketBits;
    std::fill(counts.begin(), counts.begin() + static_cast<std::ptrdiff_t>(buckets), 0U);
    for (const SparseEntry& e : entries) {
        ++counts[e.position >> shift];
    }
    // The insertion sort moves an entry at most past the others of its bucket.
    std::uint64_t moves = 0;
    std::uint32_t start = 0;
    for (std::size_t b = 0; b < buckets; ++b) {
        moves += std::uint64_t{counts[b]} * counts[b];
        start += std::exchange(counts[b], start);
    }
    if (moves > kMovesPerEntry * n) {
        radixSort(entries, spare, bits);
        return;
    }
    spare.resize(n);
    for (const SparseEntry& e : entries) {
        spare[counts[e.position >> shift]++] = e;
    }
    insertionSort(spare.data(), spare.data() + n);
    entries.swap(spare);
}

}  // namespace

void SparseProfile::setParameters(std::uint64_t offset, std::uint64_t size) {
    if (size < size_) {
        const auto inside = [size](const SparseEntry& e) { return e.position < size; };
        const auto summedFirst = entries_.begin() + static_cast<std::ptrdiff_t>(mergedCount_);
        const auto keptSummed = std::count_if(entries_.begin(), summedFirst, inside);
        // remove_if keeps the order of what stays.
        entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                      [&inside](const SparseEntry& e) { return !inside(e); }),
                       entries_.end());
        mergedCount_ = static_cast<std::size_t>(keptSummed);
    }
    offset_ = offset;
    size_ = size;
}

const std::vector<SparseEntry>& SparseProfile::entries() {
    if (mergedCount_ == entries_.size()) {
        return entries_;
    }
    stableSortByPosition(entries_, spare_, largest_);
    // Equal positions are summed in projection order, as the dense projector adds them. The sum
    // being formed stays in registers: reading it back from the last store would chain every
    // step to the one before.
    SparseEntry* const e = entries_.data();
    std::size_t kept = 0;
    std::uint32_t position = e[0].position;
    std::int32_t sum = e[0].value;
    for (std::size_t k = 1; k < entries_.size(); ++k) {
        if (e[k].position == position) {
            sum = saturatingAdd(sum, e[k].value);
        } else {
            e[kept++] = {position, sum};
            position = e[k].position;
            sum = e[k].value;
        }
    }
    e[kept++] = {position, sum};
    entries_.resize(kept);
    mergedCount_ = kept;
    return entries_;
}

void SparseProfile::clear() {
    entries_.clear();
    mergedCount_ = 0;
    largest_ = 0;
    offset_ = 0;
    size_ = 0;
}

}  // namespace qorv::algorithm
