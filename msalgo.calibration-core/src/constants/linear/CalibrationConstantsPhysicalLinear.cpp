/*
 * Implements physical constants made of a pair, a0 and a1, with copying, comparison within a
 * relative tolerance and readable output. Adapting to a raw offset replaces a0 and leaves a1
 * alone.
 */
#include "qorv/calibration/Constants/CalibrationConstantsPhysicalLinear.hpp"

#include <sstream>

#include <boost/pointer_cast.hpp>

#include "qorv/calibration/RelativeEquality.hpp"

namespace qorv::calibration::Constants {

std::unique_ptr<ICloneable> CalibrationConstantsPhysicalLinear::Clone() const {
    return std::make_unique<CalibrationConstantsPhysicalLinear>(*this);
}

bool CalibrationConstantsPhysicalLinear::IsEqual(
    const ICalibrationConstantsPhysicalPtr& other) const {
    const auto linear = boost::dynamic_pointer_cast<ICalibrationConstantsPhysicalLinear>(other);
    return linear && isRelativelyEqual(linear->GetA0(), a0_) &&
           isRelativelyEqual(linear->GetA1(), a1_);
}

void CalibrationConstantsPhysicalLinear::AdaptRawOffset(double first, double /*second*/) {
    // Negative offsets are clamped: -3.5 stores 0, while 2.5 is stored as it is. The second
    // argument has no influence.
    a0_ = first < 0.0 ? 0.0 : first;  // a NaN is not below 0 and is stored
}

std::string CalibrationConstantsPhysicalLinear::ToString() const {
    std::ostringstream out;
    out << "\tCalibrationConstantsPhysicalLinear[ a0 = " << a0_ << ", a1 = " << a1_ << "] \n";
    return out.str();
}

}  // namespace qorv::calibration::Constants
