#include "qorv/io/ravo/CorruptFrameDataError.hpp"

#include <boost/format.hpp>

namespace qorv::io::ravo {

CorruptFrameDataError::CorruptFrameDataError(std::int64_t frameId, const char* message)
    : CorruptFrameDataError(frameId, std::string(message)) {}

CorruptFrameDataError::CorruptFrameDataError(std::int64_t frameId, const std::string& message)
    : CorruptDataError(
          (boost::format("CorruptFrameDataError for FrameId=%d: %s") % frameId % message).str()) {}

CorruptScanDataError::CorruptScanDataError(std::int64_t frameId, std::uint32_t scan,
                                           const char* message)
    : CorruptDataError((boost::format("CorruptScanDataError for FrameId=%d, Scan=%d: %s") %
                        frameId % scan % message)
                           .str()) {}

}  // namespace qorv::io::ravo
