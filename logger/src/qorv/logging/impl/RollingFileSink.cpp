/*
 * Appends finished lines to a log file and turns the file into a numbered backup once it has
 * outgrown its limit. The constructor is strict about the file, raising when it cannot be opened,
 * but replaces unusable settings with defaults. write() holds the mutex across size check,
 * rollover and output, so the private rollover functions rely on that lock and take none
 * themselves. File system errors during a rollover are reported, not raised, and logging carries
 * on with the file or the error channel.
 */
#include "qorv/logging/impl/RollingFileSink.hpp"

#include <chrono>
#include <limits>
#include <stdexcept>

#include <boost/filesystem/exception.hpp>
#include <boost/filesystem/operations.hpp>
#include <boost/system/error_code.hpp>

#include "qorv/diag/Raise.hpp"
#include "qorv/logging/impl/FileSizeText.hpp"
#include "qorv/logging/impl/PathVariables.hpp"
#include "qorv/logging/impl/StatusReporter.hpp"
#include "qorv/sys/NativeText.hpp"

namespace qorv::logging::impl {

namespace fs = boost::filesystem;

namespace {

constexpr int kIoErrorCode = 5;  // EIO, as the generic error of a file that did not open

std::string fallbackMessage(const fs::path& path) {
    return "Failed to open file for writing: " + path.string() +
           "\nFalling back to output into error channel instead\n";
}

std::string millisecondsSinceEpoch() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

}  // namespace

// "5K" is 5120 and becomes 10240, "0" stays 0, and unreadable text gives 1024000.
std::int64_t maxFileSizeFromText(const std::string& text) {
    const auto size = parseFileSize(text);
    if (!size) {
        return RollingFileSink::kDefaultMaxFileSize;
    }
    if (*size > 0 && *size < RollingFileSink::kMinMaxFileSize) {
        return RollingFileSink::kMinMaxFileSize;
    }
    return *size;
}

// Stricter than the size text: no blanks and no units, so "+5" gives 5 but " 5" gives the default
// of 10. The result is at least 1, which rollResetOldest() needs because it divides by it.
std::int32_t maxBackupsFromText(const std::string& text) {
    std::size_t pos = 0;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    if (pos == text.size()) {
        return RollingFileSink::kDefaultMaxBackups;
    }
    std::int64_t value = 0;
    for (; pos < text.size(); ++pos) {
        if (text[pos] < '0' || text[pos] > '9') {
            return RollingFileSink::kDefaultMaxBackups;
        }
        value = value * 10 + (text[pos] - '0');
        // Tested after each digit, so the value is at most 2147483647 before the next
        // multiplication and cannot overflow 64 bits.
        if (value > std::numeric_limits<std::int32_t>::max()) {
            return RollingFileSink::kDefaultMaxBackups;
        }
    }
    if (negative || value <= 0) {
        return RollingFileSink::kDefaultMaxBackups;
    }
    return static_cast<std::int32_t>(value);
}

// Only the last extension moves: backup 2 of "host.log" is "host.bak_2.log", and of plain "host"
// it is "host.bak_2".
fs::path RollingFileSink::backupPath(const fs::path& file, int n) {
    fs::path backup = file;
    backup.replace_extension(".bak_" + std::to_string(n) + file.extension().string());
    return backup;
}

RollingFileSink::RollingFileSink(const boost::property_tree::ptree& element) {
    // UTF-8 in the configuration, native text for the file system; malformed UTF-8 raises.
    path_ = expandPathVariables(sys::utf8_to_native(element.get_child("file-path").data().c_str(),
                                                    sys::NativeEncodingOption::FILE_APIS));
    // Raises for a bare file name, which has no folder part.
    fs::create_directories(path_.parent_path());
    // Append mode keeps the lines of an earlier run. Opening can create the file but not its
    // folders, so they have to exist by now.
    stream_.open(path_.string(), std::ios::out | std::ios::app);
    if (!stream_.is_open()) {
        QORV_RAISE_LOCATED(fs::filesystem_error(
            "Failed to open file for writing", path_,
            boost::system::error_code(kIoErrorCode, boost::system::generic_category())));
    }
    if (auto size = element.get_optional<std::string>("max-file-size")) {
        maxFileSize_ = maxFileSizeFromText(*size);
    }
    if (auto backups = element.get_optional<std::string>("max-backups")) {
        maxBackups_ = maxBackupsFromText(*backups);
    }
    if (auto type = element.get_optional<std::string>("rolling-type")) {
        if (*type == "steady-rotate") {
            rollingType_ = RollingType::SteadyRotate;
        } else if (*type != "reset-oldest") {
            QORV_LOGCONF_STATUS(STATUS_WARN, "Invalid rolling-type provided: " + *type + "\n");
        }
    }
}

void RollingFileSink::write(const LogEvent& event) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (maxFileSize_ != 0) {
        boost::system::error_code error;
        const auto size = fs::file_size(path_, error);
        // The size is taken before the new line is added, so a file may pass the limit by its last
        // line and is rolled over on the next write. If the size cannot be read, the line is
        // written without a rollover.
        if (!error && size > static_cast<std::uintmax_t>(maxFileSize_)) {
            rollOver();
        }
    }
    if (stream_.is_open()) {
        stream_.write(event.line.data(), static_cast<std::streamsize>(event.line.size()));
        // Flushing after each line also keeps the size on disk current for the next check.
        stream_.flush();
    } else {
        report_raw(STATUS_ERROR, event.line);
    }
}

void RollingFileSink::rollOver() {
    if (rollingType_ == RollingType::SteadyRotate) {
        rollSteadyRotate();
    } else {
        rollResetOldest();
    }
}

bool RollingFileSink::clearBackup(const fs::path& backup) {
    boost::system::error_code error;
    if (!fs::exists(backup, error)) {
        return true;
    }
    fs::remove(backup, error);
    if (!error) {
        return true;
    }
    QORV_LOGCONF_STATUS(STATUS_ERROR,
                        "Error when trying to delete old log file: " + backup.string() + "\n");
    // The number goes behind the whole name, as in "host.bak_0.log1700000000000". That is not a
    // backup name, so later rollovers leave the file alone.
    const fs::path away = backup.string() + millisecondsSinceEpoch();
    fs::rename(backup, away, error);
    if (error) {
        QORV_LOGCONF_STATUS(STATUS_ERROR, "And we also cannot rename it!\n");
        return false;
    }
    QORV_LOGCONF_STATUS(STATUS_WARN, "So we rename it to filename: " + away.string() + "\n");
    return true;
}

void RollingFileSink::reopen() {
    stream_.clear();
    stream_.open(path_.string(), std::ios::out | std::ios::app);
    if (!stream_.is_open()) {
        QORV_LOGCONF_STATUS(STATUS_ERROR, fallbackMessage(path_));
    }
}

// Uses the backup numbers as a ring: with three backups, rollovers fill 0, 1, 2 and then 0 again,
// so the number does not tell the age. The position is kept in memory only and starts at 0 for
// each new sink.
void RollingFileSink::rollResetOldest() {
    const fs::path backup = backupPath(path_, nextBackup_);
    clearBackup(backup);
    // Closed before the rename, because Windows normally refuses to rename a file that is open.
    stream_.close();
    boost::system::error_code error;
    fs::rename(path_, backup, error);
    if (error) {
        QORV_LOGCONF_STATUS(STATUS_ERROR, "Error when trying to rename log file to backup one.\n");
    }
    // If the rename failed, the old file is still in place, and append mode continues it without
    // losing its lines.
    reopen();
    nextBackup_ = (nextBackup_ + 1) % maxBackups_;
}

// Shifts each backup up by one, so that number 0 is the newest. With three backups, 2 is deleted,
// 1 becomes 2, 0 becomes 1 and the current file becomes 0.
void RollingFileSink::rollSteadyRotate() {
    const auto failed = [this] {
        QORV_LOGCONF_STATUS(STATUS_ERROR, "Failed to rotate: " + path_.string() +
                                              "\nThe original file will still be used "
                                              "regardless of file size excess.\n");
    };
    // The stream stays open until the shift has succeeded, so the early returns leave write()
    // appending to the same file, and the next oversized check tries again.
    if (!clearBackup(backupPath(path_, maxBackups_ - 1))) {
        failed();
        return;
    }
    boost::system::error_code error;
    // Runs from the highest number down, so each target has just been vacated. With one backup the
    // loop does not run, since number 0 was cleared above.
    for (int i = maxBackups_ - 2; i >= 0; --i) {
        const fs::path from = backupPath(path_, i);
        // Gaps in the numbering are normal, for example before enough rollovers have happened.
        if (!fs::exists(from, error)) {
            continue;
        }
        const fs::path to = backupPath(path_, i + 1);
        fs::rename(from, to, error);
        if (error) {
            QORV_LOGCONF_STATUS(STATUS_ERROR, "Error when trying to rename log file: " +
                                                  from.string() + " to " + to.string() + "\n");
            failed();
            return;
        }
    }
    stream_.close();
    const fs::path newest = backupPath(path_, 0);
    fs::rename(path_, newest, error);
    if (error) {
        QORV_LOGCONF_STATUS(STATUS_ERROR, "Error when trying to rename log file: " +
                                              path_.string() + " to " + newest.string() + "\n");
    }
    reopen();
}

}  // namespace qorv::logging::impl
