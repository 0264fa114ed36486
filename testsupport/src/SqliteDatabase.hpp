/*
 * Wraps a SQLite connection and its prepared inserts, turning error codes into std::runtime_error.
 * A writer constructs Database, which opens a transaction, creates tables with exec, fills them by
 * bind and step on a Statement, and calls commit() last, since the destructor only closes. Each
 * Statement has to be destroyed before its Database, because sqlite3_close refuses a connection
 * with unfinalized statements.
 */
#pragma once

// The SQLite file of a test database, written in one transaction without a journal, shared by
// the writers of test acquisitions and of recalibration databases.

#include <cmath>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <sqlite3.h>

#include <boost/filesystem/operations.hpp>

#include "qorv/test/AcquisitionWriter.hpp"

namespace qorv::test::detail {

namespace fs = boost::filesystem;

class Database {
  public:
    explicit Database(const fs::path& file) {
        fs::remove(file);
        if (sqlite3_open_v2(file.string().c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            nullptr) != SQLITE_OK) {
            // A failed open usually still yields a handle that holds the message, so the text is
            // copied before closing; the destructor does not run when a constructor throws.
            const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            throw std::runtime_error("cannot create " + file.string() + ": " + message);
        }
        // Must precede BEGIN, as SQLite cannot change the journal mode inside a transaction.
        exec("PRAGMA journal_mode=OFF");
        exec("BEGIN");
    }
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    ~Database() { sqlite3_close(db_); }

    void commit() { exec("COMMIT"); }

    void exec(const std::string& sql) {
        char* error = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
            const std::string message = error ? error : "?";
            sqlite3_free(error);
            throw std::runtime_error("SQL failed: " + sql + ": " + message);
        }
    }

    class Statement {
      public:
        Statement(sqlite3* db, const std::string& sql) : db_(db) {
            if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt_, nullptr) != SQLITE_OK) {
                throw std::runtime_error("prepare failed: " + sql + ": " + sqlite3_errmsg(db));
            }
        }
        Statement(const Statement&) = delete;
        Statement& operator=(const Statement&) = delete;
        ~Statement() { sqlite3_finalize(stmt_); }

        Statement& bind(int i, std::int64_t v) { return check(sqlite3_bind_int64(stmt_, i, v)); }
        Statement& bind(int i, double v) { return check(sqlite3_bind_double(stmt_, i, v)); }
        Statement& bind(int i, const std::string& v) {
            // SQLITE_TRANSIENT makes SQLite copy the data, so the argument may be a temporary that
            // is gone before step().
            return check(sqlite3_bind_text(stmt_, i, v.c_str(), -1, SQLITE_TRANSIENT));
        }
        Statement& bind(int i, const std::vector<std::uint8_t>& v) {
            return check(sqlite3_bind_blob(stmt_, i, v.data(), static_cast<int>(v.size()),
                                           SQLITE_TRANSIENT));
        }
        Statement& bindNull(int i) { return check(sqlite3_bind_null(stmt_, i)); }
        // NaN is stored as NULL (as SQLite itself does).
        Statement& bindReal(int i, double v) { return std::isnan(v) ? bindNull(i) : bind(i, v); }
        // T has to match a bind overload: a plain int would convert equally well to int64 and
        // double, which is ambiguous.
        template <class T>
        Statement& bindOptional(int i, const std::optional<T>& v) {
            return v ? bind(i, *v) : bindNull(i);
        }
        void step() {
            // Only SQLITE_DONE counts as success, so the statement must not return rows.
            if (sqlite3_step(stmt_) != SQLITE_DONE) {
                throw std::runtime_error(std::string("insert failed: ") + sqlite3_errmsg(db_));
            }
            sqlite3_reset(stmt_);
            // Reset alone keeps the old values; clearing makes a parameter left unbound for the
            // next row NULL.
            sqlite3_clear_bindings(stmt_);
        }

      private:
        Statement& check(int rc) {
            if (rc != SQLITE_OK) {
                throw std::runtime_error(std::string("bind failed: ") + sqlite3_errmsg(db_));
            }
            return *this;
        }
        sqlite3* db_;
        sqlite3_stmt* stmt_ = nullptr;
    };

    Statement prepare(const std::string& sql) { return Statement(db_, sql); }

  private:
    sqlite3* db_ = nullptr;
};

// An optional "-" and decimal digits, short enough for int64.
inline bool isStoredAsInteger(const std::string& value) {
    // Index of the first digit: 1 for "-12", 0 for "12". The size checks reject "" and "-" and
    // allow at most 18 digits, which fit int64.
    const std::size_t digits = value.compare(0, 1, "-") == 0 ? 1 : 0;
    return value.size() > digits && value.size() < 19 &&
           value.find_first_not_of("0123456789", digits) == std::string::npos;
}

inline void writeGlobalMetadata(Database& db, const Metadata& metadata) {
    // Value has no declared type, so SQLite keeps integers and text as bound: "42" is stored as an
    // integer, "1.5" as text.
    db.exec("CREATE TABLE GlobalMetadata (Key TEXT PRIMARY KEY, Value)");
    auto insert = db.prepare("INSERT INTO GlobalMetadata (Key, Value) VALUES (?, ?)");
    for (const auto& [key, value] : metadata) {
        insert.bind(1, key);
        if (isStoredAsInteger(value)) {
            insert.bind(2, static_cast<std::int64_t>(std::stoll(value)));
        } else {
            insert.bind(2, value);
        }
        insert.step();
    }
}

}  // namespace qorv::test::detail
