/*
 * Implements linear functional constants on top of LinearFunctionalConstants, which supplies c0
 * and c1. The text form carries these two coefficients, while comparison and ToString also take in
 * the calibration mode.
 */
#include "qorv/calibration/Constants/CalibrationConstantsFunctionalLinear.hpp"

#include <sstream>

#include <boost/pointer_cast.hpp>

#include "qorv/calibration/RelativeEquality.hpp"
#include "serialization/TextForm.hpp"

namespace qorv::calibration::Constants {

CalibrationConstantsFunctionalLinear::CalibrationConstantsFunctionalLinear(double c0, double c1)
    : LinearFunctionalConstants(c0, c1) {}

std::unique_ptr<ICloneable> CalibrationConstantsFunctionalLinear::Clone() const {
    return std::make_unique<CalibrationConstantsFunctionalLinear>(*this);
}

bool CalibrationConstantsFunctionalLinear::IsEqual(
    const ICalibrationConstantsFunctionalPtr& other) const {
    // A null pointer or another kind of constants gives a null cast, and so the answer false
    // instead of an error.
    const auto linear = boost::dynamic_pointer_cast<ICalibrationConstantsFunctionalLinear>(other);
    return linear && isRelativelyEqual(linear->GetC0(), GetC0()) &&
           isRelativelyEqual(linear->GetC1(), GetC1()) && linear->GetCalibMode() == GetCalibMode();
}

std::string CalibrationConstantsFunctionalLinear::ToString() const {
    std::ostringstream out;
    out << "\tCalibrationConstantsFunctionalLinear[ c0 = " << GetC0() << ", c1 = " << GetC1()
        << ", calibMode = " << calibMode_ << "] \n";
    return out.str();
}

void CalibrationConstantsFunctionalLinear::Serialize(std::string& text) const {
    detail::appendValues(text, GetC0(), GetC1());
}

std::string CalibrationConstantsFunctionalLinear::Deserialize(const std::string& text) {
    // The coefficients are reached through getters and setters, so the reader fills locals. They
    // start from the current values: whatever readAll leaves untouched is set back unchanged.
    double c0 = GetC0();
    double c1 = GetC1();
    detail::TextReader reader(text);
    reader.readAll(c0, c1);
    SetC0(c0);
    SetC1(c1);
    return reader.restOfLine();
}

}  // namespace qorv::calibration::Constants
