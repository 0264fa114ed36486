#pragma once

#include "qorv/calibration/ICalibrationTransformatorDecorator.hpp"

namespace qorv::calibration {

// A decorator that keeps the values of one kind (raw values or indices) passing through it
// inside [lower, upper]: a value outside is replaced by the nearer bound, silently. The bounds
// are independent (lower may exceed upper: then every clamped value becomes upper); a new bound
// applies from the next conversion on. Setters must not overlap conversions.
//
// Kind tells the raw and the index checker apart (ICalibrationTransformatorRawBoundsChecker,
// ICalibrationTransformatorIndexBoundsChecker); a checker of one kind is never one of the other.
template <class Kind>
class ICalibrationTransformatorBoundsChecker : public virtual ICalibrationTransformatorDecorator {
  public:
    virtual double GetLowerBound() const = 0;
    virtual void SetLowerBound(const double& lower) = 0;
    virtual double GetUpperBound() const = 0;
    virtual void SetUpperBound(const double& upper) = 0;
};

namespace BoundsKind {
struct Raw;
struct Index;
}  // namespace BoundsKind

}  // namespace qorv::calibration
