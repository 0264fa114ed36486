#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qorv::io::ravo::binary {

// Decompressed frames and profiles hold N 32-bit values as four byte planes: bytes [0, N) are
// bits 0-7 of every value, [N, 2N) bits 8-15, and so on.
class BytePlanes {
  public:
    BytePlanes(const std::uint8_t* data, std::size_t byteCount)
        : data_(data), count_(byteCount / 4) {}
    explicit BytePlanes(const std::vector<std::uint8_t>& bytes)
        : BytePlanes(bytes.data(), bytes.size()) {}

    std::size_t size() const { return count_; }
    // The bytes of bits 8 * b to 8 * b + 7 of every value (b from 0 to 3).
    const std::uint8_t* plane(int b) const { return data_ + static_cast<std::size_t>(b) * count_; }

    // Requires i < size().
    std::uint32_t operator[](std::size_t i) const {
        return static_cast<std::uint32_t>(data_[i]) |
               static_cast<std::uint32_t>(data_[count_ + i]) << 8 |
               static_cast<std::uint32_t>(data_[2 * count_ + i]) << 16 |
               static_cast<std::uint32_t>(data_[3 * count_ + i]) << 24;
    }

    // Values [first, first + count) into out; requires first + count <= size().
    void copyTo(std::size_t first, std::size_t count, std::uint32_t* out) const;

    // Takes the bytes of values [first, first + count) out of every processor's caches (a no-op
    // where the processor has no such instruction).
    void evictFromCaches(std::size_t first, std::size_t count) const;

  private:
    const std::uint8_t* data_;
    std::size_t count_;
};

}  // namespace qorv::io::ravo::binary
