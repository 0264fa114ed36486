#pragma once

#include <string>

#include "qorv/calibration/ICloneable.hpp"

namespace qorv::calibration {

// The functional constants of an m/z calibration: the model's coefficients and calib mode.
// No locks: reads may run on many threads at once, setters must not overlap any other call.
// Only the FTMS classes raise (an unaccepted calib mode).
class ICalibrationConstantsFunctional : public virtual ICloneable {
  public:
    virtual int GetCalibMode() const = 0;
    virtual void SetCalibMode(const int& calibMode) = 0;
    // False when `other` is empty or not of the kind the class compares with.
    virtual bool IsEqual(const ICalibrationConstantsFunctionalPtr& other) const = 0;
    // One of the codes in CalibrationTypes.hpp.
    virtual int GetCalibrationType() const = 0;
    // Folds an index offset into the constants (most families keep it in the physical half).
    virtual void AssimilateIndexOffset(double offset) = 0;
    // Human-readable text, one or more lines, each ending with a line feed.
    virtual std::string ToString() const = 0;
};

}  // namespace qorv::calibration
