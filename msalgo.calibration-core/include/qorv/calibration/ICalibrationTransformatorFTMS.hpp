#pragma once

#include <boost/shared_ptr.hpp>

#include "qorv/calibration/ICalibrationTransformator.hpp"

namespace qorv::calibration {

// An FTMS calibration: the ftms raw mode of its functional constants.
class ICalibrationTransformatorFTMS : public virtual ICalibrationTransformator {
  public:
    virtual int GetFtmsRawMode() const = 0;
    virtual void SetFtmsRawMode(const int& ftmsRawMode) = 0;
};

using ICalibrationTransformatorFTMSPtr = boost::shared_ptr<ICalibrationTransformatorFTMS>;

}  // namespace qorv::calibration
