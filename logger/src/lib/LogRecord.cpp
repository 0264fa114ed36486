/*
 * Collects the text of one log statement in a string stream built by placement new inside the
 * record's own bytes, which a disabled record creates only if stream() is called directly. The
 * operators append while the record is enabled; the destructor passes the text to the logger, then
 * destroys the stream.
 */
#include "qorv/logging/LogRecord.hpp"

#include <boost/exception/diagnostic_information.hpp>

namespace qorv::logging {

LogRecord::LogRecord(const LogTarget& target)
    : logger_(target.logger), level_(target.level), enabled_(target.logger->isEnabled(target.level)) {}

std::ostringstream& LogRecord::stream() {
    if (!created_) {
        new (storage_) std::ostringstream();
        // Set only after construction succeeds, so the destructor never destroys a stream whose
        // constructor threw.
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
            logger_->log(level_, stream().str());
        } catch (...) {
            try {
                std::string report;
                try {
                    // Rethrows the exception in flight to sort it by type; the outer catch-all
                    // drops a failure of the report itself, since an exception leaving a
                    // destructor would end the process.
                    throw;
                } catch (const std::exception& e) {
                    report = boost::diagnostic_information(e, true);
                } catch (const boost::exception& e) {
                    report = boost::diagnostic_information(e, true);
                } catch (...) {
                    report = "Unknown exception during logger IO streaming";
                }
                logger_->log(Level::ERROR, report.c_str());
            } catch (...) {
            }
        }
    }
    if (created_) {
        std::launder(reinterpret_cast<std::ostringstream*>(storage_))->~basic_ostringstream();
    }
}

}  // namespace qorv::logging
