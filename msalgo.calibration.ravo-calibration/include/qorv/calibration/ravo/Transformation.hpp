#pragma once

#include <vector>

#include "qorv/calibration/ravo/ILinearVoltageRampBasedTransformator.hpp"
#include "qorv/calibration/ravo/LinearVoltageRamp.hpp"

namespace qorv::calibration::ravo {

// A new mobility calibration over `ramp` with the coefficients c0, c1, vmin, vmax. Their checks
// are those of setCoefficients; a failure leaves nothing behind. The result converts to an
// ITransformatorPtr.
ILinearVoltageRampBasedTransformatorPtr createLinearVoltageRampBasedTransformator(
    const LinearVoltageRamp& ramp, double transitTime, double c0, double c1, double vmin,
    double vmax);
ILinearVoltageRampBasedTransformatorPtr createLinearVoltageRampBasedTransformator(
    const LinearVoltageRamp& ramp, double transitTime, const std::vector<double>& coefficients);

}  // namespace qorv::calibration::ravo
