#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qorv::zkmlegacy::CALIBRATION {

// The byte image of one fixed-layout block: zero-filled, every field put at its offset in
// little-endian order whatever the host's byte order. Putting past the end is a logic error
// (std::out_of_range), so a layout mistake cannot write outside the image.
class LittleEndianImage {
  public:
    explicit LittleEndianImage(std::size_t size) : bytes_(size, 0) {}

    void putU8(std::size_t offset, std::uint8_t value);
    void putU16(std::size_t offset, std::uint16_t value);
    void putU32(std::size_t offset, std::uint32_t value);
    void putInt32(std::size_t offset, std::int32_t value);
    // IEEE 754 binary64.
    void putDouble(std::size_t offset, double value);
    void putDoubles(std::size_t offset, const std::vector<double>& values);

    const std::vector<unsigned char>& bytes() const { return bytes_; }

  private:
    void putUnsigned(std::size_t offset, std::uint64_t value, std::size_t width);

    std::vector<unsigned char> bytes_;
};

}  // namespace qorv::zkmlegacy::CALIBRATION
