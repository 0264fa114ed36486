/*
 * Keeps the three coefficients of a quadratic calibration and converts them to a display text and
 * to a text that can be read back. Serialize and Deserialize are a pair: both use the order c0,
 * c1, c2, so a change to one must be made in the other. The calibration mode is displayed and
 * compared, but it is not part of the serialized text.
 */
#include "qorv/calibration/Constants/CalibrationConstantsFunctionalTravine.hpp"

#include <sstream>

#include <boost/pointer_cast.hpp>

#include "serialization/TextForm.hpp"

namespace qorv::calibration::Constants {

CalibrationConstantsFunctionalTravine::CalibrationConstantsFunctionalTravine(double c0, double c1,
                                                                             double c2)
    : QuadraticFunctionalConstants(c0, c1, c2) {}

CalibrationConstantsFunctionalTravine::CalibrationConstantsFunctionalTravine(double c0, double c1)
    : QuadraticFunctionalConstants(c0, c1, 0.0) {}

std::unique_ptr<ICloneable> CalibrationConstantsFunctionalTravine::Clone() const {
    return std::make_unique<CalibrationConstantsFunctionalTravine>(*this);
}

bool CalibrationConstantsFunctionalTravine::IsEqual(
    const ICalibrationConstantsFunctionalPtr& other) const {
    // Exact comparison of the coefficients, unlike the other families.
    const auto travine = boost::dynamic_pointer_cast<ICalibrationConstantsFunctionalTravine>(other);
    // The cast gives null for a null pointer or another family, so it must be tested before the
    // getters run.
    return travine && travine->GetC0() == GetC0() && travine->GetC1() == GetC1() &&
           travine->GetC2() == GetC2() && travine->GetCalibMode() == calibMode_;
}

std::string CalibrationConstantsFunctionalTravine::ToString() const {
    std::ostringstream out;
    out << "\tCalibrationConstantsFunctionalTravine[ c0 = " << GetC0() << ", c1 = " << GetC1()
        << ", c2 = " << GetC2() << ", calibMode = " << calibMode_ << "] \n";
    return out.str();
}

void CalibrationConstantsFunctionalTravine::Serialize(std::string& text) const {
    detail::appendValues(text, GetC0(), GetC1(), GetC2());
}

std::string CalibrationConstantsFunctionalTravine::Deserialize(const std::string& text) {
    // Starting from the current values lets a short text keep the rest: "1.5 2" sets c0 and c1 and
    // leaves c2 as it was.
    double c0 = GetC0();
    double c1 = GetC1();
    double c2 = GetC2();
    detail::TextReader reader(text);
    reader.readAll(c0, c1, c2);
    SetC0(c0);
    SetC1(c1);
    SetC2(c2);
    return reader.restOfLine();
}

}  // namespace qorv::calibration::Constants
