/*
 * Checks the text that date and time values are turned into: the six combinations of separator and
 * fraction digits, padding and truncation of fractions, and the special time points. Most tests go
 * through toIsoExtendedString with a whole time point. The last one calls the internal append
 * functions directly, since a time point cannot hold a negative or more than day-long time of day.
 */
#include "qorv/sys/IsoDateTime.hpp"

#include <gtest/gtest.h>

namespace {

using namespace qorv::sys;
using boost::gregorian::date;
using boost::posix_time::hours;
using boost::posix_time::microseconds;
using boost::posix_time::ptime;
using boost::posix_time::time_duration;
using Option = posix::FormatOption;

TEST(IsoDateTime, EveryOptionGivesItsShape) {
    const ptime time(date(2024, 3, 5), time_duration(7, 8, 9) + microseconds(123456));
    const std::pair<int, const char*> cases[] = {
        {0, "2024-03-05 07:08:09"},        {1, "2024-03-05T07:08:09"},
        {2, "2024-03-05 07:08:09.123456"}, {3, "2024-03-05T07:08:09.123456"},
        {4, "2024-03-05 07:08:09.123"},    {5, "2024-03-05T07:08:09.123"},
    };
    for (const auto& [option, expected] : cases) {
        EXPECT_EQ(posix::toIsoExtendedString(time, Option::type(option)), expected) << option;
    }
}

TEST(IsoDateTime, FractionsArePaddedAndTruncated) {
    const date day(1999, 12, 31);
    // A zero fraction is still written out with all six digits.
    EXPECT_EQ(posix::toIsoExtendedString(ptime(day, hours(0)), Option::T_SEPARATOR_MICROSECONDS),
              "1999-12-31T00:00:00.000000");
    // Rounding 999999 microseconds to milliseconds would carry into the year 2000; the expected
    // .999 shows that the digits are cut.
    const ptime late(day, time_duration(23, 59, 59) + microseconds(999999));
    EXPECT_EQ(posix::toIsoExtendedString(late, Option::SPACE_MILLISECONDS),
              "1999-12-31 23:59:59.999");
    EXPECT_EQ(posix::toIsoExtendedString(ptime(day, microseconds(7)), Option::SPACE_MICROSECONDS),
              "1999-12-31 00:00:00.000007");
}

TEST(IsoDateTime, SpecialTimePointsGiveTheirNamesUnderAnyValidOption) {
    for (int option = 0; option <= 5; ++option) {
        const auto o = Option::type(option);
        EXPECT_EQ(posix::toIsoExtendedString(ptime(boost::posix_time::not_a_date_time), o),
                  "not-a-date-time");
        EXPECT_EQ(posix::toIsoExtendedString(ptime(boost::posix_time::neg_infin), o), "-infinity");
        EXPECT_EQ(posix::toIsoExtendedString(ptime(boost::posix_time::pos_infin), o), "+infinity");
    }
}

TEST(IsoDateTime, TimeOfLongOrNegativeDurations) {
    std::string text;
    // The sign is dropped and the hours do not wrap at 24: 1500 microseconds are 1.5 ms, cut to
    // .001.
    date_time::internal::append_iso_time(hours(-30) - microseconds(1500), text,
                                         Option::SPACE_MILLISECONDS);
    EXPECT_EQ(text, "30:00:00.001");
    text.clear();
    date_time::internal::append_iso_time(hours(123), text, Option::SPACE);
    EXPECT_EQ(text, "123:00:00");
    // The text already present must survive, as the functions append; hence the clear() between
    // the earlier cases.
    text = "at ";
    date_time::internal::append_iso_date(date(1400, 1, 2), text);
    EXPECT_EQ(text, "at 1400-01-02");
}

}  // namespace
