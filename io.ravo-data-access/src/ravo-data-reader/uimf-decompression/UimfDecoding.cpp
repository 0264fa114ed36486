/*
 * Logs a warning that an index lies beyond the bins; it only reports, and leaves the dropping to
 * its caller.
 */
#include "qorv/io/ravo/detail/uimf-decompression/UimfDecoding.hpp"

#include "qorv/logging/LogRecord.hpp"

namespace qorv::io::ravo::detail {

void warnIndexBeyondBins(std::uint32_t index, std::uint32_t numBins) {
    const auto log = qorv::logging::Logger::getLogger("qorv.io.ravo.decodeUimfRle");
    QORV_LOG(log, WARN) << "Index " << index << " exceeds number of bins = " << numBins
                        << ", silently dropping from now on.";
}

}  // namespace qorv::io::ravo::detail
