/*
 * Holds four one-byte codes that describe how a measurement was taken and turns them into readable
 * text. The codes are stored as given, without a range check, so ToString has to cope with numbers
 * that have no name.
 */
#include "qorv/calibration/Transformation/MeasurementModeInfo.hpp"

#include <sstream>

#include <boost/make_shared.hpp>

namespace qorv::calibration::Transformation {

namespace {

// The text of a field value: its name where it has one, "?" when not set, else "? (n)".
std::string fieldText(std::uint8_t value, const char* const* names, std::size_t nameCount) {
    // The bound is tested before the table is touched, so a null table with a count of 0 is
    // allowed; acquisitionModeText relies on that. With the polarity table, 1 gives "-".
    if (value < nameCount) {
        return names[value];
    }
    if (value == MeasurementModeInfo::NOT_SET) {
        return "?";
    }
    return "? (" + std::to_string(value) + ")";
}

// The position in each table is the code itself, so reordering or inserting names changes what
// stored codes are shown as.
const char* const kPolarityNames[] = {"+", "-"};
const char* const kScanModeNames[] = {"MS", "MS-HiRes", "MSMS", "MSMS-HiRes"};

constexpr std::uint8_t kLinearTof = 1;
constexpr std::uint8_t kReflectorTof = 2;

// The named codes start at 1, so they are compared one by one; 0 falls through to the unnamed
// form.
std::string acquisitionModeText(std::uint8_t value) {
    if (value == kLinearTof) {
        return "TOF linear";
    }
    if (value == kReflectorTof) {
        return "TOF reflector";
    }
    return fieldText(value, nullptr, 0);
}

}  // namespace

// Acquisition mode comes before polarity in the parameters, unlike in the initializer list. All
// four share one type, so swapped arguments would compile unnoticed.
MeasurementModeInfo::MeasurementModeInfo(std::uint8_t acquisitionMode, std::uint8_t polarity,
                                         std::uint8_t scanMode, std::uint8_t msmsLevel)
    : polarity_(polarity),
      acquisitionMode_(acquisitionMode),
      scanMode_(scanMode),
      msmsLevel_(msmsLevel) {}

std::unique_ptr<ICloneable> MeasurementModeInfo::Clone() const {
    return std::make_unique<MeasurementModeInfo>(*this);
}

// Checks that all four codes are set, not that they have a name: a scan mode beyond the table can
// still pass.
bool MeasurementModeInfo::IsValid() const {
    return polarity_ != NOT_SET && acquisitionMode_ != NOT_SET && scanMode_ != NOT_SET &&
           msmsLevel_ != NOT_SET;
}

// The level is cast because a std::uint8_t would be streamed as a character, not as a number.
std::string MeasurementModeInfo::ToString() const {
    std::ostringstream out;
    out << "\tMeasurementModeInfo[ Polarity = "
        << fieldText(polarity_, kPolarityNames, std::size(kPolarityNames))
        << ", AcquisitionMode = " << acquisitionModeText(acquisitionMode_)
        << ", ScanMode = " << fieldText(scanMode_, kScanModeNames, std::size(kScanModeNames))
        << ", MSMSLevel = " << static_cast<unsigned>(msmsLevel_) << "] \n";
    return out.str();
}

IMeasurementModeInfoPtr createMeasurementModeInfo(std::uint8_t acquisitionMode,
                                                  std::uint8_t polarity, std::uint8_t scanMode,
                                                  std::uint8_t msmsLevel) {
    return boost::make_shared<MeasurementModeInfo>(acquisitionMode, polarity, scanMode, msmsLevel);
}

}  // namespace qorv::calibration::Transformation
