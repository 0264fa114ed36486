/*
 * Writes a vector of doubles as one line of text, a tag, the element count and the values, with a
 * space after each, and reads it back. The reader decides by the first token: the tag leads to the
 * counted form, anything else is tried as one bare number. Both paths change the caller's vector
 * only after the whole parse has succeeded.
 */
#include "qorv/calibration/VectorSerialization.hpp"

#include <cstdint>
#include <stdexcept>
#include <string>

#include "qorv/diag/Raise.hpp"
#include "serialization/TextForm.hpp"

namespace qorv::calibration {

namespace {

const char* const kVectorTag = "V1.0VectorDouble";

[[noreturn]] void raiseVectorError() {
    QORV_RAISE_TRACED(std::runtime_error("vector deserialization"));
}

}  // namespace

void SerializeVector(const std::vector<double>& values, std::ostream& out) {
    out << kVectorTag << ' ' << static_cast<std::uint64_t>(values.size()) << ' ';
    // Set before the first value is written; the setting stays on the caller's stream afterwards.
    out.precision(detail::kSerializationDigits);
    for (const double value : values) {
        out << value << ' ';
    }
}

void DeserializeVector(std::vector<double>& values, std::istringstream& in) {
    std::string token;
    in >> token;
    if (token == kVectorTag) {
        std::int32_t count = 0;
        if (!(in >> count)) {
            raiseVectorError();
        }
        if (count < 0) {
            QORV_RAISE_TRACED(std::length_error("vector deserialization: negative count " +
                                                std::to_string(count)));
        }
        // The count comes from the text: memory grows with the values actually read.
        std::vector<double> read;
        for (std::int32_t i = 0; i < count; ++i) {
            double value = 0.0;
            if (!(in >> value)) {
                raiseVectorError();
            }
            read.push_back(value);
        }
        // Swapping at the end keeps `values` as it was when a value is missing or malformed; a
        // count of 0 gives an empty vector.
        values.swap(read);
        return;
    }
    if (token.empty()) {
        raiseVectorError();
    }
    // The older form without tag: the token is the single value.
    std::istringstream single(token);
    double value = 0.0;
    // The number must use up the token: "12.5" is accepted, while "12.5x" leaves an x behind and
    // is refused.
    if (!(single >> value) || single.peek() != std::istringstream::traits_type::eof()) {
        raiseVectorError();
    }
    values.assign(1, value);
}

}  // namespace qorv::calibration
