#pragma once

#include <cstdint>

namespace qorv::io::ravo::detail {

// One row of the Frames table as the reader needs it.
struct FrameInfo {
    std::int64_t RavoId = 0;        // byte offset of the block in the _bin file
    double AccumulationTime = 0.0;  // milliseconds; 0.0 where not read or NULL
    double RampTime = 0.0;          // milliseconds; 0.0 where not read or NULL
    std::int64_t NumPeaks = -1;     // line peaks of a spectrum; -1 where not read or NULL
};

}  // namespace qorv::io::ravo::detail
