/*
 * Instantiates the shared transformator templates for the quadratic square-root model and derives
 * the mass range in which its time-of-flight curve is monotonic.
 */
#include "qorv/calibration/Transformation/CalibrationTransformatorTOF2Quadratic.hpp"

#include "qorv/calibration/MassRanges.hpp"
#include "transformation/tof/TimeOfFlightTransformatorImpl.hpp"

namespace qorv::calibration::Transformation {

template class Transformator<CalibrationTransformatorTOF2Quadratic,
                             RMShift<RMQuadratic<SquareRoot>>, RILinear, ConstantsSettingNoAction>;
template class TimeOfFlightTransformator<CalibrationTransformatorTOF2Quadratic,
                                         RMShift<RMQuadratic<SquareRoot>>, detail::TOF2Family, 2>;

// Worked out from the current functional constants at each call, so a change of constants needs no
// refresh here.
ICalibrationTransformator::MassRange CalibrationTransformatorTOF2Quadratic::monotonicMassRange(
    double m0) const {
    return narrowUsableMassRange(
        *this, detail::monotonicTimeOfFlightRange(GetFunctionalConstants(), 2, m0));
}

}  // namespace qorv::calibration::Transformation
