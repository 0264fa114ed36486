/*
 * Keeps the start index and the index density of a raw mass axis, and can move the start index to
 * the step that contains a given raw mass. The text form stores the start index first and the
 * density second, which is the constructor's order but the reverse of the display text.
 * AdaptRawOffset changes only the start index.
 */
#include "qorv/calibration/Constants/CalibrationConstantsPhysicalTravine.hpp"

#include <cmath>
#include <sstream>

#include <boost/pointer_cast.hpp>

#include "qorv/calibration/RelativeEquality.hpp"
#include "serialization/TextForm.hpp"

namespace qorv::calibration::Constants {

CalibrationConstantsPhysicalTravine::CalibrationConstantsPhysicalTravine(
    double beginRawMass, double measurementsPerRawMass)
    : beginRawMass_(beginRawMass), measurementsPerRawMass_(measurementsPerRawMass) {}

std::unique_ptr<ICloneable> CalibrationConstantsPhysicalTravine::Clone() const {
    return std::make_unique<CalibrationConstantsPhysicalTravine>(*this);
}

bool CalibrationConstantsPhysicalTravine::IsEqual(
    const ICalibrationConstantsPhysicalPtr& other) const {
    const auto travine = boost::dynamic_pointer_cast<ICalibrationConstantsPhysicalTravine>(other);
    return travine &&
           isRelativelyEqual(travine->GetMeasurementsPerRawMass(), measurementsPerRawMass_) &&
           isRelativelyEqual(travine->GetBeginRawMass(), beginRawMass_);
}

void CalibrationConstantsPhysicalTravine::AdaptRawOffset(double raw, double /*second*/) {
    // With m = 10, a start of 3 and raw = 5.27, the difference 49.7 truncates to 49 and n becomes
    // 52, so 5.2 <= raw <= 5.3. Because whole steps are added, a fractional part of the old start
    // is kept.
    const double m = measurementsPerRawMass_;
    // Whole index steps, truncated toward zero in double arithmetic (no integer conversion).
    double n = beginRawMass_ + std::trunc(m * raw - beginRawMass_);
    if (raw > (n + 1.0) / m) {
        n += 1.0;
    }
    // Truncation toward zero lands one step too high when the start moves down: from 60, -7.3
    // becomes -7 and n = 53, but 5.3 > 5.27, so n drops to 52.
    if (n / m > raw) {
        n -= 1.0;
    }
    beginRawMass_ = n;
}

std::string CalibrationConstantsPhysicalTravine::ToString() const {
    std::ostringstream out;
    out << "\tCalibrationConstantsPhysicalTravine[ measurements per raw mass = "
        << measurementsPerRawMass_ << ", begin raw mass = " << beginRawMass_ << "] \n";
    return out.str();
}

void CalibrationConstantsPhysicalTravine::Serialize(std::string& text) const {
    detail::appendValues(text, beginRawMass_, measurementsPerRawMass_);
}

std::string CalibrationConstantsPhysicalTravine::Deserialize(const std::string& text) {
    detail::TextReader reader(text);
    reader.readAll(beginRawMass_, measurementsPerRawMass_);
    return reader.restOfLine();
}

}  // namespace qorv::calibration::Constants
