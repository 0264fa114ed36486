#pragma once

#include "qorv/calibration/ICalibrationConstantsPhysical.hpp"

namespace qorv::calibration {

// FTMS physical constants: a frequency band of `size` points from freq low to freq low + freq
// width, highest frequency at index 0. The calib mode is the icr mode (0 to 6). Setters store
// unchecked.
class ICalibrationConstantsPhysicalFTMS : public virtual ICalibrationConstantsPhysical {
  public:
    virtual int GetCalibMode() const = 0;
    virtual void SetCalibMode(const int& calibMode) = 0;
    virtual int GetFtmsRawMode() const = 0;
    virtual void SetFtmsRawMode(const int& ftmsRawMode) = 0;
    virtual double GetFreqLow() const = 0;
    virtual void SetFreqLow(const double& freqLow) = 0;
    virtual double GetFreqWidth() const = 0;
    virtual void SetFreqWidth(const double& freqWidth) = 0;
    virtual int GetSize() const = 0;
    virtual void SetSize(const int& size) = 0;
};

}  // namespace qorv::calibration
