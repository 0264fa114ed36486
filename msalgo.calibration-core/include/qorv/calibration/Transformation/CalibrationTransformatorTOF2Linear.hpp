#pragma once

#include "qorv/calibration/Transformation/TimeOfFlightTransformator.hpp"
#include "qorv/calibration/Transformation/policies/RMLinear.hpp"
#include "qorv/calibration/Transformation/policies/RMShift.hpp"

namespace qorv::calibration::Transformation {

// TOF2 model t = c0 + sqrt(1e12 / c1 (m + c4)) (c2 and c3 are not used). No conversion raises.
class CalibrationTransformatorTOF2Linear final
    : public TimeOfFlightTransformator<CalibrationTransformatorTOF2Linear,
                                       RMShift<RMLinear<SquareRoot>>, detail::TOF2Family, 1> {
  public:
    static constexpr const char* kTextName = "CalibrationTransformatorTOF2Linear";

    using TimeOfFlightTransformator::TimeOfFlightTransformator;

    // The range around m0 on which the flight time rises.
    MassRange monotonicMassRange(double m0) const override;
};

}  // namespace qorv::calibration::Transformation
