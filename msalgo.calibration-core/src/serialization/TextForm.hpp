#pragma once

// Internal helpers of the constants text forms.

#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace qorv::calibration::detail {

// Machine-readable texts write doubles at 18 significant digits in general notation.
inline constexpr int kSerializationDigits = 18;

// Appends each value followed by one blank.
template <class... Values>
void appendValues(std::string& text, const Values&... values) {
    std::ostringstream out;
    out.precision(kSerializationDigits);
    ((out << values << ' '), ...);
    text += out.str();
}

// The values joined by `separator`, in the stream's default format (6 significant digits).
std::string joinDefault(const std::vector<double>& values, const char* separator);

// Each value followed by `terminator`, in the stream's default format.
std::string listDefault(const std::vector<double>& values, const char* terminator);

// Formatted extraction from the front of a text. A value that cannot be read leaves its target
// unchanged (and, as with any stream, every later read fails too).
class TextReader {
  public:
    explicit TextReader(const std::string& text) : in_(text) {}

    template <class T>
    std::optional<T> next() {
        T value{};
        if (!(in_ >> value)) {
            return std::nullopt;
        }
        return value;
    }

    template <class T>
    bool read(T& target) {
        const std::optional<T> value = next<T>();
        if (value) {
            target = *value;
        }
        return value.has_value();
    }

    // Reads the targets in order; each one that cannot be read stays as it was.
    template <class... T>
    void readAll(T&... targets) {
        (read(targets), ...);
    }

    // A number truncated toward zero to an int; one outside the int range is not readable.
    bool readTruncated(int& target);

    std::istringstream& stream() { return in_; }

    // The rest of the current line; the line feed that ends it is consumed, not returned.
    std::string restOfLine();

  private:
    std::istringstream in_;
};

}  // namespace qorv::calibration::detail
