/*
 * Writes numbers into a byte image of fixed size; every put method ends in putUnsigned, which does
 * the bounds check and sets the byte order.
 */
#include "serialization/LittleEndianImage.hpp"

#include <cstring>
#include <limits>
#include <stdexcept>

namespace qorv::zkmlegacy::CALIBRATION {

static_assert(std::numeric_limits<double>::is_iec559 && sizeof(double) == sizeof(std::uint64_t),
              "legacy blocks store IEEE 754 binary64 doubles");

constexpr std::size_t kBitsPerByte = 8;

void LittleEndianImage::putUnsigned(std::size_t offset, std::uint64_t value, std::size_t width) {
    // Subtracting instead of adding offset and width avoids a wrapped sum. In a 52-byte image, 8
    // bytes at offset 48 are refused because only 4 remain.
    if (offset > bytes_.size() || width > bytes_.size() - offset) {
        throw std::out_of_range("legacy calibration block: field outside the block");
    }
    for (std::size_t i = 0; i < width; ++i) {
        // The lowest byte goes first: 360 (0x0168) is stored as 0x68, 0x01. The width must not
        // exceed 8, or the shift would reach the full 64 bits.
        bytes_[offset + i] = static_cast<unsigned char>(value >> (kBitsPerByte * i));
    }
}

void LittleEndianImage::putU8(std::size_t offset, std::uint8_t value) {
    putUnsigned(offset, value, sizeof value);
}

void LittleEndianImage::putU16(std::size_t offset, std::uint16_t value) {
    putUnsigned(offset, value, sizeof value);
}

void LittleEndianImage::putU32(std::size_t offset, std::uint32_t value) {
    putUnsigned(offset, value, sizeof value);
}

void LittleEndianImage::putInt32(std::size_t offset, std::int32_t value) {
    // Two's complement, as the format stores it.
    putUnsigned(offset, static_cast<std::uint32_t>(value), sizeof value);
}

void LittleEndianImage::putDouble(std::size_t offset, double value) {
    std::uint64_t bits = 0;
    // Copies the bit pattern; a cast would convert the number and lose its fraction.
    std::memcpy(&bits, &value, sizeof bits);
    putUnsigned(offset, bits, sizeof bits);
}

void LittleEndianImage::putDoubles(std::size_t offset, const std::vector<double>& values) {
    for (double value : values) {
        putDouble(offset, value);
        offset += sizeof value;
    }
}

}  // namespace qorv::zkmlegacy::CALIBRATION
