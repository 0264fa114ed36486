#pragma once

// The text pieces every template-based model writes the same way: its multi-line text form and
// the machine-readable texts of its constants.

#include <sstream>
#include <string>

#include "qorv/calibration/Fwd.hpp"
#include "qorv/calibration/ICalibrationConstantsFunctional.hpp"
#include "qorv/calibration/ICalibrationConstantsPhysical.hpp"
#include "qorv/calibration/ICalibrationSerializationConstants.hpp"
#include "qorv/calibration/IMeasurementModeInfo.hpp"

namespace qorv::calibration::Transformation::detail {

// The closing of the time-of-flight and linear text forms, after the index offset's "] ".
inline constexpr const char* kClosingLine = "\n\t]\n";

// The multi-line text of a model: its name and tag, the texts of the constants that are of the
// model's families, the measurement-mode text when there is one, and the index offset followed
// by the model's closing.
template <class FunctionalFamily, class PhysicalFamily>
std::string modelText(const char* name, const std::string& tag,
                      const ICalibrationConstantsFunctionalPtr& functional,
                      const ICalibrationConstantsPhysicalPtr& physical,
                      const IMeasurementModeInfoPtr& modeInfo, double indexOffset,
                      const char* closing = kClosingLine) {
    std::ostringstream text;
    text << name << tag << '\n';
    if (dynamic_cast<const FunctionalFamily*>(functional.get()) != nullptr) {
        text << functional->ToString();
    }
    if (dynamic_cast<const PhysicalFamily*>(physical.get()) != nullptr) {
        text << physical->ToString();
    }
    if (modeInfo) {
        text << modeInfo->ToString();
    }
    text << "\tIndex offset[" << indexOffset << "] " << closing;
    return text.str();
}

// The text form of a constants object; a missing one, or one without a text form, raises
// std::invalid_argument (located, traced).
const ICalibrationSerializationConstants& textFormOf(const ICloneable* constants);

}  // namespace qorv::calibration::Transformation::detail
