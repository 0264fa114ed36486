/*
 * Builds the text of a database error from its code and message, and names the result codes. The
 * constructor formats the whole text before the base class is built, so the exception keeps its
 * own copy and does not depend on SQLite's message buffer afterwards.
 */
#include "qorv/cppsqlite/CppSQLite3Exception.hpp"

#include <sqlite3.h>

#include <string>

namespace {

std::string formatText(int errorCode, const char* message) {
    const char* name = CppSQLite3Exception::errorCodeAsString(errorCode);
    // A null message becomes empty text here; the fallback below could not append a null pointer
    // to a string.
    const char* text = message != nullptr ? message : "";
    char* formatted = sqlite3_mprintf("%s[%d]: %s", name, errorCode, text);
    // SQLite returns null when it cannot allocate; the same text is then put together with
    // standard strings.
    if (formatted == nullptr) {
        return std::string(name) + "[" + std::to_string(errorCode) + "]: " + text;
    }
    std::string result(formatted);
    sqlite3_free(formatted);
    return result;
}

// Formats first, then releases: the message is part of the text.
std::string formatAndRelease(int errorCode, const char* message, bool releaseMessage) {
    // Releasing in a destructor frees the message even when formatting throws.
    struct Release {
        const char* message;
        bool release;
        ~Release() {
            if (release && message != nullptr) {
                // The message must come from SQLite's allocator, and the caller must not use or
                // free it again.
                sqlite3_free(const_cast<char*>(message));
            }
        }
    } guard{message, releaseMessage};
    return formatText(errorCode, message);
}

}  // namespace

CppSQLite3Exception::CppSQLite3Exception(int errorCode, const char* message, bool releaseMessage)
    : std::runtime_error(formatAndRelease(errorCode, message, releaseMessage)),
      errorCode_(errorCode) {}

// Returns string literals, so the result stays valid and nothing can throw.
const char* CppSQLite3Exception::errorCodeAsString(int errorCode) noexcept {
    switch (errorCode) {
        case SQLITE_OK:
            return "SQLITE_OK";
        case SQLITE_ERROR:
            return "SQLITE_ERROR";
        case SQLITE_INTERNAL:
            return "SQLITE_INTERNAL";
        case SQLITE_PERM:
            return "SQLITE_PERM";
        case SQLITE_ABORT:
            return "SQLITE_ABORT";
        case SQLITE_BUSY:
            return "SQLITE_BUSY";
        case SQLITE_LOCKED:
            return "SQLITE_LOCKED";
        case SQLITE_NOMEM:
            return "SQLITE_NOMEM";
        case SQLITE_READONLY:
            return "SQLITE_READONLY";
        case SQLITE_INTERRUPT:
            return "SQLITE_INTERRUPT";
        case SQLITE_IOERR:
            return "SQLITE_IOERR";
        case SQLITE_CORRUPT:
            return "SQLITE_CORRUPT";
        case SQLITE_NOTFOUND:
            return "SQLITE_NOTFOUND";
        case SQLITE_FULL:
            return "SQLITE_FULL";
        case SQLITE_CANTOPEN:
            return "SQLITE_CANTOPEN";
        case SQLITE_PROTOCOL:
            return "SQLITE_PROTOCOL";
        case SQLITE_EMPTY:
            return "SQLITE_EMPTY";
        case SQLITE_SCHEMA:
            return "SQLITE_SCHEMA";
        case SQLITE_TOOBIG:
            return "SQLITE_TOOBIG";
        case SQLITE_CONSTRAINT:
            return "SQLITE_CONSTRAINT";
        case SQLITE_MISMATCH:
            return "SQLITE_MISMATCH";
        case SQLITE_MISUSE:
            return "SQLITE_MISUSE";
        case SQLITE_NOLFS:
            return "SQLITE_NOLFS";
        case SQLITE_AUTH:
            return "SQLITE_AUTH";
        case SQLITE_FORMAT:
            return "SQLITE_FORMAT";
        case SQLITE_RANGE:
            return "SQLITE_RANGE";
        case SQLITE_ROW:
            return "SQLITE_ROW";
        case SQLITE_DONE:
            return "SQLITE_DONE";
        // SQLite's primary codes fit in one byte, so 1000 cannot be mistaken for one of them.
        case CPPSQLITE_ERROR:
            return "CPPSQLITE_ERROR";
        // Codes are compared whole, without masking: SQLITE_READONLY_ROLLBACK is 776 (8 + 3 *
        // 256), so it lands here instead of at SQLITE_READONLY, and its text starts with
        // "UNKNOWN_ERROR[776]: ". The number in brackets still identifies it.
        default:
            return "UNKNOWN_ERROR";
    }
}
