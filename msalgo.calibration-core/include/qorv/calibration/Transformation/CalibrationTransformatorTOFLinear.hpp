#pragma once

#include "qorv/calibration/Transformation/TimeOfFlightTransformator.hpp"
#include "qorv/calibration/Transformation/policies/RMLinear.hpp"

namespace qorv::calibration::Transformation {

// Time-of-flight model t = c0 + 1e6 sqrt(m / c1) from TOF1 constants (c2 is not used). No
// conversion raises.
class CalibrationTransformatorTOFLinear final
    : public TimeOfFlightTransformator<CalibrationTransformatorTOFLinear, RMLinear<SquareRoot>,
                                       detail::TOF1Family, 1> {
  public:
    static constexpr const char* kTextName = "CalibrationTransformatorTOFLinear";

    using TimeOfFlightTransformator::TimeOfFlightTransformator;

    // The range around m0 on which the flight time rises.
    MassRange monotonicMassRange(double m0) const override;
};

}  // namespace qorv::calibration::Transformation
