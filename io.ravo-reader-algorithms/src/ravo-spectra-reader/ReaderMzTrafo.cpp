#include "RavoSpectraReader.hpp"

#include "qorv/io/ravo/OvdReader.hpp"

namespace qorv::io::algorithms {

MzTrafoLookup readerMzTrafo(ravo::OvdReader& /*reader*/) {
    // PLACEHOLDER: becomes reader.getMzTrafo(frame, false) once the reader reads calibrations.
    return [](std::int64_t /*frame*/) { return qorv::calibration::ICalibrationTransformatorPtr(); };
}

}  // namespace qorv::io::algorithms
