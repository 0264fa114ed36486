#pragma once

#include <sstream>

#include "qorv/calibration/Fwd.hpp"

namespace qorv::calibration {

// Reads one QPX text block ("V1.0CQPXData ... endCQPXData") from the stream's position. Returns a
// new CalibrationPolynomialQPX, or an empty pointer when the block's order is 0 ("no
// polynomial"); the block's use flag goes to `useQpx`. A wrong tag (useQpx then false) or a wrong
// closing word raises std::runtime_error (located, traced); errors of the vector reader pass on.
ICalibrationPolynomialQPXPtr deserializeFromStringQPX(std::istringstream& in, bool& useQpx);

}  // namespace qorv::calibration
