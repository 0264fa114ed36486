#pragma once

#include <utility>
#include <vector>

#include "qorv/calibration/ravo/ITransformator.hpp"
#include "qorv/calibration/ravo/LinearVoltageRamp.hpp"

namespace qorv::calibration::ravo {

// A mobility calibration over a linear voltage ramp: 1/K0 = 1 / (c0 + c1 / V') of the polarity
// corrected voltage V' (positive for every valid ramp) inside [vmin, vmax], continued linearly
// outside. Scan numbers are shifted by the transit time (in scans) between the scan at which
// the voltage is applied and the scan at which the ions are detected.
class ILinearVoltageRampBasedTransformator : public ITransformator {
  public:
    virtual LinearVoltageRamp getVoltageRamp() const = 0;
    // Takes the ramp and its polarity; coefficients and continuation stay.
    virtual void setVoltageRamp(const LinearVoltageRamp& ramp) = 0;
    virtual double getTransitTime() const = 0;
    virtual void setTransitTime(double transitTime) = 0;
    // (floor(ndelay + transit time), ceil(ndelay + ncycles + transit time)), saturated to int.
    virtual std::pair<int, int> getScanNumRange() const = 0;
    // 1: the model is linear in 1/V'.
    virtual int getDegree() const = 0;
    // c0, c1, vmin, vmax.
    virtual std::vector<double> getCoefficients() const = 0;
    // The four values c0, c1, vmin, vmax, checked in this order: "Only polynomials of degree 1
    // supported currently." (not four values), "c1, vmin and vmax must be strictly positive.",
    // "vmax must be larger than vmin.", "vmax is too large." (the pole -c1/c0 at or below vmax),
    // "Slopes at vmin and vmax must be strictly positive.", then the continuation's "x1 must be
    // > x0." and "slopes must be non-zero and have same sign.". A failure keeps the previous
    // coefficients and continuation.
    virtual void setCoefficients(const std::vector<double>& coefficients) = 0;
};

using ILinearVoltageRampBasedTransformatorPtr =
    std::unique_ptr<ILinearVoltageRampBasedTransformator>;

}  // namespace qorv::calibration::ravo
