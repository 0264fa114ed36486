/*
 * Implements what the linear and the quadratic Travine calibrations share, their text and blob
 * output, in one template that takes the concrete model and its raw-to-mass policy. The two model
 * classes add only their functional degree and a typed Clone(). The output methods read the stored
 * constants directly and hand the formatting to common helpers. Because the template's members are
 * defined here, the explicit instantiations at the end provide them to the rest of the program.
 */
#include "qorv/calibration/Transformation/CalibrationTransformatorTravine.hpp"

#include <utility>

#include "transformation/ModelText.hpp"
#include "transformation/TransformatorImpl.hpp"
#include "transformation/serialization/TransformatorBlobSerialization.hpp"

namespace qorv::calibration::Transformation {

namespace detail {

namespace {
// The Travine text form closes on the index offset's line.
constexpr const char* kClosing = "] \n";
}  // namespace

// Both typed constants pointers are moved into the general interface pointers that the base takes,
// so no extra reference is left behind in the arguments.
template <class Model, class RawMassPolicy>
TravineTransformator<Model, RawMassPolicy>::TravineTransformator(
    std::int64_t degree, ICalibrationConstantsFunctionalTravinePtr functional,
    ICalibrationConstantsPhysicalTravinePtr physical)
    : TransformatorFunctionalDegree(degree),
      Base(ICalibrationConstantsFunctionalPtr(std::move(functional)),
           ICalibrationConstantsPhysicalPtr(std::move(physical))) {}

template <class Model, class RawMassPolicy>
TravineTransformator<Model, RawMassPolicy>::TravineTransformator(const TravineTransformator& other)
    : TransformatorFunctionalDegree(other), Base(other) {}

// The opening is put together from the model's class name, which is how one template prints both
// models. The temporary string behind c_str() lives until modelText() has returned.
template <class Model, class RawMassPolicy>
std::string TravineTransformator<Model, RawMassPolicy>::ToString() const {
    return modelText<ICalibrationConstantsFunctionalTravine, ICalibrationConstantsPhysicalTravine>(
        (std::string(Model::kClassName) + "[ ").c_str(), kPraefix,
        this->storedFunctionalConstants(), this->storedPhysicalConstants(),
        this->storedMeasurementModeInfo(), this->GetIndexOffset(), kClosing);
}

template <class Model, class RawMassPolicy>
void TravineTransformator<Model, RawMassPolicy>::SerializeToBlob(
    std::vector<unsigned char>& blob) const {
    SerializeTravineTransformatorToBlob(*this, blob);
}

template <class Model, class RawMassPolicy>
void TravineTransformator<Model, RawMassPolicy>::SerializeToString(std::string& text) const {
    SerializeTransformatorTemplate(*this, text);
}

// One copy of the record is the prefix, a space, the functional constants, the physical constants,
// the calibration mode and a space. Two identical copies follow each other, then one more space,
// so the record ends in two spaces. Readers of the text depend on this layout.
template <class Model, class RawMassPolicy>
void TravineTransformator<Model, RawMassPolicy>::SerializeDataToString(std::string& text) const {
    // Built aside, so that missing constants leave the text as it was.
    const std::string calibMode = std::to_string(this->GetCalibMode());
    std::string record;
    for (int copy = 0; copy < 2; ++copy) {
        record += kPraefix;
        record += ' ';
        textFormOf(this->storedFunctionalConstants().get()).Serialize(record);
        textFormOf(this->storedPhysicalConstants().get()).Serialize(record);
        record += calibMode;
        record += ' ';
    }
    record += ' ';
    // Appends instead of assigning, so whatever the caller has already written stays in front.
    text += record;
}

}  // namespace detail

// Functional degrees of the two models.
namespace {
// These values reach TransformatorFunctionalDegree through the model constructors, and must agree
// with the RMLinear and RMQuadratic policies in the instantiations below.
constexpr std::int64_t kLinearDegree = 1;
constexpr std::int64_t kQuadraticDegree = 2;
}  // namespace

CalibrationTransformatorTravineLinear::CalibrationTransformatorTravineLinear(
    ICalibrationConstantsFunctionalTravinePtr functional,
    ICalibrationConstantsPhysicalTravinePtr physical)
    : TravineTransformator(kLinearDegree, std::move(functional), std::move(physical)) {}

CalibrationTransformatorTravineLinear::CalibrationTransformatorTravineLinear(
    const CalibrationTransformatorTravineLinear& other)
    : TravineTransformator(other) {}

// Copies through the model's own copy constructor, so the clone keeps the concrete type behind the
// ICloneable pointer.
std::unique_ptr<ICloneable> CalibrationTransformatorTravineLinear::Clone() const {
    return std::make_unique<CalibrationTransformatorTravineLinear>(*this);
}

CalibrationTransformatorTravineQuadratic::CalibrationTransformatorTravineQuadratic(
    ICalibrationConstantsFunctionalTravinePtr functional,
    ICalibrationConstantsPhysicalTravinePtr physical)
    : TravineTransformator(kQuadraticDegree, std::move(functional), std::move(physical)) {}

CalibrationTransformatorTravineQuadratic::CalibrationTransformatorTravineQuadratic(
    const CalibrationTransformatorTravineQuadratic& other)
    : TravineTransformator(other) {}

std::unique_ptr<ICloneable> CalibrationTransformatorTravineQuadratic::Clone() const {
    return std::make_unique<CalibrationTransformatorTravineQuadratic>(*this);
}

template class Transformator<CalibrationTransformatorTravineLinear,
                             RMInverse<RMLinear<NoSquareRoot>>, RILinear, ConstantsSettingNoAction>;
template class Transformator<CalibrationTransformatorTravineQuadratic,
                             RMInverse<RMQuadratic<NoSquareRoot>>, RILinear,
                             ConstantsSettingNoAction>;
// A further model needs its own pair of instantiations here, one of Transformator and one of
// TravineTransformator; without the latter, its constructors and output methods would be undefined
// at link time.
template class detail::TravineTransformator<CalibrationTransformatorTravineLinear,
                                            RMInverse<RMLinear<NoSquareRoot>>>;
template class detail::TravineTransformator<CalibrationTransformatorTravineQuadratic,
                                            RMInverse<RMQuadratic<NoSquareRoot>>>;

}  // namespace qorv::calibration::Transformation
