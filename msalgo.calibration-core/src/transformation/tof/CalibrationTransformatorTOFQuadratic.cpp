/*
 * Provides the TOF model whose flight time is quadratic in the square root of the mass, by
 * instantiating the shared templates with TOF1 constants and degree 2.
 */
#include "qorv/calibration/Transformation/CalibrationTransformatorTOFQuadratic.hpp"

#include "qorv/calibration/MassRanges.hpp"
#include "transformation/tof/TimeOfFlightTransformatorImpl.hpp"

namespace qorv::calibration::Transformation {

template class Transformator<CalibrationTransformatorTOFQuadratic, RMQuadratic<SquareRoot>,
                             RILinear, ConstantsSettingNoAction>;
template class TimeOfFlightTransformator<CalibrationTransformatorTOFQuadratic,
                                         RMQuadratic<SquareRoot>, detail::TOF1Family, 2>;

// The range in which the polynomial with c2 is monotonic is the starting point;
// narrowUsableMassRange gets it together with this model.
ICalibrationTransformator::MassRange CalibrationTransformatorTOFQuadratic::monotonicMassRange(
    double m0) const {
    return narrowUsableMassRange(
        *this, detail::monotonicTimeOfFlightRange(GetFunctionalConstants(), 2, m0));
}

}  // namespace qorv::calibration::Transformation
