/*
 * Supplies the copying, text output and block output that the time-of-flight models inherit. Self
 * names the concrete model and Family the tag, the block types and the block writer, while the
 * constants and mode information are read from the base class at call time. Range queries go the
 * other way, down to the model's own monotonicMassRange.
 */
#pragma once

// Member definitions of TimeOfFlightTransformator. Include only in the
// source of a time-of-flight model, which instantiates its templates explicitly.

#include "qorv/calibration/ICalibrationConstantsFunctionalTOF1.hpp"
#include "qorv/calibration/ICalibrationConstantsFunctionalTOF2.hpp"
#include "qorv/calibration/ICalibrationConstantsPhysicalTOF.hpp"
#include "qorv/calibration/Transformation/TimeOfFlightTransformator.hpp"
#include "transformation/TransformatorImpl.hpp"
#include "transformation/serialization/TransformatorSerialization.hpp"
#include "transformation/tof/TimeOfFlightSupport.hpp"

namespace qorv::calibration::Transformation {

// The cast requires Self to be the object's real class, since a class derived further would lose
// its added part in the copy. Copying runs through Self's copy constructor, which takes care of a
// model's own members.
template <class Self, class RawMassPolicy, class Family, std::int64_t Degree>
std::unique_ptr<ICloneable> TimeOfFlightTransformator<Self, RawMassPolicy, Family, Degree>::Clone()
    const {
    return std::make_unique<Self>(static_cast<const Self&>(*this));
}

template <class Self, class RawMassPolicy, class Family, std::int64_t Degree>
std::string TimeOfFlightTransformator<Self, RawMassPolicy, Family, Degree>::ToString() const {
    // Kept in a local because modelText gets a bare character pointer, which must stay valid
    // during the call.
    const std::string name = std::string(Self::kTextName) + "[ ";
    return detail::modelText<typename Family::Functional, ICalibrationConstantsPhysicalTOF>(
        name.c_str(), Family::kTag, this->storedFunctionalConstants(),
        this->storedPhysicalConstants(), this->storedMeasurementModeInfo(), this->GetIndexOffset());
}

// The acceptable error has no influence here. A model that must honour it overrides this method,
// as the cubic TOF2 model does.
template <class Self, class RawMassPolicy, class Family, std::int64_t Degree>
ICalibrationTransformator::MassRange
TimeOfFlightTransformator<Self, RawMassPolicy, Family, Degree>::usableMassRange(double m0,
                                                                                double) const {
    return this->monotonicMassRange(m0);
}

template <class Self, class RawMassPolicy, class Family, std::int64_t Degree>
void TimeOfFlightTransformator<Self, RawMassPolicy, Family, Degree>::SerializeToBlob(
    std::vector<unsigned char>& blob) const {
    Family::writeBlob(*this, blob);
}

// Derived from the stored constants and mode information on request, so replacing either can
// change the type.
template <class Self, class RawMassPolicy, class Family, std::int64_t Degree>
std::uint16_t TimeOfFlightTransformator<Self, RawMassPolicy, Family, Degree>::GetBlobType() const {
    return detail::blobTypeOf(this->storedFunctionalConstants(), this->storedMeasurementModeInfo(),
                              Family::kBlobTypes);
}

template <class Self, class RawMassPolicy, class Family, std::int64_t Degree>
void TimeOfFlightTransformator<Self, RawMassPolicy, Family, Degree>::SerializeToString(
    std::string& text) const {
    SerializeTransformatorTemplate(*this, text);
}

template <class Self, class RawMassPolicy, class Family, std::int64_t Degree>
std::string
TimeOfFlightTransformator<Self, RawMassPolicy, Family, Degree>::GetSerializationPraefix() const {
    return Family::kTag;
}

// The tag equals the one from GetSerializationPraefix, and the constants go in twice, physical
// before functional.
template <class Self, class RawMassPolicy, class Family, std::int64_t Degree>
void TimeOfFlightTransformator<Self, RawMassPolicy, Family, Degree>::SerializeDataToString(
    std::string& text) const {
    detail::appendTimeOfFlightData(text, Family::kTag, this->storedPhysicalConstants(),
                                   this->storedFunctionalConstants());
}

}  // namespace qorv::calibration::Transformation
