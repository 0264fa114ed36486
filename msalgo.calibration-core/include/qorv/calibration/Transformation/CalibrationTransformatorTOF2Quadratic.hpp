#pragma once

#include "qorv/calibration/Transformation/TimeOfFlightTransformator.hpp"
#include "qorv/calibration/Transformation/policies/RMQuadratic.hpp"
#include "qorv/calibration/Transformation/policies/RMShift.hpp"

namespace qorv::calibration::Transformation {

// TOF2 model t = c0 + sqrt(1e12 / c1 (m + c4)) + c2 (m + c4) (c3 is not used), inverted by the
// cancellation-free root of the quadratic. Raw to mass raises the plain std::logic_error
// "complex valued solution ..." where the quadratic has no real root.
class CalibrationTransformatorTOF2Quadratic final
    : public TimeOfFlightTransformator<CalibrationTransformatorTOF2Quadratic,
                                       RMShift<RMQuadratic<SquareRoot>>, detail::TOF2Family, 2> {
  public:
    static constexpr const char* kTextName = "CalibrationTransformatorTOF2Quadratic";

    using TimeOfFlightTransformator::TimeOfFlightTransformator;

    // The range around m0 on which the flight time rises, each end moved inward until it converts
    // to raw and back.
    MassRange monotonicMassRange(double m0) const override;
};

}  // namespace qorv::calibration::Transformation
