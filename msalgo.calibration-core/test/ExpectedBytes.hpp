/*
 * Builds a byte vector through chained calls that each append to the same buffer and return the
 * object, so the order of calls is the order of the bytes. Multi-byte integers and doubles end in
 * little, which puts the lowest byte first.
 */
#pragma once

// Expected byte strings of the legacy blocks, built field by field in the order of their layout.

#include <cstdint>
#include <cstring>
#include <vector>

namespace qorv::calibration::test {

class ExpectedBytes {
  public:
    ExpectedBytes& u8(std::uint8_t value) {
        bytes_.push_back(value);
        return *this;
    }
    ExpectedBytes& u16(std::uint16_t value) { return little(value, 2); }
    ExpectedBytes& u32(std::uint32_t value) { return little(value, 4); }
    ExpectedBytes& i32(std::int32_t value) { return little(static_cast<std::uint32_t>(value), 4); }
    // Copies the bit pattern; a numeric conversion would turn 1.5 into the integer 1.
    ExpectedBytes& f64(double value) {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        return little(bits, 8);
    }
    ExpectedBytes& f64s(const std::vector<double>& values) {
        for (double value : values) {
            f64(value);
        }
        return *this;
    }
    ExpectedBytes& zeros(std::size_t count) {
        bytes_.insert(bytes_.end(), count, 0);
        return *this;
    }
    ExpectedBytes& raw(const std::vector<unsigned char>& bytes) {
        bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
        return *this;
    }

    // Implicit, so a finished chain can stand where a byte vector is expected.
    operator std::vector<unsigned char>() const { return bytes_; }

  private:
    // For example, u16(0x1234) appends 0x34 and then 0x12.
    ExpectedBytes& little(std::uint64_t value, int count) {
        for (int i = 0; i < count; ++i) {
            bytes_.push_back(static_cast<unsigned char>((value >> (8 * i)) & 0xFF));
        }
        return *this;
    }

    std::vector<unsigned char> bytes_;
};

}  // namespace qorv::calibration::test
