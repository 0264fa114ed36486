/*
 * Composes the error texts so that the place of the damage precedes the caller's message, as in
 * "CorruptScanDataError for FrameId=7, Scan=3: " followed by the message.
 */
#include "qorv/io/ravo/CorruptFrameDataError.hpp"

#include <string>

namespace qorv::io::ravo {

// Delegates to the std::string overload, which alone builds the prefix; `message` must not be
// null.
CorruptFrameDataError::CorruptFrameDataError(std::int64_t frameId, const char* message)
    : CorruptFrameDataError(frameId, std::string(message)) {}

CorruptFrameDataError::CorruptFrameDataError(std::int64_t frameId, const std::string& message)
    : CorruptDataError("CorruptFrameDataError for FrameId=" + std::to_string(frameId) + ": " +
                       message) {}

CorruptScanDataError::CorruptScanDataError(std::int64_t frameId, std::uint32_t scan,
                                           const char* message)
    : CorruptDataError("CorruptScanDataError for FrameId=" + std::to_string(frameId) +
                       ", Scan=" + std::to_string(scan) + ": " + message) {}

}  // namespace qorv::io::ravo
