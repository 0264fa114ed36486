/*
 * Owns a result array that sqlite3_free_table() must release exactly once. A null results_ marks a
 * table without data, and the size accessors raise an error then.
 */
#include "qorv/cppsqlite/CppSQLite3Table.hpp"

#include <utility>

#include "StatementSlot.hpp"

using namespace qorv::cppsqlite::detail;

CppSQLite3Table::CppSQLite3Table() = default;

CppSQLite3Table::CppSQLite3Table(char** results, int rows, int columns)
    : columns_(columns), rows_(rows), results_(results) {}

// The source keeps its counts, but its null pointer stops it from freeing the array or reporting
// them.
CppSQLite3Table::CppSQLite3Table(CppSQLite3Table&& other) noexcept
    : columns_(other.columns_),
      rows_(other.rows_),
      results_(std::exchange(other.results_, nullptr)) {}

CppSQLite3Table& CppSQLite3Table::operator=(CppSQLite3Table&& other) noexcept {
    if (this != &other) {
        finalize();
        columns_ = other.columns_;
        rows_ = other.rows_;
        results_ = std::exchange(other.results_, nullptr);
    }
    return *this;
}

CppSQLite3Table::~CppSQLite3Table() {
    finalize();
}

// Tests the array, not the counts: a result with 0 rows is still valid.
void CppSQLite3Table::checkResults() const {
    if (results_ == nullptr) {
        raiseWrapperError(kNullResults);
    }
}

int CppSQLite3Table::numRows() const {
    checkResults();
    return rows_;
}

int CppSQLite3Table::numFields() const {
    checkResults();
    return columns_;
}

void CppSQLite3Table::finalize() noexcept {
    if (results_ != nullptr) {
        sqlite3_free_table(results_);
        // Makes a repeated call, such as the destructor's, do nothing.
        results_ = nullptr;
    }
}
