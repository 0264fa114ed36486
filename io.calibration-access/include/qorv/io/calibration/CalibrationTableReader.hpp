#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "qorv/cppsqlite/CppSQLite3DB.hpp"

namespace qorv::io::calibration {

// Reads single rows of a calibration table: `Id`, `ModelType`, a few extra columns of the
// table, then its coefficient columns C0, C1, ... The coefficient columns are learnt once, when
// the reader is made: the run C0, C1, ... of the table's columns (other columns are ignored).
// A row comes back with Id in column 0, ModelType in 1, the extra columns from 2 and the
// coefficients after them. Optionally restricted to the rows of one calibration state.
// The connection must outlive the reader; not copyable; one thread at a time.
class CalibrationTableReader {
  public:
    // `extraColumns` lists column expressions each followed by ", " (e.g. "c.T1, c.T2, "), the
    // empty text for none. A table with no coefficient column (also a missing table) is
    // std::runtime_error "Too few columns in table <table>" (located, traced); database errors
    // are CppSQLite3Exception.
    CalibrationTableReader(CppSQLite3DB& database, const std::string& table,
                           std::uint64_t extraColumnCount, const std::string& extraColumns,
                           std::optional<std::int32_t> calibrationState = std::nullopt);
    CalibrationTableReader(const CalibrationTableReader&) = delete;
    CalibrationTableReader& operator=(const CalibrationTableReader&) = delete;

    // Runs the row query for `id` and hands its cursor to `row` (releasing what `row` held).
    // True when a row was found and its Id is not NULL. SQL errors are CppSQLite3Exception.
    bool readRow(std::int64_t id, CppSQLite3Query& row) const;

    std::uint64_t coefficientCount() const { return coefficientCount_; }
    // The row query without the id that ends it.
    const std::string& rowQuery() const { return rowQuery_; }

  private:
    CppSQLite3DB& database_;
    std::optional<std::int32_t> calibrationState_;
    std::uint64_t coefficientCount_ = 0;
    std::uint64_t leadingColumnCount_;
    std::string rowQuery_;
};

}  // namespace qorv::io::calibration
