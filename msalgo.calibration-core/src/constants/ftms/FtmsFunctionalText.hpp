#pragma once

// The text form that both FTMS functional constants classes share.

#include <optional>
#include <string>

namespace qorv::calibration::Constants::detail {

// What Deserialize of an FTMS functional text read (each value only when readable): its own four
// values and the two modes taken from the physical constants' values that follow on the line.
struct FtmsFunctionalText {
    std::optional<double> alpha;
    std::optional<double> beta;
    std::optional<double> freqHigh;
    std::optional<int> flag;
    std::optional<int> calibMode;
    std::optional<int> ftmsRawMode;
    // The rest of the first line after the four values; it still starts with the physical
    // constants' values.
    std::string rest;
};

FtmsFunctionalText readFtmsFunctionalText(const std::string& text);

// Sets what both classes take from a text: beta, freq high, then the calib mode (whose setter
// may refuse it, leaving the ftms raw mode unset), then the ftms raw mode.
template <class FtmsConstants>
void applyFtmsFunctionalText(const FtmsFunctionalText& read, FtmsConstants& constants) {
    if (read.beta) {
        constants.SetBeta(*read.beta);
    }
    if (read.freqHigh) {
        constants.SetFreqHigh(*read.freqHigh);
    }
    if (read.calibMode) {
        constants.SetCalibMode(*read.calibMode);
    }
    if (read.ftmsRawMode) {
        constants.SetFtmsRawMode(*read.ftmsRawMode);
    }
}

// "alpha beta freqHigh flag " at 18 significant digits.
void appendFtmsFunctionalText(std::string& text, double alpha, double beta, double freqHigh,
                              bool flag);

}  // namespace qorv::calibration::Constants::detail
