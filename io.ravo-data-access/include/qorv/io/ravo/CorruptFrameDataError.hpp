#pragma once

#include <cstdint>
#include <string>

#include "qorv/io/calibration/CorruptDataError.hpp"

namespace qorv::io::ravo {

// A frame's or spectrum's block cannot be located, read or decompressed, or the frame does not
// exist. Message: "CorruptFrameDataError for FrameId=<id>: <message>".
struct CorruptFrameDataError : qorv::io::calibration::CorruptDataError {
    CorruptFrameDataError(std::int64_t frameId, const char* message);
    CorruptFrameDataError(std::int64_t frameId, const std::string& message);
};

// One scan's data cannot be decompressed or decoded.
// Message: "CorruptScanDataError for FrameId=<id>, Scan=<scan>: <message>".
struct CorruptScanDataError : qorv::io::calibration::CorruptDataError {
    CorruptScanDataError(std::int64_t frameId, std::uint32_t scan, const char* message);
};

}  // namespace qorv::io::ravo
