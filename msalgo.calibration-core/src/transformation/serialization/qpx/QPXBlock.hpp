#pragma once

#include <sstream>
#include <vector>

namespace qorv::calibration::detail {

// The values of one QPX text block as written.
struct QPXBlock {
    int order = 0;
    std::vector<double> coefficients;
    double c2 = 0.0;
    double c0 = 0.0;
    double minMass = 0.0;
    double maxMass = 0.0;
};

// Reads one block from the stream's position; the errors are those of deserializeFromStringQPX.
QPXBlock readQPXBlock(std::istringstream& in, bool& useQpx);

}  // namespace qorv::calibration::detail
