#include "qorv/cppsqlite/CppSQLite3DB.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "StatementSlot.hpp"

namespace {

using namespace qorv::cppsqlite::detail;

constexpr std::size_t kHeaderSize = 100;
constexpr char kHeaderMagic[] = "SQLite format 3";  // with its zero, the first 16 bytes
constexpr std::size_t kWriteVersionOffset = 18;
constexpr std::size_t kReadVersionOffset = 19;
constexpr char kWalVersion = 2;

bool exists(const std::string& path) {
    std::error_code ignored;
    return std::filesystem::exists(path, ignored);
}

// A WAL database without its "-wal" and "-shm" files has no writer. Read-only SQLite would still
// create both files beside it (and leave them); reading it as immutable creates nothing.
bool isIdleWalDatabase(const std::string& path) {
    std::array<char, kHeaderSize> header{};
    std::ifstream file(path, std::ios::binary);
    if (!file.read(header.data(), header.size())) {
        return false;
    }
    return std::equal(std::begin(kHeaderMagic), std::end(kHeaderMagic), header.begin()) &&
           header[kWriteVersionOffset] == kWalVersion &&
           header[kReadVersionOffset] == kWalVersion && !exists(path + "-wal") &&
           !exists(path + "-shm");
}

std::string immutableUri(const std::string& path) {
    // An absolute path gets an empty authority ("file:///..."), so that one beginning with "//"
    // is not taken for "file://host/...".
    std::string uri = !path.empty() && path[0] == '/' ? "file://" : "file:";
    for (const char c : path) {
        const auto u = static_cast<unsigned char>(c);
        if (std::isalnum(u) || c == '/' || c == '.' || c == '_' || c == '-' || c == '~') {
            uri += c;
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", u);
            uri += escaped;
        }
    }
    return uri + "?immutable=1";
}

std::shared_ptr<StatementSlot> makeSlot(sqlite3_stmt* statement) {
    try {
        return std::make_shared<StatementSlot>(statement);
    } catch (...) {
        sqlite3_finalize(statement);
        throw;
    }
}

}  // namespace

CppSQLite3DB::CppSQLite3DB() = default;

CppSQLite3DB::~CppSQLite3DB() {
    try {
        close();
    } catch (...) {
    }
}

void CppSQLite3DB::open(const std::string& path, OpenMode mode) {
    close();
    int flags = SQLITE_OPEN_FULLMUTEX;
    std::string name = path;
    if (mode == OpenMode::ReadOnly) {
        flags |= SQLITE_OPEN_READONLY;
        if (isIdleWalDatabase(path)) {
            name = immutableUri(path);
            flags |= SQLITE_OPEN_URI;
        }
    } else {
        flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    }
    sqlite3* db = nullptr;
    const int result = sqlite3_open_v2(name.c_str(), &db, flags, nullptr);
    if (result != SQLITE_OK) {
        CppSQLite3Exception error(result, sqlite3_errmsg(db));
        sqlite3_close_v2(db);
        throw error;
    }
    db_ = db;
    sqlite3_busy_timeout(db_, busyTimeoutMs_);
}

void CppSQLite3DB::close() {
    if (db_ == nullptr) {
        return;
    }
    // Deferred while statements of this connection live, so none of them is left dangling.
    if (sqlite3_close_v2(db_) != SQLITE_OK) {
        raiseWrapperError(kUnableToClose);
    }
    db_ = nullptr;
}

void CppSQLite3DB::checkDB() const {
    if (db_ == nullptr) {
        raiseWrapperError(kDatabaseNotOpen);
    }
}

int CppSQLite3DB::execUpdate(const std::string& sql) {
    checkDB();
    char* message = nullptr;
    const int result = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message);
    if (result != SQLITE_OK) {
        throw CppSQLite3Exception(result, message, true);
    }
    return sqlite3_changes(db_);
}

sqlite3_stmt* CppSQLite3DB::prepare(const char* sql) {
    sqlite3_stmt* statement = nullptr;
    check(sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr), db_);
    // Text without any SQL (blank or only a comment) prepares to no statement.
    if (statement == nullptr) {
        raiseWrapperError(kNullStatement);
    }
    return statement;
}

CppSQLite3Query CppSQLite3DB::execQuery(const char* sql) {
    checkDB();
    auto slot = makeSlot(prepare(sql));
    const int result = sqlite3_step(slot->statement);
    if (result == SQLITE_DONE || result == SQLITE_ROW) {
        return CppSQLite3Query(db_, std::move(slot), result == SQLITE_DONE, true);
    }
    const int finalized = slot->finalize();
    throw CppSQLite3Exception(finalized, sqlite3_errmsg(db_));
}

CppSQLite3Statement CppSQLite3DB::compileStatement(const char* sql) {
    checkDB();
    return CppSQLite3Statement(db_, makeSlot(prepare(sql)));
}

CppSQLite3Table CppSQLite3DB::getTable(const std::string& sql) {
    checkDB();
    char** results = nullptr;
    int rows = 0;
    int columns = 0;
    char* message = nullptr;
    const int result = sqlite3_get_table(db_, sql.c_str(), &results, &rows, &columns, &message);
    if (result != SQLITE_OK) {
        sqlite3_free_table(results);
        throw CppSQLite3Exception(result, message, true);
    }
    return CppSQLite3Table(results, rows, columns);
}
