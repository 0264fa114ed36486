#pragma once

#include <boost/shared_ptr.hpp>

#include "qorv/calibration/ICalibrationTransformatorFTMS.hpp"

namespace qorv::calibration {

// The quadratic FTMS calibration: adds a plain flag that no conversion, text or block reads.
class ICalibrationTransformatorFTMSQuadratic : public virtual ICalibrationTransformatorFTMS {
  public:
    virtual bool GetQuadraticFlag() const = 0;
    virtual void SetQuadraticFlag(const bool& quadraticFlag) = 0;
};

using ICalibrationTransformatorFTMSQuadraticPtr =
    boost::shared_ptr<ICalibrationTransformatorFTMSQuadratic>;

}  // namespace qorv::calibration
