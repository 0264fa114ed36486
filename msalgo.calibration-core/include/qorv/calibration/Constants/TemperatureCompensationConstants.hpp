#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "qorv/calibration/ICalibrationConstantsFunctionalTemperatureCompensation.hpp"

namespace qorv::calibration::Constants {

// The temperatures, correction factors and compensation mode that both temperature-compensated
// classes hold, with the interface operations they answer alike. Abstract: the owning class
// implements the coefficients and AdaptToReference.
class TemperatureCompensationConstants
    : public virtual ICalibrationConstantsFunctionalTemperatureCompensation {
  public:
    TemperatureCompensationConstants(const std::vector<double>& temperatures,
                                     const std::vector<double>& correctionFactors,
                                     int compensationMode)
        : temperatures_(temperatures),
          correctionFactors_(correctionFactors),
          compensationMode_(compensationMode) {}

    std::vector<double> GetTemperatures() const override { return temperatures_; }
    void SetTemperatures(const std::vector<double>& temperatures) override;
    std::vector<double> GetCorrectionFactors() const override { return correctionFactors_; }
    void SetCorrectionFactors(const std::vector<double>& correctionFactors) override {
        correctionFactors_ = correctionFactors;
    }
    bool IsCompensationModeSet() const override;
    int GetCompensationMode() const override { return compensationMode_; }
    void SetCompensationMode(int mode) override { compensationMode_ = mode; }

  protected:
    // Mode after an adaptation to a reference found n >= 1 own temperatures: 1 or 3.
    void setAdaptedMode(std::size_t temperatureCount);

    // k = 1 + sum((referenceTemperatures[i] - temperatures[i]) * temperatureFactors[i]) / 1e6,
    // summed in index order; all three vectors have the length of the own temperatures.
    double referenceFactor(const std::vector<double>& referenceTemperatures,
                           const std::vector<double>& temperatureFactors) const;

    // Appends what follows the coefficients' own text: the mode, a vector of zeros, the
    // temperatures, the correction factors, then c0, a1 and c2 and the 0/1 of
    // IsCompensationModeSet, each followed by a blank.
    void serializeCompensation(std::string& text, double c0, double a1, double c2) const;

    // Reads the mode and the three vectors (the first discarded) from the front of `text`;
    // returns the rest of the line, which still holds c0, a1, c2 and the flag.
    std::string deserializeCompensation(const std::string& text);

    // "\t<className>[ compensation mode = m<separator>temperatures: (...), correction factors:
    // (...)] " and a line feed, numbers in the default format.
    std::string compensationText(const char* className, const char* separator) const;

  private:
    std::vector<double> temperatures_;
    std::vector<double> correctionFactors_;
    int compensationMode_;
};

}  // namespace qorv::calibration::Constants
