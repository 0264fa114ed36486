/*
 * Provides the TOF2 model whose flight time is linear in sqrt(m + c4), by instantiating the shared
 * templates with TOF2 constants, a shifted linear mass policy and degree 1.
 */
#include "qorv/calibration/Transformation/CalibrationTransformatorTOF2Linear.hpp"

#include "qorv/calibration/MassRanges.hpp"
#include "transformation/tof/TimeOfFlightTransformatorImpl.hpp"

namespace qorv::calibration::Transformation {

template class Transformator<CalibrationTransformatorTOF2Linear, RMShift<RMLinear<SquareRoot>>,
                             RILinear, ConstantsSettingNoAction>;
template class TimeOfFlightTransformator<CalibrationTransformatorTOF2Linear,
                                         RMShift<RMLinear<SquareRoot>>, detail::TOF2Family, 1>;

// Order 1 uses c0, c1 and the shift c4; c2 and c3 are left out.
ICalibrationTransformator::MassRange CalibrationTransformatorTOF2Linear::monotonicMassRange(
    double m0) const {
    return detail::monotonicTimeOfFlightRange(GetFunctionalConstants(), 1, m0);
}

}  // namespace qorv::calibration::Transformation
