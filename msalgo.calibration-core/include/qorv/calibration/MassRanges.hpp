#pragma once

#include <utility>

#include <vigra/polynomial.hxx>

namespace qorv::calibration {

class ICalibrationTransformator;

// The mass interval around m0 on which a flight time given as a polynomial in
// x = sqrt(mass + shift) rises strictly: the monotonic x range around sqrt(m0 + shift), squared
// back to masses (a lower x below 0 counts as 0; an unbounded upper end gives +inf).
// m0 + shift < 0 raises std::runtime_error "Mass->time mapping not defined for specified value
// of 'm0'"; the errors of qorv::math::monotonicPolyRange pass through. Logs at TRACE on
// "qorv.calibration_core.monotonicPolySqrtRange".
std::pair<double, double> monotonicPolyShiftedSqrtRange(const vigra::Polynomial<double>& polynomial,
                                                        double m0, double shift);

// Moves the ends of a mass range inward until each converts to raw and back without an error:
// the lower end first, then the upper end, each in steps of at least 0.1 and at least 1e-5 of
// its value (an infinite end starts at the largest finite double). Ends meet when nothing in
// between converts. Raises nothing.
std::pair<double, double> narrowUsableMassRange(const ICalibrationTransformator& transformator,
                                                std::pair<double, double> range);

}  // namespace qorv::calibration
