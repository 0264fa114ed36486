/*
 * Implements two FTMS calibration models, which share a template for the raw mode, the text output
 * and the choice of blob type. The raw mode and the flag behind the blob type live in the
 * functional constants, so the methods reach them by casting the stored constants to an FTMS
 * interface. Each model adds its own cloning, blob writing and data text, and both write their
 * data record twice. The explicit instantiations at the end generate the template code for exactly
 * these two models.
 */
#include "qorv/calibration/Transformation/CalibrationTransformatorFTMS.hpp"

#include <stdexcept>
#include <utility>

#include <boost/pointer_cast.hpp>

#include "qorv/calibration/ICalibrationConstantsFunctionalFTMS.hpp"
#include "qorv/calibration/ICalibrationConstantsFunctionalFTMS04.hpp"
#include "qorv/calibration/ICalibrationConstantsFunctionalFTMS1356.hpp"
#include "qorv/calibration/ICalibrationConstantsPhysicalFTMS.hpp"
#include "qorv/diag/Raise.hpp"
#include "serialization/TextForm.hpp"
#include "transformation/ModelText.hpp"
#include "transformation/TransformatorImpl.hpp"
#include "transformation/serialization/TransformatorBlobSerialization.hpp"

namespace qorv::calibration::Transformation {

namespace {

// The blob type tells the two variants apart: GetBlobType picks the second value when the
// functional constants have their FTMS flag set.
constexpr std::uint16_t kBlobType = 0x0101;
constexpr std::uint16_t kFlaggedBlobType = 0x0102;
// The FTMS text form closes on a line of its own.
constexpr const char* kClosing = "\n] \n";

// Returns a reference into the stored constants, so changes made through it persist. The cast
// gives null both for an empty pointer and for constants of another kind, and either case raises a
// logic_error.
ICalibrationConstantsFunctionalFTMS& requireFtms(const ICalibrationConstantsFunctionalPtr& f) {
    auto* ftms = dynamic_cast<ICalibrationConstantsFunctionalFTMS*>(f.get());
    if (ftms == nullptr) {
        QORV_RAISE_TRACED(std::logic_error("FTMS calibration holds no FTMS functional constants"));
    }
    return *ftms;
}

}  // namespace

namespace detail {

template <class Model, class RawMassPolicy, class FtmsInterface>
FtmsTransformator<Model, RawMassPolicy, FtmsInterface>::FtmsTransformator(
    ICalibrationConstantsFunctionalPtr functional, ICalibrationConstantsPhysicalPtr physical)
    : Base(std::move(functional), std::move(physical)) {}

template <class Model, class RawMassPolicy, class FtmsInterface>
FtmsTransformator<Model, RawMassPolicy, FtmsInterface>::FtmsTransformator(
    const FtmsTransformator& other)
    : Base(other) {}

template <class Model, class RawMassPolicy, class FtmsInterface>
int FtmsTransformator<Model, RawMassPolicy, FtmsInterface>::GetFtmsRawMode() const {
    return requireFtms(this->storedFunctionalConstants()).GetFtmsRawMode();
}

template <class Model, class RawMassPolicy, class FtmsInterface>
void FtmsTransformator<Model, RawMassPolicy, FtmsInterface>::SetFtmsRawMode(
    const int& ftmsRawMode) {
    // Writes into the functional constants object, so anything else that shares this object sees
    // the new mode as well.
    requireFtms(this->storedFunctionalConstants()).SetFtmsRawMode(ftmsRawMode);
}

template <class Model, class RawMassPolicy, class FtmsInterface>
std::string FtmsTransformator<Model, RawMassPolicy, FtmsInterface>::ToString() const {
    // The temporary string behind c_str() lives until modelText has returned, so the pointer stays
    // valid for the whole call.
    return modelText<typename Model::FunctionalInterface, ICalibrationConstantsPhysicalFTMS>(
        (std::string(Model::kClassName) + "[ ").c_str(), kPraefix,
        this->storedFunctionalConstants(), this->storedPhysicalConstants(),
        this->storedMeasurementModeInfo(), this->GetIndexOffset(), kClosing);
}

template <class Model, class RawMassPolicy, class FtmsInterface>
std::uint16_t FtmsTransformator<Model, RawMassPolicy, FtmsInterface>::GetBlobType() const {
    // Unlike requireFtms, this does not raise an error: absent constants or constants of another
    // kind count as unflagged and give kBlobType.
    const auto* ftms = dynamic_cast<const ICalibrationConstantsFunctionalFTMS*>(
        this->storedFunctionalConstants().get());
    return ftms != nullptr && ftms->IsFtmsFlagSet() ? kFlaggedBlobType : kBlobType;
}

template <class Model, class RawMassPolicy, class FtmsInterface>
void FtmsTransformator<Model, RawMassPolicy, FtmsInterface>::SerializeToString(
    std::string& text) const {
    SerializeTransformatorTemplate(*this, text);
}

}  // namespace detail

CalibrationTransformatorFTMS04::CalibrationTransformatorFTMS04(
    ICalibrationConstantsFunctionalPtr functional, ICalibrationConstantsPhysicalPtr physical)
    : FtmsTransformator(std::move(functional), std::move(physical)) {}

CalibrationTransformatorFTMS04::CalibrationTransformatorFTMS04(
    const CalibrationTransformatorFTMS04& other)
    : FtmsTransformator(other) {}

std::unique_ptr<ICloneable> CalibrationTransformatorFTMS04::Clone() const {
    return std::make_unique<CalibrationTransformatorFTMS04>(*this);
}

void CalibrationTransformatorFTMS04::SerializeToBlob(std::vector<unsigned char>& blob) const {
    // The type is checked before anything is written, so a mismatch leaves the caller's blob
    // untouched.
    if (dynamic_cast<const ICalibrationConstantsFunctionalFTMS04*>(
            storedFunctionalConstants().get()) == nullptr) {
        QORV_RAISE_TRACED(std::runtime_error(
            "CalibrationTransformatorFTMS04::SerializeToBlob: expected functional constants to be "
            "of type ICalibrationConstantsFunctionalFTMS04. Dynamic cast failed."));
    }
    SerializeFTMSTransformatorToBlob(*this, blob);
}

// Builds prefix, space, functional constants and physical constants twice in a row, then closes
// with a single space. The loop itself puts no separator between the two copies.
void CalibrationTransformatorFTMS04::SerializeDataToString(std::string& text) const {
    std::string record;
    for (int copy = 0; copy < 2; ++copy) {
        record += kPraefix;
        record += ' ';
        detail::textFormOf(storedFunctionalConstants().get()).Serialize(record);
        detail::textFormOf(storedPhysicalConstants().get()).Serialize(record);
    }
    record += ' ';
    // The text is extended only once the record is complete, so an error raised while serializing
    // the constants leaves it unchanged.
    text += record;
}

CalibrationTransformatorFTMS15::CalibrationTransformatorFTMS15(
    ICalibrationConstantsFunctionalPtr functional, ICalibrationConstantsPhysicalPtr physical)
    : FtmsTransformator(std::move(functional), std::move(physical)) {}

// A handwritten copy constructor copies only what its list names, so a member added to this class
// must be added here too.
CalibrationTransformatorFTMS15::CalibrationTransformatorFTMS15(
    const CalibrationTransformatorFTMS15& other)
    : FtmsTransformator(other), quadraticFlag_(other.quadraticFlag_) {}

std::unique_ptr<ICloneable> CalibrationTransformatorFTMS15::Clone() const {
    return std::make_unique<CalibrationTransformatorFTMS15>(*this);
}

void CalibrationTransformatorFTMS15::SerializeToBlob(std::vector<unsigned char>& blob) const {
    SerializeFTMSTransformatorToBlob(*this, blob);
}

// Needs both kinds of constants, because the record mixes values from the two. Both casts are
// checked together before the text is touched, and null constants fail in the same way as
// constants of the wrong type.
void CalibrationTransformatorFTMS15::SerializeDataToString(std::string& text) const {
    const auto* functional = dynamic_cast<const ICalibrationConstantsFunctionalFTMS1356*>(
        storedFunctionalConstants().get());
    const auto* physical =
        dynamic_cast<const ICalibrationConstantsPhysicalFTMS*>(storedPhysicalConstants().get());
    if (functional == nullptr || physical == nullptr) {
        QORV_RAISE_TRACED(std::invalid_argument(
            "CalibrationTransformatorFTMS15::SerializeDataToString: needs FTMS1356 functional and "
            "FTMS physical constants"));
    }
    // The order of the nine values is part of the text format: the size from the physical
    // constants stands between the quadratic flag and the calibration mode, both from the
    // functional constants. The flag is written as 1 or 0.
    std::string values = std::string(kPraefix) + ' ';
    ::qorv::calibration::detail::appendValues(
        values, functional->GetAlpha(), functional->GetBeta(), functional->GetFreqHigh(),
        functional->IsQuadraticFlagSet() ? 1 : 0, physical->GetSize(), functional->GetCalibMode(),
        functional->GetFtmsRawMode(), physical->GetFreqLow(), physical->GetFreqWidth());
    // Both copies start with the prefix and a space, and the single closing space follows the
    // second one.
    text += values;
    text += values;
    text += ' ';
}

// The FtmsTransformator member templates are defined in this source file, so other translation
// units can link to them only through explicit instantiations. A further model needs its own pair,
// with the same raw-mass policy in both.
template class Transformator<CalibrationTransformatorFTMS04, RMReciprocal<RMLinear<NoSquareRoot>>,
                             detail::FtmsIndexPolicy, ConstantsSettingAdjustForFTMS>;
template class Transformator<CalibrationTransformatorFTMS15, RMReciprocal<RMQuadraticTilt>,
                             detail::FtmsIndexPolicy, ConstantsSettingAdjustForFTMS>;
template class detail::FtmsTransformator<CalibrationTransformatorFTMS04,
                                         RMReciprocal<RMLinear<NoSquareRoot>>,
                                         ICalibrationTransformatorFTMS>;
template class detail::FtmsTransformator<CalibrationTransformatorFTMS15,
                                         RMReciprocal<RMQuadraticTilt>,
                                         ICalibrationTransformatorFTMSQuadratic>;

}  // namespace qorv::calibration::Transformation
