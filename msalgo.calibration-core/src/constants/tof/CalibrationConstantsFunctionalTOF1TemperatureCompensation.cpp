/*
 * Joins TOF1 constants with temperature compensation, so that a reference's coefficients can be
 * carried over to the temperatures held here. The coefficients sit in an owned object, tof1_,
 * while the base class keeps temperatures, correction factors and mode. In the text, the part of
 * tof1_ comes first and the compensation part follows.
 */
#include "qorv/calibration/Constants/CalibrationConstantsFunctionalTOF1TemperatureCompensation.hpp"

#include <stdexcept>

#include <boost/pointer_cast.hpp>

#include "qorv/diag/Raise.hpp"

namespace qorv::calibration::Constants {

using Self = CalibrationConstantsFunctionalTOF1TemperatureCompensation;

Self::CalibrationConstantsFunctionalTOF1TemperatureCompensation(
    double c0, double c1, double c2, const std::vector<double>& temperatures,
    const std::vector<double>& correctionFactors, int compensationMode)
    : TemperatureCompensationConstants(temperatures, correctionFactors, compensationMode),
      tof1_(std::make_unique<CalibrationConstantsFunctionalTOF1>(c0, c1, c2)) {}

// A unique_ptr cannot be copied, so the copy gets a TOF1 object of its own and later changes to
// one do not reach the other. Clone depends on this constructor.
Self::CalibrationConstantsFunctionalTOF1TemperatureCompensation(const Self& other)
    : TemperatureCompensationConstants(other),
      tof1_(std::make_unique<CalibrationConstantsFunctionalTOF1>(*other.tof1_)) {}

std::unique_ptr<ICloneable> Self::Clone() const {
    return std::make_unique<Self>(*this);
}

bool Self::IsEqual(const ICalibrationConstantsFunctionalPtr& other) const {
    const auto compensated =
        boost::dynamic_pointer_cast<ICalibrationConstantsFunctionalTemperatureCompensation>(other);
    // tof1_ checks that the other side offers the TOF1 interface and compares the coefficients
    // with tolerance; mode and temperatures must match exactly.
    return compensated && tof1_->IsEqual(other) &&
           compensated->GetCompensationMode() == GetCompensationMode() &&
           compensated->GetTemperatures() == GetTemperatures();
}

std::string Self::ToString() const {
    return tof1_->ToString() +
           compensationText("CalibrationConstantsFunctionalTOF1TemperatureCompensation", ", ");
}

void Self::AdaptToReference(ICalibrationConstantsFunctionalTemperatureCompensationPtr reference,
                            std::vector<double> referenceTemperatures,
                            std::vector<double> temperatureFactors) {
    // The parameter type promises temperature compensation but not TOF1 coefficients, hence the
    // cast. A null reference also ends in the error below.
    const auto tof1Reference =
        boost::dynamic_pointer_cast<ICalibrationConstantsFunctionalTOF1>(reference);
    if (!tof1Reference) {
        QORV_RAISE_TRACED(std::invalid_argument(
            "qorv::calibration::Transformation::CalibrationConstantsFunctionalTOF1Temperature"
            "Compensation::AdaptToReference: referenceConstants is not of type "
            "ICalibrationConstantsFunctionalTOF1"));
    }
    const std::size_t count = GetTemperatures().size();
    // Has to come before setAdaptedMode, which would treat a count of 0 as several temperatures.
    if (count == 0) {
        QORV_RAISE_TRACED(std::runtime_error(
            "CalibrationConstantsFunctionalTOF1TemperatureCompensation::AdaptToReference: empty "
            "temperatures vector"));
    }
    setAdaptedMode(count);
    // Keeps referenceFactor from indexing past either vector. On a mismatch the coefficients stay
    // as they are, but the mode has already changed.
    if (referenceTemperatures.size() != count || temperatureFactors.size() != count) {
        return;
    }
    const double k = referenceFactor(referenceTemperatures, temperatureFactors);
    // Through the computation views: c1 follows from a1 / k.
    const ICalibrationConstantsFunctionalComputationQuadratic& from = *tof1Reference;
    ICalibrationConstantsFunctionalComputationQuadratic& to = *this;
    // c0 is carried over unscaled, the other two are divided: with k = 1.25, a1 = 10 and c2 = 5
    // become 8 and 4.
    to.SetC0(from.GetC0());
    to.SetC1(from.GetC1() / k);
    to.SetC2(from.GetC2() / k);
}

void Self::Serialize(std::string& text) const {
    tof1_->Serialize(text);
    serializeCompensation(text, GetC0(), GetComputationC1(), GetC2());
}

std::string Self::Deserialize(const std::string& text) {
    // The inner call consumes the TOF1 values and returns the remainder, which the compensation
    // part then parses; this mirrors the order in Serialize.
    return deserializeCompensation(tof1_->Deserialize(text));
}

}  // namespace qorv::calibration::Constants
