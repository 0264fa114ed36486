#pragma once

#include <cstdint>
#include <vector>

namespace qorv::zkmlegacy::CALIBRATION {

// The byte vector that legacy calibration blocks are appended to.
class CalibBlobWriteAccess {
  public:
    explicit CalibBlobWriteAccess(std::vector<unsigned char>& blob) : blob_(blob) {}

    // Appends `count` bytes; false only for a negative count (nothing is appended then). An
    // allocation failure raises std::bad_alloc and leaves the vector as it was.
    bool Write(const unsigned char* bytes, std::int64_t count);

  private:
    std::vector<unsigned char>& blob_;
};

namespace CalibratorUtil {

// Writes through `access`; a write that reports failure raises std::runtime_error
// "WriteAndThrow: fileAccess.Write(pBuffer, Bytes) is false:
// CZKMBaseException::WRITE_NUMBER_OF_BYTES" (located, traced).
void WriteAndThrow(CalibBlobWriteAccess& access, const unsigned char* bytes, std::int64_t count);

}  // namespace CalibratorUtil

}  // namespace qorv::zkmlegacy::CALIBRATION
