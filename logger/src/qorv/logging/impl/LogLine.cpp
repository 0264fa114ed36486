/*
 * Builds the finished line of a log event by appending time stamp, thread id, padded level, logger
 * name and message to one string. The level has to be checked first, because its ordinal then
 * indexes the name table without another bounds test.
 */
#include "qorv/logging/impl/LogLine.hpp"

#include <array>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include <boost/date_time/posix_time/posix_time_types.hpp>

#include "qorv/diag/Raise.hpp"
#include "qorv/sys/IsoDateTime.hpp"

namespace qorv::logging::impl {

namespace {
// Indexed by ordinal. The trailing blanks give each name five characters, so the level field has a
// fixed width.
constexpr std::array<const char*, Level::FATAL + 1> kPaddedNames = {"TRACE", "DEBUG", "INFO ",
                                                                    "WARN ", "ERROR", "FATAL"};
// Room for the fixed parts of a line: " [tid=0x", 8 hex digits, "] [", the level, "] ", ": ", "\n".
constexpr std::size_t kFixedLineLength = 37;
// Microseconds after the seconds, blank between date and time.
constexpr auto kLogTimeFormat = sys::posix::FormatOption::SPACE_MICROSECONDS;
}  // namespace

void checkLevel(Level::type level) {
    // The cast turns -1 into a huge unsigned number, which fails the same test as 6 does; the
    // message casts to int and so still shows -1.
    if (static_cast<std::uint32_t>(level) > Level::FATAL) {
        QORV_RAISE_LOCATED(std::runtime_error("Invalid logging level (ordinal value: " +
                                              std::to_string(static_cast<int>(level)) + ")"));
    }
}

std::string formatLogLine(const std::string& timestamp, std::uint32_t threadId, Level::type level,
                          const std::string& name, const char* text) {
    checkLevel(level);
    const std::size_t textLength = std::strlen(text);
    // A 32-bit id has at most eight hex digits, so 16 bytes hold it with its terminator. There are
    // no leading zeros: 255 gives "ff".
    char tid[16];
    std::snprintf(tid, sizeof tid, "%x", threadId);
    std::string line;
    line.reserve(name.size() + timestamp.size() + textLength + kFixedLineLength);
    line += timestamp;
    line += " [tid=0x";
    line += tid;
    line += "] [";
    line += kPaddedNames[level];
    line += "] ";
    line += name;
    line += ": ";
    line.append(text, textLength);
    line += '\n';
    return line;
}

std::string currentTimestamp() {
    return sys::posix::toIsoExtendedString(boost::posix_time::microsec_clock::local_time(),
                                           kLogTimeFormat);
}

}  // namespace qorv::logging::impl
