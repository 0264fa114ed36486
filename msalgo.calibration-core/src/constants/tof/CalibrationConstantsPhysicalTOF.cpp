#include "qorv/calibration/Constants/CalibrationConstantsPhysicalTOF.hpp"

#include <cmath>
#include <sstream>

#include <boost/pointer_cast.hpp>

#include "qorv/calibration/RelativeEquality.hpp"
#include "serialization/TextForm.hpp"

namespace qorv::calibration::Constants {

namespace {
// Raw units by which a value must pass a grid point before the delay steps across it.
constexpr double kGridTolerance = 1e-8;
}  // namespace

CalibrationConstantsPhysicalTOF::CalibrationConstantsPhysicalTOF(double timeDelay, double timeBase)
    : timeBase_(timeBase), timeDelay_(timeDelay) {}

std::unique_ptr<ICloneable> CalibrationConstantsPhysicalTOF::Clone() const {
    return std::make_unique<CalibrationConstantsPhysicalTOF>(*this);
}

bool CalibrationConstantsPhysicalTOF::IsEqual(const ICalibrationConstantsPhysicalPtr& other) const {
    const auto tof = boost::dynamic_pointer_cast<ICalibrationConstantsPhysicalTOF>(other);
    return tof && isRelativelyEqual(tof->GetTimeDelay(), timeDelay_) &&
           isRelativelyEqual(tof->GetTimeBase(), timeBase_);
}

void CalibrationConstantsPhysicalTOF::AdaptRawOffset(double raw, double /*second*/) {
    const double base = GetTimeBase();
    const double delay = GetTimeDelay();
    // The step count is truncated toward zero in double arithmetic: the same as a 32-bit
    // integer within its range, and defined beyond it.
    const double steps = std::trunc((raw - delay) / base);
    double snapped = steps * base + delay;
    if (!std::isfinite(snapped)) {
        return;  // time base 0 or non-finite values: no grid to snap to
    }
    if (raw - kGridTolerance > snapped + base) {
        snapped += base;
    }
    if (snapped > raw + kGridTolerance) {
        snapped -= base;
    }
    SetTimeDelay(snapped);
}

void CalibrationConstantsPhysicalTOF::AssimilateIndexOffset(double offset) {
    SetTimeDelay(offset * GetTimeBase() + GetTimeDelay());
}

std::string CalibrationConstantsPhysicalTOF::ToString() const {
    std::ostringstream out;
    out << "\tCalibrationConstantsPhysicalTOF[ time delay = " << timeDelay_
        << ", time base = " << timeBase_ << "] \n";
    return out.str();
}

void CalibrationConstantsPhysicalTOF::Serialize(std::string& text) const {
    detail::appendValues(text, timeDelay_, timeBase_);
}

std::string CalibrationConstantsPhysicalTOF::Deserialize(const std::string& text) {
    detail::TextReader reader(text);
    reader.readAll(timeDelay_, timeBase_);
    return reader.restOfLine();
}

}  // namespace qorv::calibration::Constants
