/*
 * Holds the coefficients c0, c1 and c2 and the calibration mode of a TOF function. The second
 * coefficient has two forms: c1, which is stored and serialized, and a1, which the computation
 * accessors convert on each call, so the two cannot drift apart.
 */
#include "qorv/calibration/Constants/CalibrationConstantsFunctionalTOF1.hpp"

#include <sstream>

#include <boost/pointer_cast.hpp>

#include "qorv/calibration/RelativeEquality.hpp"
#include "qorv/calibration/Utilities/TOFCoefficientConversion.hpp"
#include "serialization/TextForm.hpp"

namespace qorv::calibration::Constants {

CalibrationConstantsFunctionalTOF1::CalibrationConstantsFunctionalTOF1(double c0, double c1,
                                                                       double c2)
    : c0_(c0), c1_(c1), c2_(c2) {}

std::unique_ptr<ICloneable> CalibrationConstantsFunctionalTOF1::Clone() const {
    return std::make_unique<CalibrationConstantsFunctionalTOF1>(*this);
}

bool CalibrationConstantsFunctionalTOF1::IsEqual(
    const ICalibrationConstantsFunctionalPtr& other) const {
    const auto tof1 = boost::dynamic_pointer_cast<ICalibrationConstantsFunctionalTOF1>(other);
    return tof1 && isRelativelyEqual(tof1->GetC0(), c0_) && isRelativelyEqual(tof1->GetC1(), c1_) &&
           isRelativelyEqual(tof1->GetC2(), c2_) && tof1->GetCalibMode() == calibMode_;
}

std::string CalibrationConstantsFunctionalTOF1::ToString() const {
    std::ostringstream out;
    // The stream's default of six significant digits applies, so 1234.5678 appears as 1234.57;
    // this text is for reading, not for restoring values.
    out << "\tCalibrationConstantsFunctionalTOF1[ c0 = " << c0_ << ", c1 = " << c1_
        << ", c2 = " << c2_ << ", calibMode = " << calibMode_
        << " (corresponding to a1 = " << GetComputationC1() << ")] \n";
    return out.str();
}

double CalibrationConstantsFunctionalTOF1::GetComputationC1() const {
    return Utilities::convertC1ToA1(c1_);
}

// Takes a1 but stores the converted c1, so GetC1 afterwards does not return the number passed in
// here.
void CalibrationConstantsFunctionalTOF1::SetComputationC1(const double& a1) {
    c1_ = Utilities::convertA1ToC1(a1);
}

// Divides the scale by c1 squared: c1 = 2 gives a quarter of the scale. c1 must not be 0.
double CalibrationConstantsFunctionalTOF1::GetQuadraticFactor() const {
    return Utilities::kTofCoefficientScale / (c1_ * c1_);
}

void CalibrationConstantsFunctionalTOF1::Serialize(std::string& text) const {
    // Deserialize reads by position, so the order here and there has to change together.
    detail::appendValues(text, c0_, c1_, c2_, calibMode_);
}

std::string CalibrationConstantsFunctionalTOF1::Deserialize(const std::string& text) {
    detail::TextReader reader(text);
    reader.readAll(c0_, c1_, c2_);
    // The mode comes last, after the three coefficients, and has its own read call; the remainder
    // goes back to the caller for further parsing.
    reader.readTruncated(calibMode_);
    return reader.restOfLine();
}

}  // namespace qorv::calibration::Constants
