/*
 * Reads a size text in a single left-to-right scan: blanks, sign, digits, blanks, unit letter,
 * suffix, blanks. Each step moves one shared position forward, and text that does not fit the
 * expected form ends the parse with none. The unit is applied last, as repeated multiplication by
 * 1024, so overflow is checked twice: while digits are read and while the number is scaled.
 */
#include "qorv/logging/impl/FileSizeText.hpp"

#include <limits>

namespace qorv::logging::impl {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The exponent of 1024 for a unit letter, or -1.
int unitExponent(char c) {
    switch (c) {
        case 'B':
            return 0;
        case 'K':
        case 'k':
            return 1;
        case 'M':
            return 2;
        case 'G':
            return 3;
        case 'T':
            return 4;
        case 'E':
            return 6;
        case 'Z':
            return 7;
        case 'Y':
            return 8;
        default:
            return -1;
    }
}

}  // namespace

boost::optional<std::int64_t> parseFileSize(const std::string& text) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    std::size_t pos = 0;
    const std::size_t end = text.size();
    auto skipBlanks = [&] {
        while (pos < end && isBlank(text[pos])) {
            ++pos;
        }
    };
    skipBlanks();
    bool negative = false;
    if (pos < end && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    const std::size_t digitsBegin = pos;
    std::int64_t number = 0;
    while (pos < end && text[pos] >= '0' && text[pos] <= '9') {
        const int digit = text[pos] - '0';
        // Tested before the multiplication, because signed overflow is undefined. After
        // 922337203685477580, a further 7 still gives the 64-bit maximum, while an 8 is refused.
        if (number > (kMax - digit) / 10) {
            return boost::none;
        }
        number = number * 10 + digit;
        ++pos;
    }
    // No digits means empty text or a lone sign. "-0" passes as zero.
    if (pos == digitsBegin || (negative && number != 0)) {
        return boost::none;
    }
    skipBlanks();
    if (pos == end) {
        return number;
    }
    const int exponent = unitExponent(text[pos]);
    if (exponent < 0) {
        return boost::none;
    }
    ++pos;
    if (pos < end && text[pos] == 'i') {
        ++pos;
    }
    if (pos < end) {
        if (text[pos] != ' ' && text[pos] != '\t' && text[pos] != 'B') {
            return boost::none;
        }
        ++pos;
        skipBlanks();
        if (pos != end) {
            return boost::none;
        }
    }
    // "10 MB" has exponent 2 and gives 10 * 1024 * 1024 = 10485760. One E is 2^60 and still fits,
    // but a seventh factor overflows, so Z and Y succeed only with the number 0.
    for (int i = 0; i < exponent; ++i) {
        if (number > kMax / 1024) {
            return boost::none;
        }
        number *= 1024;
    }
    return number;
}

}  // namespace qorv::logging::impl
