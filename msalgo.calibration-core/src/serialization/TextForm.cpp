/*
 * Formats lists of doubles for display and reads numbers from a text, where all reads of one
 * TextReader share a single stream position.
 */
#include "serialization/TextForm.hpp"

#include <cmath>

namespace qorv::calibration::detail {

std::string joinDefault(const std::vector<double>& values, const char* separator) {
    std::ostringstream out;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0) {
            out << separator;
        }
        out << values[i];
    }
    return out.str();
}

std::string listDefault(const std::vector<double>& values, const char* terminator) {
    std::ostringstream out;
    // The last value gets the terminator too, unlike in joinDefault.
    for (const double value : values) {
        out << value << terminator;
    }
    return out.str();
}

bool TextReader::readTruncated(int& target) {
    // Exclusive bounds: every double strictly between them truncates into the int range.
    constexpr double kBelowMin = static_cast<double>(std::numeric_limits<int>::min()) - 1.0;
    constexpr double kAboveMax = static_cast<double>(std::numeric_limits<int>::max()) + 1.0;
    double value = 0.0;
    // NaN fails both comparisons, so the negated test rejects it as well. A number out of range is
    // refused but already consumed, so the next read continues after it.
    if (!read(value) || !(value > kBelowMin && value < kAboveMax)) {
        return false;
    }
    target = static_cast<int>(value);
    return true;
}

std::string TextReader::restOfLine() {
    std::string rest;
    // After a failed read the stream yields nothing more, so the result is empty.
    std::getline(in_, rest);
    return rest;
}

}  // namespace qorv::calibration::detail
