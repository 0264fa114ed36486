#pragma once

#include "qorv/calibration/Transformation/TimeOfFlightTransformator.hpp"
#include "qorv/calibration/Transformation/policies/RMQuadratic.hpp"

namespace qorv::calibration::Transformation {

// Time-of-flight model t = c0 + 1e6 sqrt(m / c1) + c2 m from TOF1 constants, inverted by the
// cancellation-free root of the quadratic in sqrt(m). Raw to mass raises the plain
// std::logic_error "complex valued solution ..." where the quadratic has no real root.
class CalibrationTransformatorTOFQuadratic final
    : public TimeOfFlightTransformator<CalibrationTransformatorTOFQuadratic,
                                       RMQuadratic<SquareRoot>, detail::TOF1Family, 2> {
  public:
    static constexpr const char* kTextName = "CalibrationTransformatorTOFQuadratic";

    using TimeOfFlightTransformator::TimeOfFlightTransformator;

    // The range around m0 on which the flight time rises, each end moved inward until it converts
    // to raw and back.
    MassRange monotonicMassRange(double m0) const override;
};

}  // namespace qorv::calibration::Transformation
