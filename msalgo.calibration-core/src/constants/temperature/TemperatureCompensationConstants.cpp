/*
 * Keeps the temperatures, correction factors and compensation mode that the
 * temperature-compensated TOF constants share. Setting temperatures resets the mode; an adaptation
 * then calls setAdaptedMode and scales its coefficients by referenceFactor. The text helpers
 * handle the part that follows the coefficients' own text.
 */
#include "qorv/calibration/Constants/TemperatureCompensationConstants.hpp"

#include <sstream>

#include "qorv/calibration/VectorSerialization.hpp"
#include "serialization/TextForm.hpp"

namespace qorv::calibration::Constants {

namespace {
constexpr double kPartsPerMillion = 1e6;
}

// New temperatures make an earlier adaptation obsolete, so the mode drops back and
// IsCompensationModeSet answers false until an adapted mode is set again.
void TemperatureCompensationConstants::SetTemperatures(const std::vector<double>& temperatures) {
    temperatures_ = temperatures;
    compensationMode_ = COMPENSATION_MODE_TEMPERATURES_SET;
}

bool TemperatureCompensationConstants::IsCompensationModeSet() const {
    return compensationMode_ == COMPENSATION_MODE_ONE_TEMPERATURE ||
           compensationMode_ == COMPENSATION_MODE_SEVERAL_TEMPERATURES;
}

// A count of 0 would be taken for several temperatures, so callers rule out an empty vector first.
void TemperatureCompensationConstants::setAdaptedMode(std::size_t temperatureCount) {
    compensationMode_ = temperatureCount == 1 ? COMPENSATION_MODE_ONE_TEMPERATURE
                                              : COMPENSATION_MODE_SEVERAL_TEMPERATURES;
}

// Returns the divisor k = 1 + sum / 1e6, summing temperature difference times factor in parts per
// million. With reference 25, temperature 23 and factor 10 the sum is 20 and k is 1.00002. Both
// arguments need at least as many elements as temperatures_; callers compare the sizes beforehand,
// since nothing is checked here.
double TemperatureCompensationConstants::referenceFactor(
    const std::vector<double>& referenceTemperatures,
    const std::vector<double>& temperatureFactors) const {
    double sum = 0.0;
    for (std::size_t i = 0; i < temperatures_.size(); ++i) {
        sum += (referenceTemperatures[i] - temperatures_[i]) * temperatureFactors[i];
    }
    return 1.0 + sum / kPartsPerMillion;
}

void TemperatureCompensationConstants::serializeCompensation(std::string& text, double c0,
                                                             double a1, double c2) const {
    std::ostringstream out;
    out << compensationMode_ << ' ';
    // A vector of zeros, as long as the temperatures, fills a place in the format that
    // deserializeCompensation reads and drops.
    SerializeVector(std::vector<double>(temperatures_.size(), 0.0), out);
    SerializeVector(temperatures_, out);
    SerializeVector(correctionFactors_, out);
    // deserializeCompensation stops after the vectors and does not parse these three coefficients
    // or the flag.
    out << c0 << ' ' << a1 << ' ' << c2 << ' ' << (IsCompensationModeSet() ? 1 : 0) << ' ';
    text += out.str();
}

std::string TemperatureCompensationConstants::deserializeCompensation(const std::string& text) {
    detail::TextReader reader(text);
    reader.read(compensationMode_);
    // Read just to move the stream on to the temperatures.
    std::vector<double> zeros;
    DeserializeVector(zeros, reader.stream());
    DeserializeVector(temperatures_, reader.stream());
    DeserializeVector(correctionFactors_, reader.stream());
    return reader.restOfLine();
}

std::string TemperatureCompensationConstants::compensationText(const char* className,
                                                               const char* separator) const {
    std::ostringstream out;
    out << '\t' << className << "[ compensation mode = " << compensationMode_ << separator
        << "temperatures: (" << detail::joinDefault(temperatures_, ", ")
        << "), correction factors: (" << detail::joinDefault(correctionFactors_, ", ") << ")] \n";
    return out.str();
}

}  // namespace qorv::calibration::Constants
