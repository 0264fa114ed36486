/*
 * Implements the part that mass calibration models share: owning the constants, keeping the
 * formulas in step with them, and converting whole vectors. Constants are cloned on the way in and
 * on the way out, so callers do not share them with the model. Each setter stores its clone,
 * informs the constants policy and then refreshes the formula part that depends on it; code that
 * changes the physical constants in place must refresh the raw-index formula afterwards. The
 * vector methods wrap the model in a functor and leave the loop to the batch helpers.
 */
#pragma once

// Member definitions of Transformator. Include only in the source of a model, which then
// instantiates its Transformator explicitly.

#include <cmath>
#include <stdexcept>
#include <utility>

#include "qorv/calibration/Clone.hpp"
#include "qorv/calibration/Functors/BatchTransformation.hpp"
#include "qorv/calibration/Functors/TransformFunctors.hpp"
#include "qorv/calibration/ICalibrationConstantsFunctional.hpp"
#include "qorv/calibration/ICalibrationConstantsPhysical.hpp"
#include "qorv/calibration/IMeasurementModeInfo.hpp"
#include "qorv/calibration/Transformation/Transformator.hpp"
#include "qorv/diag/Raise.hpp"

namespace qorv::calibration::Transformation {

namespace detail {

// Equal halves of two calibrations: both unset, or both set and equal by `theirs`' IsEqual.
template <class Ptr>
bool constantsEqual(const Ptr& theirs, const Ptr& ours) {
    // One half set and the other unset counts as different; past this check both pointers can be
    // dereferenced.
    if (!theirs || !ours) {
        return !theirs && !ours;
    }
    return theirs->IsEqual(ours);
}

// An unset pointer stays unset instead of being passed to clone(). Otherwise the clone gets a new
// owner, separate from `object`.
template <class T>
boost::shared_ptr<T> cloneOrEmpty(const boost::shared_ptr<T>& object) {
    if (!object) {
        return {};
    }
    return boost::shared_ptr<T>(clone(object));
}

}  // namespace detail

// Shorthand for the template header and class name of the definitions below. Both macros are
// undefined at the end so that they do not leak into the including source.
#define QORV_TRANSFORMATOR_TEMPLATE \
    template <class Model, class RawMassPolicy, class RawIndexPolicy, class ConstantsSettingPolicy>
#define QORV_TRANSFORMATOR \
    Transformator<Model, RawMassPolicy, RawIndexPolicy, ConstantsSettingPolicy>

QORV_TRANSFORMATOR_TEMPLATE
QORV_TRANSFORMATOR::Transformator(ICalibrationConstantsFunctionalPtr functional,
                                  ICalibrationConstantsPhysicalPtr physical) {
    // The qualified calls bind to this class and not to an override, as the derived model is not
    // constructed yet. Functional constants go first, so during that call the constants policy
    // sees no physical constants; the second call shows it both.
    Transformator::SetFunctionalConstants(functional);
    Transformator::SetPhysicalConstants(physical);
}

QORV_TRANSFORMATOR_TEMPLATE
QORV_TRANSFORMATOR::Transformator(ICalibrationConstantsFunctionalPtr functional,
                                  ICalibrationConstantsPhysicalPtr physical, double indexOffset,
                                  IMeasurementModeInfoPtr modeInfo)
    : Transformator(std::move(functional), std::move(physical)) {
    Transformator::SetMeasurementModeInfo(modeInfo);
    // Written directly into the formulas, the one place where the offset is kept.
    formulas_.indexOffset = indexOffset;
}

// Goes through the getters and setters instead of copying members, so the new object owns its own
// clones. The policies are not copied from `other`; the setters feed them the constants again.
QORV_TRANSFORMATOR_TEMPLATE
QORV_TRANSFORMATOR::Transformator(const Transformator& other)
    : Transformator(other.GetFunctionalConstants(), other.GetPhysicalConstants(),
                    other.GetIndexOffset(), other.GetMeasurementModeInfo()) {}

QORV_TRANSFORMATOR_TEMPLATE
const ICalibrationConstantsFunctional& QORV_TRANSFORMATOR::requireFunctional() const {
    if (!functional_) {
        QORV_RAISE_TRACED(std::logic_error("calibration holds no functional constants"));
    }
    return *functional_;
}

// Reuses the const version and its check. Removing const is allowed here because this object is
// not const and the pointer refers to non-const constants.
QORV_TRANSFORMATOR_TEMPLATE
ICalibrationConstantsFunctional& QORV_TRANSFORMATOR::requireFunctional() {
    return const_cast<ICalibrationConstantsFunctional&>(std::as_const(*this).requireFunctional());
}

QORV_TRANSFORMATOR_TEMPLATE
int QORV_TRANSFORMATOR::GetCalibrationType() const {
    return requireFunctional().GetCalibrationType();
}

// Changes to the returned clone do not reach this model; pass it to SetFunctionalConstants to
// apply them. Unset constants give an empty pointer.
QORV_TRANSFORMATOR_TEMPLATE
ICalibrationConstantsFunctionalPtr QORV_TRANSFORMATOR::GetFunctionalConstants() const {
    return detail::cloneOrEmpty(functional_);
}

QORV_TRANSFORMATOR_TEMPLATE
void QORV_TRANSFORMATOR::SetFunctionalConstants(
    const ICalibrationConstantsFunctionalPtr& functional) {
    // An empty pointer is ignored and the present constants stay, so this setter cannot clear
    // them.
    if (!functional) {
        return;
    }
    functional_ = ICalibrationConstantsFunctionalPtr(clone(functional));
    // The policy is called before the formula update, so the formula reads the constants as the
    // policy leaves them. `physical_` may still be empty at this point.
    constantsSetting_.OnConstantsSet(functional_, physical_);
    formulas_.rawMass.UpdateFunctionalConstants(functional_);
}

QORV_TRANSFORMATOR_TEMPLATE
ICalibrationConstantsPhysicalPtr QORV_TRANSFORMATOR::GetPhysicalConstants() const {
    return detail::cloneOrEmpty(physical_);
}

// Mirrors SetFunctionalConstants, empty pointer included, but refreshes the raw-index part, since
// that is the one fed from the physical constants.
QORV_TRANSFORMATOR_TEMPLATE
void QORV_TRANSFORMATOR::SetPhysicalConstants(const ICalibrationConstantsPhysicalPtr& physical) {
    if (!physical) {
        return;
    }
    physical_ = ICalibrationConstantsPhysicalPtr(clone(physical));
    constantsSetting_.OnConstantsSet(functional_, physical_);
    formulas_.rawIndex.UpdatePhysicalConstants(physical_);
}

QORV_TRANSFORMATOR_TEMPLATE
IMeasurementModeInfoPtr QORV_TRANSFORMATOR::GetMeasurementModeInfo() const {
    return detail::cloneOrEmpty(modeInfo_);
}

// Unlike the constants setters, an empty pointer here clears the stored information.
QORV_TRANSFORMATOR_TEMPLATE
void QORV_TRANSFORMATOR::SetMeasurementModeInfo(const IMeasurementModeInfoPtr& modeInfo) {
    modeInfo_ = detail::cloneOrEmpty(modeInfo);
}

QORV_TRANSFORMATOR_TEMPLATE
int QORV_TRANSFORMATOR::GetCalibMode() const {
    return requireFunctional().GetCalibMode();
}

// Changes the held constants in place and raises std::logic_error when there are none.
QORV_TRANSFORMATOR_TEMPLATE
void QORV_TRANSFORMATOR::SetCalibMode(const int& calibMode) {
    requireFunctional().SetCalibMode(calibMode);
}

// The other object must be of this model's type or derived from it; an empty pointer fails that
// cast and gives false. Just the two sets of constants are compared: index offset and
// measurement-mode information do not count.
QORV_TRANSFORMATOR_TEMPLATE
bool QORV_TRANSFORMATOR::IsEqual(ICalibrationTransformatorPtr other) const {
    if (dynamic_cast<const Model*>(other.get()) == nullptr) {
        return false;
    }
    return detail::constantsEqual(other->GetFunctionalConstants(), functional_) &&
           detail::constantsEqual(other->GetPhysicalConstants(), physical_);
}

QORV_TRANSFORMATOR_TEMPLATE
void QORV_TRANSFORMATOR::AssimilateIndexOffset() {
    // The offset moves from the formulas into the constants. It is read first, given to whichever
    // halves exist and then zeroed, as it would otherwise be applied twice.
    const double offset = formulas_.indexOffset;
    if (physical_) {
        physical_->AssimilateIndexOffset(offset);
    }
    if (functional_) {
        functional_->AssimilateIndexOffset(offset);
    }
    formulas_.indexOffset = 0.0;
    // Comes after the physical constants have taken in the offset, so that the raw-index formula
    // works from the new values.
    formulas_.rawIndex.UpdatePhysicalConstants(physical_);
}

QORV_TRANSFORMATOR_TEMPLATE
void QORV_TRANSFORMATOR::AdaptRawOffset(double first, double second) {
    if (!physical_) {
        QORV_RAISE_TRACED(std::logic_error("calibration holds no physical constants"));
    }
    // Change first, refresh second: in the reverse order the raw-index formula would be given the
    // constants before the shift.
    physical_->AdaptRawOffset(first, second);
    formulas_.rawIndex.UpdatePhysicalConstants(physical_);
}

// Overwrites the masses with their raw values. As in the other vector methods, the functor is
// given `this` and exists just for the call.
QORV_TRANSFORMATOR_TEMPLATE
void QORV_TRANSFORMATOR::MassToRaw(std::vector<double>& values) const {
    Functors::BatchTransformation(Functors::MassRawTransformFunctor<Transformator>(this), values);
}

QORV_TRANSFORMATOR_TEMPLATE
void QORV_TRANSFORMATOR::MassToRaw(const std::vector<double>& masses,
                                   std::vector<double>& raws) const {
    Functors::BatchTransformation(Functors::MassRawTransformFunctor<Transformator>(this), masses,
                                  raws);
}

QORV_TRANSFORMATOR_TEMPLATE
void QORV_TRANSFORMATOR::RawToMass(std::vector<double>& values) const {
    Functors::BatchTransformation(Functors::RawMassTransformFunctor<Transformator>(this), values);
}

QORV_TRANSFORMATOR_TEMPLATE
void QORV_TRANSFORMATOR::RawToMass(const std::vector<double>& raws,
                                   std::vector<double>& masses) const {
    Functors::BatchTransformation(Functors::RawMassTransformFunctor<Transformator>(this), raws,
                                  masses);
}

// Delivers whole-number indices; MassToDIndex is the counterpart that keeps the fraction.
QORV_TRANSFORMATOR_TEMPLATE
void QORV_TRANSFORMATOR::MassToIndex(const std::vector<double>& masses,
                                     std::vector<std::int32_t>& indices) const {
    Functors::BatchTransformation(Functors::MassIndexTransformFunctor<Transformator>(this), masses,
                                  indices);
}

QORV_TRANSFORMATOR_TEMPLATE
void QORV_TRANSFORMATOR::MassToDIndex(std::vector<double>& values) const {
    Functors::BatchTransformation(Functors::MassDIndexTransformFunctor<Transformator>(this),
                                  values);
}

QORV_TRANSFORMATOR_TEMPLATE
void QORV_TRANSFORMATOR::MassToDIndex(const std::vector<double>& masses,
                                      std::vector<double>& dIndices) const {
    Functors::BatchTransformation(Functors::MassDIndexTransformFunctor<Transformator>(this), masses,
                                  dIndices);
}

QORV_TRANSFORMATOR_TEMPLATE
void QORV_TRANSFORMATOR::DIndexToMass(std::vector<double>& values) const {
    Functors::BatchTransformation(Functors::DIndexMassTransformFunctor<Transformator>(this),
                                  values);
}

QORV_TRANSFORMATOR_TEMPLATE
void QORV_TRANSFORMATOR::DIndexToMass(const std::vector<double>& dIndices,
                                      std::vector<double>& masses) const {
    Functors::BatchTransformation(Functors::DIndexMassTransformFunctor<Transformator>(this),
                                  dIndices, masses);
}

// Needs no input vector, as the indices are generated from the two bounds, which go to
// RangeTransformation unchanged.
QORV_TRANSFORMATOR_TEMPLATE
void QORV_TRANSFORMATOR::IndexRangeToMass(std::int32_t first, std::int32_t last,
                                          std::vector<double>& masses) const {
    Functors::RangeTransformation(Functors::IndexMassTransformFunctor<Transformator>(this), first,
                                  last, masses);
}

QORV_TRANSFORMATOR_TEMPLATE
void QORV_TRANSFORMATOR::IndexToMass(const std::vector<std::int32_t>& indices,
                                     std::vector<double>& masses) const {
    Functors::BatchTransformation(Functors::IndexMassTransformFunctor<Transformator>(this), indices,
                                  masses);
}

// Converts a width by mapping both edges of a window centred on `mass`, because the relation
// between index and mass need not be linear.
QORV_TRANSFORMATOR_TEMPLATE
double QORV_TRANSFORMATOR::IndexWidthToMassWidth(double mass, double indexWidth) const {
    const double centre = MassToDIndex(mass);
    double low = centre - indexWidth * 0.5;
    double high = centre + indexWidth * 0.5;
    // Moves a window that begins below index 0 upwards without changing its width: centre 3 and
    // width 10 give -2 to 8, which becomes 0 to 10.
    if (low < 0.0) {
        high = high - low;
        low = 0.0;
    }
    // The absolute value keeps the width positive for models in which mass falls as the index
    // grows.
    return std::abs(DIndexToMass(high) - DIndexToMass(low));
}

// Counterpart of IndexWidthToMassWidth, with the window laid out in mass and its edges mapped to
// fractional indices.
QORV_TRANSFORMATOR_TEMPLATE
double QORV_TRANSFORMATOR::MassWidthToIndexWidth(double mass, double massWidth) const {
    double low = mass - massWidth * 0.5;
    double high = mass + massWidth * 0.5;
    const double massOfIndexZero = IndexToMass(0);
    // Keeps the window from starting below the mass of index 0. If that mass is 100, a mass of 101
    // with width 4 gives 99 to 103, which is moved to 100 to 104.
    if (massOfIndexZero >= low) {
        low = massOfIndexZero;
        high = massOfIndexZero + massWidth;
    }
    return std::abs(MassToDIndex(high) - MassToDIndex(low));
}

QORV_TRANSFORMATOR_TEMPLATE
void QORV_TRANSFORMATOR::IndexToRaw(const std::vector<std::int32_t>& indices,
                                    std::vector<double>& raws) const {
    Functors::BatchTransformation(Functors::IndexRawTransformFunctor<Transformator>(this), indices,
                                  raws);
}

// In-place form: the fractional indices are replaced by raw values in the same vector.
QORV_TRANSFORMATOR_TEMPLATE
void QORV_TRANSFORMATOR::DIndexToRaw(std::vector<double>& values) const {
    Functors::BatchTransformation(Functors::DIndexRawTransformFunctor<Transformator>(this), values);
}

QORV_TRANSFORMATOR_TEMPLATE
void QORV_TRANSFORMATOR::DIndexToRaw(const std::vector<double>& dIndices,
                                     std::vector<double>& raws) const {
    Functors::BatchTransformation(Functors::DIndexRawTransformFunctor<Transformator>(this),
                                  dIndices, raws);
}

// Integer counterpart of RawToDIndex, with a separate output vector because the element type
// changes.
QORV_TRANSFORMATOR_TEMPLATE
void QORV_TRANSFORMATOR::RawToIndex(const std::vector<double>& raws,
                                    std::vector<std::int32_t>& indices) const {
    Functors::BatchTransformation(Functors::RawIndexTransformFunctor<Transformator>(this), raws,
                                  indices);
}

QORV_TRANSFORMATOR_TEMPLATE
void QORV_TRANSFORMATOR::RawToDIndex(std::vector<double>& values) const {
    Functors::BatchTransformation(Functors::RawDIndexTransformFunctor<Transformator>(this), values);
}

// Leaves the raw values untouched and writes fractional indices to the second vector.
QORV_TRANSFORMATOR_TEMPLATE
void QORV_TRANSFORMATOR::RawToDIndex(const std::vector<double>& raws,
                                     std::vector<double>& dIndices) const {
    Functors::BatchTransformation(Functors::RawDIndexTransformFunctor<Transformator>(this), raws,
                                  dIndices);
}

#undef QORV_TRANSFORMATOR
#undef QORV_TRANSFORMATOR_TEMPLATE

}  // namespace qorv::calibration::Transformation
