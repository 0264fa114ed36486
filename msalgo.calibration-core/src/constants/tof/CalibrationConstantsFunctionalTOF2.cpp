/*
 * Holds the five coefficients c0 to c4 and the calibration mode of a TOF function, with c1 also
 * available as a1 through the computation accessors. The temperature-compensated variant derives
 * from this class and calls its comparison and text methods, so a change to the text form here
 * also changes what that variant reads and writes.
 */
#include "qorv/calibration/Constants/CalibrationConstantsFunctionalTOF2.hpp"

#include <sstream>

#include <boost/pointer_cast.hpp>

#include "qorv/calibration/RelativeEquality.hpp"
#include "qorv/calibration/Utilities/TOFCoefficientConversion.hpp"
#include "serialization/TextForm.hpp"

namespace qorv::calibration::Constants {

namespace {
// A double carries 15 decimal digits reliably; at 17, a value such as 0.1 would appear as
// 0.10000000000000001.
constexpr int kToStringDigits = 15;
}

CalibrationConstantsFunctionalTOF2::CalibrationConstantsFunctionalTOF2(double c0, double c1,
                                                                       double c2, double c3,
                                                                       double c4)
    : c0_(c0), c1_(c1), c2_(c2), c3_(c3), c4_(c4) {}

std::unique_ptr<ICloneable> CalibrationConstantsFunctionalTOF2::Clone() const {
    return std::make_unique<CalibrationConstantsFunctionalTOF2>(*this);
}

bool CalibrationConstantsFunctionalTOF2::IsEqual(
    const ICalibrationConstantsFunctionalPtr& other) const {
    // The cast goes to the interface, so any implementation of it can be equal; null or another
    // kind gives false.
    const auto tof2 = boost::dynamic_pointer_cast<ICalibrationConstantsFunctionalTOF2>(other);
    return tof2 && isRelativelyEqual(tof2->GetC0(), c0_) && isRelativelyEqual(tof2->GetC1(), c1_) &&
           isRelativelyEqual(tof2->GetC2(), c2_) && isRelativelyEqual(tof2->GetC3(), c3_) &&
           isRelativelyEqual(tof2->GetC4(), c4_) && tof2->GetCalibMode() == calibMode_;
}

std::string CalibrationConstantsFunctionalTOF2::ToString() const {
    std::ostringstream out;
    out.precision(kToStringDigits);
    out << "\tCalibrationConstantsFunctionalTOF2[ c0 = " << c0_ << ", c1 = " << c1_
        << ", c2 = " << c2_ << ", c3 = " << c3_ << ", c4 = " << c4_
        << ", calibMode = " << calibMode_ << "] \n";
    return out.str();
}

double CalibrationConstantsFunctionalTOF2::GetComputationC1() const {
    return Utilities::convertC1ToA1(c1_);
}

// Converts before storing, as c1_ holds the c1 form that Serialize writes and GetQuadraticFactor
// divides by.
void CalibrationConstantsFunctionalTOF2::SetComputationC1(const double& a1) {
    c1_ = Utilities::convertA1ToC1(a1);
}

// The square makes the sign of c1 irrelevant, and doubling c1 quarters the result. A c1 of 0 would
// be a division by zero.
double CalibrationConstantsFunctionalTOF2::GetQuadraticFactor() const {
    return Utilities::kTofCoefficientScale / (c1_ * c1_);
}

void CalibrationConstantsFunctionalTOF2::Serialize(std::string& text) const {
    // Six values in fixed order without labels; Deserialize tells them apart by position alone.
    detail::appendValues(text, c0_, c1_, c2_, c3_, c4_, calibMode_);
}

std::string CalibrationConstantsFunctionalTOF2::Deserialize(const std::string& text) {
    detail::TextReader reader(text);
    reader.readAll(c0_, c1_, c2_, c3_, c4_);
    reader.readTruncated(calibMode_);
    return reader.restOfLine();
}

}  // namespace qorv::calibration::Constants
