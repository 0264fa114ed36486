/*
 * Describes the frequency band of an FTMS spectrum and derives from it the coefficients a0 and a1
 * of a linear relation, raw = a0 + a1 * index. The band runs downwards: index 0 lies at its upper
 * end and a1 is negative for a positive width. The calib mode chooses how the band is divided and
 * the ftms raw mode whether freq low counts, so both must be set before the coefficients are asked
 * for. An index offset can be folded into freq low.
 */
#include "qorv/calibration/Constants/CalibrationConstantsPhysicalFTMS.hpp"

#include <sstream>
#include <stdexcept>
#include <string>

#include <boost/pointer_cast.hpp>

#include "qorv/calibration/RelativeEquality.hpp"
#include "qorv/diag/Raise.hpp"
#include "serialization/TextForm.hpp"

namespace qorv::calibration::Constants {

namespace {

// How the icr mode divides the band.
enum class BandDivision { SizeMinusOne, Size, Identity, Unknown };

// Sorts the modes by the divisor of the band width: size - 1 when the last index lies on the lower
// end, size when it lies one step above. Modes 0 and 4 are those of the FTMS04 constants, and 1,
// 3, 5 and 6 those of FTMS1356, so each family occurs in both groups.
BandDivision bandDivision(int calibMode) {
    // Tested unsigned, so negative modes are unknown.
    switch (static_cast<unsigned>(calibMode)) {
        case 0:
        case 1:
        case 3:
            return BandDivision::SizeMinusOne;
        case 4:
        case 5:
        case 6:
            return BandDivision::Size;
        case 2:
            return BandDivision::Identity;
        default:
            return BandDivision::Unknown;
    }
}

constexpr int kRawFromFreqLow = 1;  // ftms raw mode: raw values measured from freq low

}  // namespace

CalibrationConstantsPhysicalFTMS::CalibrationConstantsPhysicalFTMS(double freqLow, double freqWidth,
                                                                   int size)
    : freqLow_(freqLow), freqWidth_(freqWidth), size_(size) {}

std::unique_ptr<ICloneable> CalibrationConstantsPhysicalFTMS::Clone() const {
    return std::make_unique<CalibrationConstantsPhysicalFTMS>(*this);
}

bool CalibrationConstantsPhysicalFTMS::IsEqual(
    const ICalibrationConstantsPhysicalPtr& other) const {
    const auto ftms = boost::dynamic_pointer_cast<ICalibrationConstantsPhysicalFTMS>(other);
    return ftms && isRelativelyEqual(ftms->GetFreqLow(), freqLow_) &&
           isRelativelyEqual(ftms->GetFreqWidth(), freqWidth_) && ftms->GetSize() == size_ &&
           ftms->GetCalibMode() == calibMode_ && ftms->GetFtmsRawMode() == ftmsRawMode_;
}

void CalibrationConstantsPhysicalFTMS::AdaptRawOffset(double first, double second) {
    // Takes the smaller value, so the order of the arguments does not matter. The width stays as
    // it is, which means the whole band moves.
    freqLow_ = first > second ? second : first;
}

double CalibrationConstantsPhysicalFTMS::GetA0() const {
    const BandDivision division = bandDivision(calibMode_);
    if (division == BandDivision::Unknown) {
        QORV_RAISE_TRACED(std::invalid_argument(
            "CalibrationConstantsPhysicalFTMS::GetA0(): invalid calibration constants: icr mode "
            "unknown. Expected 0..6, but got " +
            std::to_string(calibMode_)));
    }
    if (division == BandDivision::Identity) {
        return 0.0;
    }
    // With raw values measured from freq low, the lower end of the band is 0 and freq low must not
    // be added.
    const double base = ftmsRawMode_ == kRawFromFreqLow ? 0.0 : freqLow_;
    // The upper end of the band. For freq low 100 and width 900 this is 1000, or 900 when raw
    // values are measured from freq low.
    return freqWidth_ + base;
}

double CalibrationConstantsPhysicalFTMS::GetA1() const {
    // Converted to double first, so the divisions below are floating-point and a zero divisor
    // gives infinity for a nonzero width, not an integer fault.
    const double n = static_cast<double>(size_);
    switch (bandDivision(calibMode_)) {
        case BandDivision::SizeMinusOne:
            // Width 900 and size 10 give -100, so from a0 = 1000 the last index 9 reaches 100, the
            // lower end.
            return -freqWidth_ / (n - 1.0);
        case BandDivision::Size:
            // The same band gives -90 here: index 9 lies at 190, and the lower end 100 would be
            // index 10.
            return -freqWidth_ / n;
        case BandDivision::Identity:
            return 1.0;
        case BandDivision::Unknown:
            break;
    }
    QORV_RAISE_TRACED(std::invalid_argument(
        "CalibrationConstantsPhysicalFTMS::GetA1(): invalid calibration constants: icr mode "
        "unknown. Expected 0..6, but got " +
        std::to_string(calibMode_)));
}

// Moves the band so that index 0 afterwards gives the raw value that index `offset` gave before.
// The slope a1 does not change. An unknown mode raises before any member is modified.
void CalibrationConstantsPhysicalFTMS::AssimilateIndexOffset(double offset) {
    const double width = freqWidth_;
    const double base = ftmsRawMode_ == kRawFromFreqLow ? 0.0 : freqLow_;
    const double n = static_cast<double>(size_);
    switch (bandDivision(calibMode_)) {
        case BandDivision::SizeMinusOne:
            // This is base + offset * a1. With freq low 100, width 900, size 10 and offset 2 it
            // becomes -100, and a0 drops from 1000 to 800, the former value at index 2.
            freqLow_ = base - offset * width / (n - 1.0);
            // The shift now sits in freq low, which GetA0 ignores in raw mode 1, so the raw mode
            // has to become 0 for the shift to take effect.
            ftmsRawMode_ = 0;
            return;
        case BandDivision::Size:
            freqLow_ = base - offset * width / n;
            ftmsRawMode_ = 0;
            return;
        case BandDivision::Identity:
            freqLow_ = base;  // the identity mapping has no place for the offset
            return;
        case BandDivision::Unknown:
            break;
    }
    QORV_RAISE_TRACED(std::invalid_argument(
        "CalibrationConstantsPhysicalFTMS::AssimilateIndexOffset(): invalid calibration constants: "
        "icr mode unknown. Expected 0..6, but got " +
        std::to_string(calibMode_)));
}

std::string CalibrationConstantsPhysicalFTMS::ToString() const {
    const double a1 = GetA1();  // first, so that an unknown mode reports the GetA1 error
    const double a0 = GetA0();
    std::ostringstream out;
    out << "\tCalibrationConstantsPhysicalFTMS[ \n"
        << "\t\tfreq low = " << freqLow_ << ", freq width = " << freqWidth_ << ", size = " << size_
        << "\n"
        << "\t\tcalib mode = " << calibMode_ << ", ftms raw mode = " << ftmsRawMode_ << "\n"
        << "\t\ta0 = " << a0 << ", a1 = " << a1 << "\n"
        << "\t] \n";
    return out.str();
}

void CalibrationConstantsPhysicalFTMS::Serialize(std::string& text) const {
    // The order is size, both modes, then the frequencies, unlike the constructor's. Deserialize
    // must list the same order. Here the modes are part of the text, in contrast to the functional
    // FTMS constants.
    detail::appendValues(text, size_, calibMode_, ftmsRawMode_, freqLow_, freqWidth_);
}

std::string CalibrationConstantsPhysicalFTMS::Deserialize(const std::string& text) {
    detail::TextReader reader(text);
    reader.readAll(size_, calibMode_, ftmsRawMode_, freqLow_, freqWidth_);
    return reader.restOfLine();
}

}  // namespace qorv::calibration::Constants
