/*
 * Turns an exception caught at an export into a DEBUG log entry and a stored text, and copies such
 * a text into the host's buffer. guarded calls the two store functions from its catch handlers.
 * Each logs first and stores second, in separate try blocks, so a failing logger cannot cost the
 * host its error text.
 */
#include "Boundary.hpp"

#include <algorithm>
#include <cstring>

#include <boost/exception/diagnostic_information.hpp>

#include "qorv/logging/LogRecord.hpp"

namespace qorv::ravodata::detail {

namespace {
constexpr const char* kUnknownErrorText = "Unknown exception caught at the library boundary.";
}

void storeLastError(const char* loggerName, void (*store)(const char*),
                    const std::exception& error) noexcept {
    try {
        const auto log = qorv::logging::Logger::getLogger(loggerName);
        // Checked first so that the diagnostic text is not built when DEBUG is off.
        if (log.isEnabled(qorv::logging::Level::DEBUG)) {
            const std::string diagnostic = boost::diagnostic_information(error, true);
            if (!diagnostic.empty()) {
                QORV_LOG(log, DEBUG)
                    << "Caught std::exception with boost::diagnostic_information = "
                    << "\n"
                    << diagnostic;
            }
        }
    } catch (...) {
        // Logging is best effort here; the error text below is what the host reads.
    }
    // The function is noexcept, so an exception leaving store, such as a failed allocation, would
    // end the process.
    try {
        store(error.what());
    } catch (...) {
    }
}

void storeUnknownError(const char* loggerName, void (*store)(const char*)) noexcept {
    try {
        const auto log = qorv::logging::Logger::getLogger(loggerName);
        QORV_LOG(log, DEBUG) << kUnknownErrorText;
    } catch (...) {
    }
    try {
        store(kUnknownErrorText);
    } catch (...) {
    }
}

std::uint32_t copyErrorText(const std::string& text, char* buffer, std::uint32_t length) {
    // Counts the NUL and is returned even if nothing is copied, so a call with length 0 asks for
    // the size: "abc" gives 4.
    const auto result = static_cast<std::uint32_t>(text.size() + 1);
    if (length == 0 || buffer == nullptr) {
        return result;
    }
    // length is at least 1 here, so length - 1 cannot wrap; "abcdef" with length 4 is cut to "abc"
    // and the NUL.
    const std::size_t limit = std::min<std::size_t>(text.size(), length - 1);
    std::size_t n = 0;
    while (n < limit && text[n] != '\0') {
        buffer[n] = text[n];
        ++n;
    }
    buffer[n] = '\0';
    return result;
}

}  // namespace qorv::ravodata::detail
