/*
 * Adds temperature compensation to the TOF2 constants by inheriting from both parts, and adapts
 * them to a reference of TOF2 or TOF1 kind. AdaptToReference gathers the reference's coefficients
 * in one struct, checks the temperatures, computes the divisor k and writes the scaled values
 * through the computation view. The text is the TOF2 part followed by the compensation part.
 */
#include "qorv/calibration/Constants/CalibrationConstantsFunctionalTOF2TemperatureCompensation.hpp"

#include <stdexcept>
#include <string>

#include <boost/pointer_cast.hpp>

#include "qorv/calibration/ICalibrationConstantsFunctionalTOF1.hpp"
#include "qorv/diag/Raise.hpp"

namespace qorv::calibration::Constants {

using Self = CalibrationConstantsFunctionalTOF2TemperatureCompensation;

namespace {

// The reference's coefficients as the computation views give them (a1 in place of c1).
struct ReferenceCoefficients {
    double c0;
    double a1;
    double c2;
    double c3;
    double c4;
};

}  // namespace

Self::CalibrationConstantsFunctionalTOF2TemperatureCompensation(
    double c0, double c1, double c2, double c3, double c4, const std::vector<double>& temperatures,
    const std::vector<double>& correctionFactors, int compensationMode)
    : TemperatureCompensationConstants(temperatures, correctionFactors, compensationMode),
      CalibrationConstantsFunctionalTOF2(c0, c1, c2, c3, c4) {}

// Needed although the base has a Clone: the inherited one would copy just the TOF2 part and lose
// the compensation data.
std::unique_ptr<ICloneable> Self::Clone() const {
    return std::make_unique<Self>(*this);
}

bool Self::IsEqual(const ICalibrationConstantsFunctionalPtr& other) const {
    // Casts to this class, not to an interface, so a plain TOF2 object does not equal this one.
    const auto same = boost::dynamic_pointer_cast<Self>(other);
    // The class name in front selects the base version; an unqualified call would come back to
    // this method without end.
    return same && CalibrationConstantsFunctionalTOF2::IsEqual(other) &&
           same->GetCompensationMode() == GetCompensationMode() &&
           same->GetTemperatures() == GetTemperatures() &&
           same->GetCorrectionFactors() == GetCorrectionFactors();
}

std::string Self::ToString() const {
    return CalibrationConstantsFunctionalTOF2::ToString() +
           compensationText("CalibrationConstantsFunctionalTOF2TemperatureCompensation", " ");
}

void Self::AdaptToReference(ICalibrationConstantsFunctionalTemperatureCompensationPtr reference,
                            std::vector<double> referenceTemperatures,
                            std::vector<double> temperatureFactors) {
    ReferenceCoefficients from{};
    // TOF2 is tried first, so a reference that offers both interfaces also contributes its c3 and
    // c4.
    if (const auto tof2 =
            boost::dynamic_pointer_cast<ICalibrationConstantsFunctionalTOF2>(reference)) {
        // Read through this view, GetC1 gives a1, whereas on tof2 itself it gives c1. c4 is taken
        // from tof2 directly.
        const ICalibrationConstantsFunctionalComputationCubic& view = *tof2;
        from = {view.GetC0(), view.GetC1(), view.GetC2(), view.GetC3(), tof2->GetC4()};
    } else if (const auto tof1 =
                   boost::dynamic_pointer_cast<ICalibrationConstantsFunctionalTOF1>(reference)) {
        const ICalibrationConstantsFunctionalComputationQuadratic& view = *tof1;
        // A TOF1 reference has no higher terms; the zeros later overwrite whatever c3 and c4 this
        // object held.
        from = {view.GetC0(), view.GetC1(), view.GetC2(), 0.0, 0.0};
    } else {
        // A null reference also arrives here, as both casts give null.
        QORV_RAISE_TRACED(std::invalid_argument(
            "qorv::calibration::Transformation::CalibrationConstantsFunctionalTOF2Temperature"
            "Compensation::AdaptToReference:  is not of type ICalibrationConstantsFunctionalTOF1"));
    }
    const std::size_t count = GetTemperatures().size();
    if (count == 0) {
        QORV_RAISE_TRACED(std::runtime_error(
            "CalibrationConstantsFunctionalTOF2TemperatureCompensation::AdaptToReference: "
            "Temperature vector is empty."));
    }
    // Takes effect before the size check, so the new mode stays even when the mismatch below
    // raises an error.
    setAdaptedMode(count);
    // Both vectors are indexed by the temperature count in referenceFactor, so their sizes must
    // equal it. The TOF1 variant returns quietly in this case, while this one raises an error.
    if (referenceTemperatures.size() != count || temperatureFactors.size() != count) {
        QORV_RAISE_TRACED(std::runtime_error(
            "CalibrationConstantsFunctionalTOF2TemperatureCompensation::AdaptToReference: "
            "Parameter vectors have inappropriate size: \t\t\t\t\t\t\t\t\t\t\t m_measTemp.size() "
            "= " +
            std::to_string(count) +
            ", referenceTemperatures.size() = " + std::to_string(referenceTemperatures.size()) +
            ", temperatureFactors.size() = " + std::to_string(temperatureFactors.size())));
    }
    // With temperatures 20 and 28, references 25 and 30 and factors 40 and 50, the sum is 5 * 40 +
    // 2 * 50 = 300 and k is 1.0003.
    const double k = referenceFactor(referenceTemperatures, temperatureFactors);
    // Through this view SetC1 takes a1 and converts it to the stored c1; called on the object
    // itself it would take c1.
    ICalibrationConstantsFunctionalComputationCubic& to = *this;
    // c0 and c4 are carried over unscaled, the three between them are divided by k: with k = 1.25,
    // a c3 of 5 becomes 4.
    to.SetC0(from.c0);
    to.SetC1(from.a1 / k);
    to.SetC2(from.c2 / k);
    to.SetC3(from.c3 / k);
    SetC4(from.c4);
}

void Self::Serialize(std::string& text) const {
    CalibrationConstantsFunctionalTOF2::Serialize(text);
    // The second coefficient is passed here as a1, while the TOF2 part before it holds c1.
    serializeCompensation(text, GetC0(), GetComputationC1(), GetC2());
}

std::string Self::Deserialize(const std::string& text) {
    // The TOF2 part must be read first, since its returned remainder is where the compensation
    // mode begins.
    return deserializeCompensation(CalibrationConstantsFunctionalTOF2::Deserialize(text));
}

}  // namespace qorv::calibration::Constants
