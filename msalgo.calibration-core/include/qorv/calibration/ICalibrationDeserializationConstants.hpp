#pragma once

#include <string>

#include "qorv/calibration/ICloneable.hpp"

namespace qorv::calibration {

// Reads what ICalibrationSerializationConstants wrote. Values that cannot be read leave their
// field unchanged; only the classes that say so raise errors.
class ICalibrationDeserializationConstants : public virtual ICloneable {
  public:
    // Reads the object's values from the front of `text` and returns the rest of that line (up to
    // the next line feed, which is dropped).
    virtual std::string Deserialize(const std::string& text) = 0;
};

}  // namespace qorv::calibration
