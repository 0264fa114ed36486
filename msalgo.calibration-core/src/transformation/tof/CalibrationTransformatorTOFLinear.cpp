/*
 * Provides the TOF model whose flight time is linear in the square root of the mass, by
 * instantiating the shared templates with TOF1 constants and degree 1.
 */
#include "qorv/calibration/Transformation/CalibrationTransformatorTOFLinear.hpp"

#include "qorv/calibration/MassRanges.hpp"
#include "transformation/tof/TimeOfFlightTransformatorImpl.hpp"

namespace qorv::calibration::Transformation {

template class Transformator<CalibrationTransformatorTOFLinear, RMLinear<SquareRoot>, RILinear,
                             ConstantsSettingNoAction>;
template class TimeOfFlightTransformator<CalibrationTransformatorTOFLinear, RMLinear<SquareRoot>,
                                         detail::TOF1Family, 1>;

// Order 1 uses c0 and c1 and leaves a stored c2 out.
ICalibrationTransformator::MassRange CalibrationTransformatorTOFLinear::monotonicMassRange(
    double m0) const {
    return detail::monotonicTimeOfFlightRange(GetFunctionalConstants(), 1, m0);
}

}  // namespace qorv::calibration::Transformation
