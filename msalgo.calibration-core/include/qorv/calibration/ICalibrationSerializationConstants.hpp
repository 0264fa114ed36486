#pragma once

#include <string>

#include "qorv/calibration/ICloneable.hpp"

namespace qorv::calibration {

// Machine-readable text form of a constants object: each value followed by one blank, doubles at
// 18 significant digits. Read-only; raises nothing of its own.
class ICalibrationSerializationConstants : public virtual ICloneable {
  public:
    // Appends the object's values to `text`.
    virtual void Serialize(std::string& text) const = 0;
};

}  // namespace qorv::calibration
