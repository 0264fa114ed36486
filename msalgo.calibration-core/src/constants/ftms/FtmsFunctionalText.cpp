/*
 * Reads and appends the text shared by the FTMS functional constants. The reader takes four values
 * off the line, then looks ahead into a copy of the remainder, so `rest` can still be handed on
 * whole to whatever parses the physical values.
 */
#include "constants/ftms/FtmsFunctionalText.hpp"

#include "serialization/TextForm.hpp"

namespace qorv::calibration::Constants::detail {

FtmsFunctionalText readFtmsFunctionalText(const std::string& text) {
    FtmsFunctionalText result;
    calibration::detail::TextReader reader(text);
    result.alpha = reader.next<double>();
    result.beta = reader.next<double>();
    result.freqHigh = reader.next<double>();
    result.flag = reader.next<int>();
    result.rest = reader.restOfLine();

    // The physical text begins with size, calib mode and ftms raw mode; it stays in `rest`.
    calibration::detail::TextReader physical(result.rest);
    // Tests whether the size was readable, not its value, so a size of 0 still lets the modes be
    // read.
    if (physical.next<int>()) {
        result.calibMode = physical.next<int>();
        result.ftmsRawMode = physical.next<int>();
    }
    return result;
}

void appendFtmsFunctionalText(std::string& text, double alpha, double beta, double freqHigh,
                              bool flag) {
    calibration::detail::appendValues(text, alpha, beta, freqHigh, flag ? 1 : 0);
}

}  // namespace qorv::calibration::Constants::detail
