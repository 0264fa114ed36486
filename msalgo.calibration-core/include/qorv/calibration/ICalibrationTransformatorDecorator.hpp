#pragma once

#include <boost/shared_ptr.hpp>

#include "qorv/calibration/Fwd.hpp"
#include "qorv/calibration/ICloneable.hpp"

namespace qorv::calibration {

// A calibration that wraps another one (QPX and PSD corrections, raw and index bounds checkers).
// Chains of decorators end in a calibration that is no decorator; GetBaseCalibMode and
// SetBaseCalibMode reach that innermost calibration.
//
// The decorator owns what it wraps; the plain pointers it hands out live as long as the
// decorator keeps that calibration. SetDecoratedTransformator must not overlap any other call.
class ICalibrationTransformatorDecorator : public virtual ICloneable {
  public:
    virtual const ICalibrationTransformator* GetDecoratedTransformator() const = 0;
    virtual ICalibrationTransformator* GetDecoratedTransformator() = 0;
    // Shares the given calibration (no clone).
    virtual void SetDecoratedTransformator(const ICalibrationTransformatorPtr& decorated) = 0;
    virtual int GetBaseCalibMode() const = 0;
    virtual void SetBaseCalibMode(int calibMode) = 0;
};

using ICalibrationTransformatorDecoratorPtr = boost::shared_ptr<ICalibrationTransformatorDecorator>;

}  // namespace qorv::calibration
