#pragma once

#include <string>

#include <boost/date_time/gregorian/gregorian_types.hpp>
#include <boost/date_time/posix_time/posix_time_types.hpp>

namespace qorv::sys {

namespace posix {

// ISO-8601 extended shapes, read as bits: 1 puts "T" between date and time (else a blank),
// 2 adds microseconds, 4 adds milliseconds after the seconds. Valid values are 0 to 5.
struct FormatOption {
    enum type : int {
        SPACE = 0,                     // YYYY-MM-DD hh:mm:ss
        T_SEPARATOR = 1,               // YYYY-MM-DDThh:mm:ss
        SPACE_MICROSECONDS = 2,        // YYYY-MM-DD hh:mm:ss.ffffff
        T_SEPARATOR_MICROSECONDS = 3,  // YYYY-MM-DDThh:mm:ss.ffffff
        SPACE_MILLISECONDS = 4,        // YYYY-MM-DD hh:mm:ss.fff
        T_SEPARATOR_MILLISECONDS = 5,  // YYYY-MM-DDThh:mm:ss.fff
    };
};

// The time point as ISO text; special points give "not-a-date-time", "-infinity" or "+infinity".
// An option above 5 raises a located std::runtime_error "Invalid format option (value: N)",
// checked before anything else. Fractions are truncated, never rounded.
std::string toIsoExtendedString(const boost::posix_time::ptime& time, FormatOption::type option);

}  // namespace posix

namespace date_time::internal {

// Appends "YYYY-MM-DD" (each part zero-padded to its width, longer values written whole).
void append_iso_date(const boost::gregorian::date& date, std::string& text);

// Appends "hh:mm:ss" of |duration| (more hours written whole) and, as the option asks, "." with
// 3 or 6 fraction digits.
void append_iso_time(const boost::posix_time::time_duration& duration, std::string& text,
                     posix::FormatOption::type option);

}  // namespace date_time::internal

}  // namespace qorv::sys
