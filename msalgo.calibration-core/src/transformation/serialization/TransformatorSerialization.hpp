#pragma once

// Writers of the text record and the legacy blocks that the models' serialisation slots call.

#include <string>
#include <vector>

namespace qorv::calibration {

class ICalibrationTransformator;

// Appends the legacy TOF calibration block of a TOF quadratic or linear calibration.
void SerializeTOFTransformatorToBlob(const ICalibrationTransformator& transformator,
                                     std::vector<unsigned char>& blob);

// Appends the legacy TOF2 calibration block of a TOF2 cubic, quadratic or linear calibration.
void SerializeTOF2TransformatorToBlob(const ICalibrationTransformator& transformator,
                                      std::vector<unsigned char>& blob);

namespace Transformation {

// Replaces `text` with the tagged-text calibration record ("V3.0CCalibrator ...") of the
// calibration, decorators included.
void SerializeTransformatorTemplate(const ICalibrationTransformator& transformator,
                                    std::string& text);

}  // namespace Transformation

}  // namespace qorv::calibration
