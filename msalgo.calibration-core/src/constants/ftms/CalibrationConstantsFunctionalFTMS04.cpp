/*
 * Holds the FTMS constants of calib modes 0 and 4, a linear model made of beta and freq high. The
 * two values live in the linear base class, while the calib mode and raw mode are kept here. The
 * text form shares its layout with the quadratic FTMS constants, so helpers write and read it and
 * this class fills the unused places with neutral values.
 */
#include "qorv/calibration/Constants/CalibrationConstantsFunctionalFTMS04.hpp"

#include <sstream>
#include <stdexcept>

#include <boost/pointer_cast.hpp>

#include "constants/ftms/FtmsFunctionalText.hpp"
#include "qorv/calibration/RelativeEquality.hpp"
#include "qorv/diag/Raise.hpp"

namespace qorv::calibration::Constants {

namespace {
constexpr int kCalibModeLow = 0;
constexpr int kCalibModeHigh = 4;
}  // namespace

// The base receives beta negated, whereas the quadratic FTMS constants store it with its own sign.
// Code that works on the base coefficients must keep this difference in mind.
CalibrationConstantsFunctionalFTMS04::CalibrationConstantsFunctionalFTMS04(double beta,
                                                                           double freqHigh,
                                                                           int calibMode,
                                                                           int ftmsRawMode)
    : LinearFunctionalConstants(-beta, freqHigh),
      ftmsRawMode_(ftmsRawMode),
      calibMode_(calibMode) {}

std::unique_ptr<ICloneable> CalibrationConstantsFunctionalFTMS04::Clone() const {
    return std::make_unique<CalibrationConstantsFunctionalFTMS04>(*this);
}

void CalibrationConstantsFunctionalFTMS04::SetCalibMode(const int& calibMode) {
    if (calibMode != kCalibModeLow && calibMode != kCalibModeHigh) {
        // Raised before the assignment, so a refused mode leaves the old one in place.
        QORV_RAISE_TRACED(std::invalid_argument(
            "CalibrationConstantsFunctionalFTMS04::SetCalibMode: Invalid FTMS mode: 0 or 4 are "
            "possible"));
    }
    calibMode_ = calibMode;
}

bool CalibrationConstantsFunctionalFTMS04::IsEqual(
    const ICalibrationConstantsFunctionalPtr& other) const {
    // An empty pointer or constants of another family give an empty result here, and the
    // comparison is then false instead of an error.
    const auto ftms = boost::dynamic_pointer_cast<ICalibrationConstantsFunctionalFTMS04>(other);
    // The floating-point values are compared with a relative tolerance, the modes exactly.
    return ftms && isRelativelyEqual(ftms->GetBeta(), GetBeta()) &&
           isRelativelyEqual(ftms->GetFreqHigh(), GetFreqHigh()) &&
           ftms->GetCalibMode() == calibMode_ && ftms->GetFtmsRawMode() == ftmsRawMode_;
}

std::string CalibrationConstantsFunctionalFTMS04::ToString() const {
    std::ostringstream out;
    // The stream keeps its default of six significant digits, so 123456.789 prints as 123457. This
    // text is for display, not for restoring values.
    out << "\tCalibrationConstantsFunctionalFTMS04[ \n"
        << "\t\tbeta = " << GetBeta() << ", freq high = " << GetFreqHigh()
        << ", calib mode = " << calibMode_ << ", ftms raw mode = " << ftmsRawMode_ << "\n"
        << "\t] \n";
    return out.str();
}

void CalibrationConstantsFunctionalFTMS04::Serialize(std::string& text) const {
    // Writes alpha as 0 and the flag as false to fill the shared layout. The two modes are not
    // handed over, so a copy that must keep them is made with Clone.
    detail::appendFtmsFunctionalText(text, 0.0, GetBeta(), GetFreqHigh(), false);
}

std::string CalibrationConstantsFunctionalFTMS04::Deserialize(const std::string& text) {
    // Alpha and flag are part of the layout but mean nothing here.
    const detail::FtmsFunctionalText read = detail::readFtmsFunctionalText(text);
    detail::applyFtmsFunctionalText(read, *this);
    // Whatever follows these constants in the text goes back to the caller, who can continue
    // reading there.
    return read.rest;
}

}  // namespace qorv::calibration::Constants
