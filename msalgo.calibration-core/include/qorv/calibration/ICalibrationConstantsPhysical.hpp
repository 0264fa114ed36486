#pragma once

#include <string>

#include "qorv/calibration/ICloneable.hpp"

namespace qorv::calibration {

// The physical constants of an m/z calibration: how an index becomes a raw value,
// raw = (index + index offset) * A1 + A0 (see ICalibrationConstantsPhysicalLinear).
// No locks: reads may run on many threads at once, setters must not overlap any other call.
// Only the FTMS class raises (an unknown icr mode).
class ICalibrationConstantsPhysical : public virtual ICloneable {
  public:
    // False when `other` is empty or not of the kind the class compares with.
    virtual bool IsEqual(const ICalibrationConstantsPhysicalPtr& other) const = 0;
    // Adapts the offset part of the mapping to a new raw offset; each class in its own way.
    virtual void AdaptRawOffset(double first, double second) = 0;
    // Folds an index offset into the constants so that offset 0 gives the same raw values.
    virtual void AssimilateIndexOffset(double offset) = 0;
    // Human-readable text, one or more lines, each ending with a line feed.
    virtual std::string ToString() const = 0;
};

}  // namespace qorv::calibration
