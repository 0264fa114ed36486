#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "qorv/calibration/ICloneable.hpp"

namespace qorv::calibration {

// The text and legacy fixed-layout forms of an m/z calibration. Every operation only reads the
// object; errors come from constants of the wrong kind (see each model).
class ICalibrationSerializationTransformators : public virtual ICloneable {
  public:
    // Appends the model's legacy calibration block; what the vector held stays in front.
    virtual void SerializeToBlob(std::vector<unsigned char>& blob) const = 0;
    // The block type of SerializeToBlob's block.
    virtual std::uint16_t GetBlobType() const = 0;
    // Replaces the text with the tagged-text calibration record.
    virtual void SerializeToString(std::string& text) const = 0;
    // The model's text tag.
    virtual std::string GetSerializationPraefix() const = 0;
    // Appends the model's constants data in text form.
    virtual void SerializeDataToString(std::string& text) const = 0;
};

using ICalibrationSerializationTransformatorsPtr =
    boost::shared_ptr<ICalibrationSerializationTransformators>;

}  // namespace qorv::calibration
