/*
 * Holds the FTMS constants of calib modes 1, 3, 5 and 6, a model with a quadratic term alpha
 * besides beta and freq high. The coefficients and the quadratic flag live in the base class, and
 * the modes are kept here. The constructor derives the flag from the mode, but afterwards the flag
 * is state of its own that the text form carries, which is why equality compares both.
 */
#include "qorv/calibration/Constants/CalibrationConstantsFunctionalFTMS1356.hpp"

#include <sstream>
#include <stdexcept>

#include <boost/pointer_cast.hpp>

#include "constants/ftms/FtmsFunctionalText.hpp"
#include "qorv/calibration/RelativeEquality.hpp"
#include "qorv/diag/Raise.hpp"

namespace qorv::calibration::Constants {

namespace {

// Calib modes 1, 3, 5 and 6 as bits; tested unsigned so that negative values are refused.
constexpr unsigned kAcceptedModes = 0x6A;
// One past the highest mode. The range test must come before the shift, because shifting by the
// width of the type or more is undefined.
constexpr unsigned kModeLimit = 7;

bool isAcceptedMode(int calibMode) {
    const auto mode = static_cast<unsigned>(calibMode);
    // For mode 3, 0x6A >> 3 is 0xD, whose lowest bit is 1, so it is accepted. For mode 4 the shift
    // gives 6, whose lowest bit is 0. A mode of -1 becomes a huge unsigned value and fails the
    // range test.
    return mode < kModeLimit && ((kAcceptedModes >> mode) & 1U) != 0;
}

bool isQuadraticMode(int calibMode) {
    return calibMode == 3 || calibMode == 6;
}

}  // namespace

// The base takes the coefficients in rising order, constant, linear, quadratic, so alpha moves
// from first to last.
CalibrationConstantsFunctionalFTMS1356::CalibrationConstantsFunctionalFTMS1356(
    double alpha, double beta, double freqHigh, int calibMode, int ftmsRawMode)
    : QuadraticFunctionalConstants(beta, freqHigh, alpha),
      ftmsRawMode_(ftmsRawMode),
      calibMode_(calibMode) {
    if (!isAcceptedMode(calibMode)) {
        QORV_RAISE_TRACED(std::invalid_argument(
            "CalibrationConstantsFunctionalFTMS1356 c'tor: Invalid FTMS Mode: 1, 3, 5 and 6 are "
            "valid"));
    }
    // Naming the base class makes this a direct call without virtual dispatch, as suits a
    // constructor.
    QuadraticFunctionalConstants::SetQuadraticFlag(isQuadraticMode(calibMode));
}

std::unique_ptr<ICloneable> CalibrationConstantsFunctionalFTMS1356::Clone() const {
    return std::make_unique<CalibrationConstantsFunctionalFTMS1356>(*this);
}

void CalibrationConstantsFunctionalFTMS1356::SetCalibMode(const int& calibMode) {
    if (!isAcceptedMode(calibMode)) {
        QORV_RAISE_TRACED(std::invalid_argument(
            "CalibrationConstantsFunctionalFTMS1356::SetCalibMode: Invalid FTMS Mode: 1, 3, 5 and "
            "6 are valid"));
    }
    // Changes the mode alone; the quadratic flag keeps its value.
    calibMode_ = calibMode;
}

bool CalibrationConstantsFunctionalFTMS1356::IsEqual(
    const ICalibrationConstantsFunctionalPtr& other) const {
    const auto ftms = boost::dynamic_pointer_cast<ICalibrationConstantsFunctionalFTMS1356>(other);
    // The cast result is tested first, so an empty pointer or another family ends the comparison
    // before any getter is called.
    return ftms && isRelativelyEqual(ftms->GetAlpha(), GetAlpha()) &&
           isRelativelyEqual(ftms->GetBeta(), GetBeta()) &&
           isRelativelyEqual(ftms->GetFreqHigh(), GetFreqHigh()) &&
           ftms->GetFtmsRawMode() == ftmsRawMode_ && ftms->GetCalibMode() == calibMode_ &&
           ftms->IsQuadraticFlagSet() == IsQuadraticFlagSet();
}

std::string CalibrationConstantsFunctionalFTMS1356::ToString() const {
    std::ostringstream out;
    out << "\tCalibrationConstantsFunctionalFTMS1356[ \n"
        << "\t\talpha = " << GetAlpha() << ", beta = " << GetBeta()
        << ", freq high = " << GetFreqHigh() << ", calib mode = " << calibMode_
        << ", ftms raw mode = " << ftmsRawMode_ << "\t] \n";
    return out.str();
}

void CalibrationConstantsFunctionalFTMS1356::Serialize(std::string& text) const {
    detail::appendFtmsFunctionalText(text, GetAlpha(), GetBeta(), GetFreqHigh(),
                                     IsQuadraticFlagSet());
}

std::string CalibrationConstantsFunctionalFTMS1356::Deserialize(const std::string& text) {
    // The text is read completely before any member changes, so an exception from reading leaves
    // the constants as they were.
    const detail::FtmsFunctionalText read = detail::readFtmsFunctionalText(text);
    // Alpha and flag are optional in the text. A missing one keeps the value already held.
    if (read.alpha) {
        SetAlpha(*read.alpha);
    }
    if (read.flag) {
        // Exactly 1 sets the flag; any other number clears it.
        SetQuadraticFlag(*read.flag == 1);
    }
    detail::applyFtmsFunctionalText(read, *this);
    return read.rest;
}

}  // namespace qorv::calibration::Constants
