#pragma once

// The QPX text block, " V1.0CQPXData  Order n vCoeff <vector> c2 x c0 x minMass x maxMass x
// bUse u endCQPXData ": written inside the calibrator record (with the decorator's use flag) and
// as the QPX polynomial's own text form (bUse 0), read back by both.

#include <ostream>
#include <sstream>
#include <vector>

namespace qorv::calibration {
class ICalibrationPolynomialQPX;
}  // namespace qorv::calibration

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

// Writes the block of `polynomial` (zeros for every value when there is none) with the use flag
// as 0 or 1. Doubles are written at 18 significant digits, and the stream is left at that
// precision. The order is the coefficient count minus one, and 0 without coefficients, which
// the reader takes as "no polynomial".
void writeQPXBlock(std::ostream& out, const ICalibrationPolynomialQPX* polynomial, bool useQpx);

}  // namespace qorv::calibration::detail
