/*
 * Implements log records and the one-call logFormatted, which share one way of handling errors:
 * whatever is thrown while writing is caught and turned into an ERROR entry on the same logger. A
 * record gathers its text in a lazily built in-place stream and writes it on destruction, while
 * logFormatted formats and writes at once.
 */
#include "qorv/logging/LogRecord.hpp"

#include <boost/exception/diagnostic_information.hpp>
#include <boost/format.hpp>

#include "qorv/logging/LogFormatted.hpp"

namespace qorv::logging {

namespace {

// Reports the error being handled on the logger at ERROR (so only when ERROR is enabled there).
// An error of the report itself is dropped: logging never raises into its caller.
void reportCurrentError(const Logger& logger) noexcept {
    // Must be called from inside a catch handler: the bare throw below needs a current exception,
    // and without one it calls std::terminate.
    try {
        std::string report;
        try {
            throw;
        } catch (const std::exception& e) {
            report = boost::diagnostic_information(e, true);
        } catch (const boost::exception& e) {
            report = boost::diagnostic_information(e, true);
        } catch (...) {
            report = "Unknown exception during logger IO streaming";
        }
        logger.log(Level::ERROR, report.c_str());
    } catch (...) {
    }
}

}  // namespace

// An invalid level raises from here to the caller, as no record exists yet to report it. Only the
// logger's address is kept, so the logger must outlive the record.
LogRecord::LogRecord(const LogTarget& target)
    : logger_(target.logger),
      level_(target.level),
      enabled_(target.logger->isEnabled(target.level)) {}

std::ostringstream& LogRecord::stream() {
    if (!created_) {
        new (storage_) std::ostringstream();
        created_ = true;
    }
    return *std::launder(reinterpret_cast<std::ostringstream*>(storage_));
}

LogRecord& LogRecord::operator<<(const char* text) {
    if (enabled_) {
        stream() << text;
    }
    return *this;
}

LogRecord& LogRecord::operator<<(const std::string& text) {
    if (enabled_) {
        stream() << text;
    }
    return *this;
}

LogRecord::~LogRecord() {
    if (enabled_) {
        try {
            // An enabled record that received no text still writes an entry, with an empty
            // message.
            logger_->log(level_, stream().str());
        } catch (...) {
            reportCurrentError(*logger_);
        }
    }
    // Tests created_ rather than enabled_, because stream() also builds the stream on a disabled
    // record.
    if (created_) {
        std::launder(reinterpret_cast<std::ostringstream*>(storage_))->~basic_ostringstream();
    }
}

void logFormatted(const Logger& logger, Level::type level, const std::string& format,
                  const std::string& text, const boost::filesystem::path& path) {
    try {
        if (logger.isEnabled(level)) {
            // The format has to use both arguments: "%1%" alone makes boost::format throw at the
            // second one, and the handler below reports that.
            logger.log(level, (boost::format(format) % text % path).str());
        }
    } catch (...) {
        reportCurrentError(logger);
    }
}

}  // namespace qorv::logging
