#pragma once

#include <stdexcept>

// The error of every database access: a standard runtime error whose text is
// "<code name>[<code>]: <message>" (for example "CPPSQLITE_ERROR[1000]: Database not open"),
// keeping the result code. Raised plain (no location, no trace).
class CppSQLite3Exception : public std::runtime_error {
  public:
    // Code 1000: misuse detected by the wrapper itself.
    static constexpr int CPPSQLITE_ERROR = 1000;

    // `message` may be null (an empty message). With `releaseMessage`, a message allocated by
    // SQLite is released once the text is formatted.
    CppSQLite3Exception(int errorCode, const char* message, bool releaseMessage = false);

    int errorCode() const noexcept { return errorCode_; }
    const char* errorMessage() const noexcept { return what(); }

    // "SQLITE_OK" ... "SQLITE_DONE", "CPPSQLITE_ERROR", or "UNKNOWN_ERROR" (also for extended
    // codes).
    static const char* errorCodeAsString(int errorCode) noexcept;

  private:
    int errorCode_;
};
