/*
 * Binds the linear calibration model to the generic Transformator base: construction hands degree
 * 1 and the two linear constant sets to the base classes, and the explicit instantiation at the
 * end generates the base for this set of policies. Printing and the data record read the constants
 * stored in the base, so they show what is held at the moment of the call.
 */
#include "qorv/calibration/Transformation/CalibrationTransformatorLinear.hpp"

#include <utility>

#include "transformation/ModelText.hpp"
#include "transformation/TransformatorImpl.hpp"
#include "transformation/serialization/TransformatorBlobSerialization.hpp"

namespace qorv::calibration::Transformation {

namespace {
constexpr std::int64_t kLinearDegree = 1;
// Stands where the other models' records hold the physical constants.
constexpr const char* kNoPhysicalText = "-1 ";
}  // namespace

CalibrationTransformatorLinear::CalibrationTransformatorLinear(
    ICalibrationConstantsFunctionalLinearPtr functional,
    ICalibrationConstantsPhysicalLinearPtr physical)
    : TransformatorFunctionalDegree(kLinearDegree),
      Transformator(ICalibrationConstantsFunctionalPtr(std::move(functional)),
                    ICalibrationConstantsPhysicalPtr(std::move(physical))) {}

CalibrationTransformatorLinear::CalibrationTransformatorLinear(
    const CalibrationTransformatorLinear& other)
    : TransformatorFunctionalDegree(other), Transformator(other) {}

std::unique_ptr<ICloneable> CalibrationTransformatorLinear::Clone() const {
    return std::make_unique<CalibrationTransformatorLinear>(*this);
}

std::string CalibrationTransformatorLinear::ToString() const {
    return detail::modelText<ICalibrationConstantsFunctionalLinear,
                             ICalibrationConstantsPhysicalLinear>(
        "CalibrationTransformatorLinear[ ", kPraefix, storedFunctionalConstants(),
        storedPhysicalConstants(), storedMeasurementModeInfo(), GetIndexOffset());
}

void CalibrationTransformatorLinear::SerializeToBlob(std::vector<unsigned char>& blob) const {
    SerializeLinearTransformatorToBlob(*this, blob);
}

void CalibrationTransformatorLinear::SerializeToString(std::string& text) const {
    SerializeTransformatorTemplate(*this, text);
}

void CalibrationTransformatorLinear::SerializeDataToString(std::string& text) const {
    std::string record;
    // The record holds two identical copies of prefix, functional constants and placeholder, and
    // one extra space follows the second copy. It is built apart and appended in one go, so text
    // gains nothing if Serialize throws halfway.
    for (int copy = 0; copy < 2; ++copy) {
        record += kPraefix;
        record += ' ';
        detail::textFormOf(storedFunctionalConstants().get()).Serialize(record);
        record += kNoPhysicalText;
    }
    record += ' ';
    text += record;
}

// Generates the base's members for exactly these arguments; a change of policy has to be made here
// as well as where the class names its base.
template class Transformator<CalibrationTransformatorLinear, RMInverse<RMLinear<NoSquareRoot>>,
                             RILinear, ConstantsSettingNoAction>;

}  // namespace qorv::calibration::Transformation
