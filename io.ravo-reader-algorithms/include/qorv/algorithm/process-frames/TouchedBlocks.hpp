#pragma once

#include <cstdint>
#include <vector>

namespace qorv::algorithm {

// Which blocks of kBlockSize consecutive profile values may hold a non-zero value: one bit per
// block. A summed MS/MS profile is mostly zeros, so clearing it for reuse and looking for its
// values cost only the marked blocks instead of the whole length.
class TouchedBlocks {
  public:
    static constexpr std::uint64_t kBlockSize = 16;  // one cache line of int32

    // Room for `size` values; marks of blocks that stay keep, new blocks are unmarked.
    void resize(std::uint64_t size) { words_.resize((size + kValuesPerWord - 1) / kValuesPerWord); }

    void mark(std::uint64_t index) {
        words_[index / kValuesPerWord] |= std::uint64_t{1} << ((index / kBlockSize) % kBitsPerWord);
    }

    // The first index from `index` on whose block is marked; a value at least `limit` when none
    // is below it.
    std::uint64_t nextMarked(std::uint64_t index, std::uint64_t limit) const {
        std::uint64_t word = index / kValuesPerWord;
        if (word >= words_.size()) {
            return limit;
        }
        std::uint64_t bits =
            words_[word] & (~std::uint64_t{0} << ((index / kBlockSize) % kBitsPerWord));
        while (bits == 0) {
            if (++word >= words_.size() || word * kValuesPerWord >= limit) {
                return limit;
            }
            bits = words_[word];
        }
        const std::uint64_t start =
            (word * kBitsPerWord + static_cast<std::uint64_t>(__builtin_ctzll(bits))) * kBlockSize;
        return start > index ? start : index;
    }

    // Sets every value of a marked block of `values` to zero and unmarks all blocks.
    template <class Value>
    void zeroMarked(std::vector<Value>& values) {
        const std::uint64_t n = values.size();
        for (std::uint64_t start = nextMarked(0, n); start < n;
             start = nextMarked(start - start % kBlockSize + kBlockSize, n)) {
            const std::uint64_t blockEnd = start - start % kBlockSize + kBlockSize;
            for (std::uint64_t j = start; j < blockEnd && j < n; ++j) {
                values[j] = Value{};
            }
        }
        unmarkAll();
    }

    void unmarkAll() {
        for (std::uint64_t& word : words_) {
            word = 0;
        }
    }

  private:
    static constexpr std::uint64_t kBitsPerWord = 64;
    static constexpr std::uint64_t kValuesPerWord = kBlockSize * kBitsPerWord;
    std::vector<std::uint64_t> words_;
};

}  // namespace qorv::algorithm
