/*
 * Checks host arguments before they are used and reports a bad one by throwing, which the guarded
 * frame around an export turns into the last error. openInstance gets its folder from here before
 * it creates the instance.
 */
#include "OpenSupport.hpp"

#include <stdexcept>
#include <string>

#include "Utf8Check.hpp"
#include "qorv/diag/Raise.hpp"
#include "qorv/logging/LogRecord.hpp"
#include "qorv/sys/NativeText.hpp"

namespace qorv::ravodata::detail {

boost::filesystem::path checkedOpenPath(const qorv::logging::Logger& log, const char* path,
                                        std::uint32_t useRecalibratedState) {
    if (path == nullptr) {
        QORV_RAISE_LOCATED(std::invalid_argument("Path must not be a null pointer."));
    }
    // Must follow the null check and precede the log line, whose conversion expects UTF-8.
    checkUtf8(path);
    QORV_LOG(log, TRACE) << "Opening "
                         << qorv::sys::utf8_to_native(path, qorv::sys::NativeEncodingOption::ANSI)
                         << ", recal = " << useRecalibratedState;
    // Linux file names are the UTF-8 bytes themselves.
    return boost::filesystem::path(std::string(path));
}

void checkBuffer(const void* buffer, std::uint64_t length, const char* name) {
    // A non-null buffer passes with any length, since its real size cannot be seen from here.
    if (buffer == nullptr && length != 0) {
        QORV_RAISE_LOCATED(std::invalid_argument(std::string(name) +
                                                 " is a null pointer but its length is not 0."));
    }
}

}  // namespace qorv::ravodata::detail
