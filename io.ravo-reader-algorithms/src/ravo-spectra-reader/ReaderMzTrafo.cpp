#include "RavoSpectraReader.hpp"

#include "qorv/io/ravo/OvdReader.hpp"

namespace qorv::io::algorithms {

MzTrafoLookup readerMzTrafo(ravo::OvdReader& reader) {
    // The frame's own calibration, also under a recalibration state.
    return [&reader](std::int64_t frame) { return reader.getMzTrafo(frame, false); };
}

}  // namespace qorv::io::algorithms
