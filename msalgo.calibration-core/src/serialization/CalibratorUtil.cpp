/*
 * Appends raw bytes to a vector owned by the caller and turns a refused write into an exception.
 */
#include "serialization/CalibratorUtil.hpp"

#include <stdexcept>

#include "qorv/diag/Raise.hpp"

namespace qorv::zkmlegacy::CALIBRATION {

bool CalibBlobWriteAccess::Write(const unsigned char* bytes, std::int64_t count) {
    // Must precede the insert, since a negative count would put the end of the range before its
    // start. Zero passes and appends nothing.
    if (count < 0) {
        return false;
    }
    blob_.insert(blob_.end(), bytes, bytes + count);
    return true;
}

namespace CalibratorUtil {

void WriteAndThrow(CalibBlobWriteAccess& access, const unsigned char* bytes, std::int64_t count) {
    if (!access.Write(bytes, count)) {
        QORV_RAISE_TRACED(
            std::runtime_error("WriteAndThrow: fileAccess.Write(pBuffer, Bytes) is false: "
                               "CZKMBaseException::WRITE_NUMBER_OF_BYTES"));
    }
}

}  // namespace CalibratorUtil

}  // namespace qorv::zkmlegacy::CALIBRATION
