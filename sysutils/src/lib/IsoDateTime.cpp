/*
 * Writes a point in time as text such as "2024-01-31 01:02:05", with a T separator and a fraction
 * chosen by option bits. The entry function checks the option, then handles the special values,
 * then lets the date and time helpers append to one string. The helpers add to the end and never
 * clear it, so the order of calls is the order of the text.
 */
#include "qorv/sys/IsoDateTime.hpp"

#include <cstdint>
#include <stdexcept>

#include "qorv/diag/Raise.hpp"

namespace qorv::sys {
namespace {

constexpr int kTSeparatorBit = 1;
constexpr int kMicrosecondsBit = 2;
constexpr int kMillisecondsBit = 4;
// The two fraction bits exclude each other, so 5 (milliseconds with T) is the top value, and 6 and
// 7 are rejected.
constexpr int kLargestOption = 5;
constexpr std::int64_t kMicrosecondsPerSecond = 1000000;
constexpr std::int64_t kMicrosecondsPerMillisecond = 1000;

void appendPadded(std::uint64_t value, std::size_t width, std::string& text) {
    const std::string digits = std::to_string(value);
    // The width is a minimum: with width 2, 7 gives "07" while 123 stays "123".
    if (digits.size() < width) {
        text.append(width - digits.size(), '0');
    }
    text += digits;
}

}  // namespace

namespace date_time::internal {

void append_iso_date(const boost::gregorian::date& date, std::string& text) {
    const auto ymd = date.year_month_day();
    appendPadded(static_cast<std::uint64_t>(ymd.year), 4, text);
    text += '-';
    appendPadded(static_cast<std::uint64_t>(ymd.month.as_number()), 2, text);
    text += '-';
    appendPadded(static_cast<std::uint64_t>(ymd.day.as_number()), 2, text);
}

void append_iso_time(const boost::posix_time::time_duration& duration, std::string& text,
                     posix::FormatOption::type option) {
    const std::int64_t total = duration.total_microseconds();
    const auto magnitude = static_cast<std::uint64_t>(total < 0 ? -total : total);
    const std::uint64_t seconds = magnitude / kMicrosecondsPerSecond;
    // For 3725 seconds: 3725 / 3600 = 1, 62 % 60 = 2 and 3725 % 60 = 5, giving "01:02:05". Hours
    // are not wrapped at 24.
    appendPadded(seconds / 3600, 2, text);
    text += ':';
    appendPadded(seconds / 60 % 60, 2, text);
    text += ':';
    appendPadded(seconds % 60, 2, text);
    const std::uint64_t micros = magnitude % kMicrosecondsPerSecond;
    // The division truncates: 999999 microseconds give ".999" and never carry into the next
    // second.
    if ((option & kMillisecondsBit) != 0) {
        text += '.';
        appendPadded(micros / kMicrosecondsPerMillisecond, 3, text);
    } else if ((option & kMicrosecondsBit) != 0) {
        text += '.';
        appendPadded(micros, 6, text);
    }
}

}  // namespace date_time::internal

namespace posix {

std::string toIsoExtendedString(const boost::posix_time::ptime& time, FormatOption::type option) {
    // The cast turns negative options into huge values, so one comparison rejects both ends of the
    // range.
    if (static_cast<unsigned>(option) > kLargestOption) {
        QORV_RAISE_LOCATED(std::runtime_error(
            "Invalid format option (value: " + std::to_string(static_cast<int>(option)) + ")"));
    }
    // Special values have no calendar fields, so they must be answered before the date is split
    // up.
    if (time.is_not_a_date_time()) {
        return "not-a-date-time";
    }
    if (time.is_neg_infinity()) {
        return "-infinity";
    }
    if (time.is_pos_infinity()) {
        return "+infinity";
    }
    // 10 characters of date, 1 separator, 8 of time and 7 for a point with six digits.
    constexpr std::size_t kLongestText = 26;
    std::string text;
    text.reserve(kLongestText);
    date_time::internal::append_iso_date(time.date(), text);
    text += (option & kTSeparatorBit) != 0 ? 'T' : ' ';
    date_time::internal::append_iso_time(time.time_of_day(), text, option);
    return text;
}

}  // namespace posix

}  // namespace qorv::sys
