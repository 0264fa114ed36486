#include "qorv/io/calibration/CalibrationTableReader.hpp"

#include <algorithm>
#include <cctype>
#include <set>
#include <stdexcept>

#include "qorv/diag/Raise.hpp"

namespace qorv::io::calibration {

namespace {

constexpr std::uint64_t kColumnsWithoutState = 2;  // Id, ModelType
constexpr std::uint64_t kColumnsWithState = 3;     // Id, ModelType, CalibrationState
constexpr int kPragmaNameColumn = 1;

std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The names of the table's columns, in lower case (SQLite compares them without case).
std::set<std::string> columnNames(CppSQLite3DB& database, const std::string& table,
                                  std::uint64_t& columnCount) {
    std::set<std::string> names;
    columnCount = 0;
    for (CppSQLite3Query query = database.execQuery("PRAGMA TABLE_INFO(" + table + ");");
         !query.eof(); query.nextRow()) {
        names.insert(lowerCase(query.getStringField(kPragmaNameColumn)));
        ++columnCount;
    }
    return names;
}

// The length of the run C0, C1, ... among the names.
std::uint64_t coefficientRun(const std::set<std::string>& names) {
    std::uint64_t count = 0;
    while (names.count("c" + std::to_string(count)) != 0) {
        ++count;
    }
    return count;
}

}  // namespace

CalibrationTableReader::CalibrationTableReader(CppSQLite3DB& database, const std::string& table,
                                               std::uint64_t extraColumnCount,
                                               const std::string& extraColumns,
                                               std::optional<std::int32_t> calibrationState)
    : database_(database),
      calibrationState_(calibrationState),
      leadingColumnCount_(calibrationState ? kColumnsWithState : kColumnsWithoutState) {
    std::uint64_t columnCount = 0;
    const std::set<std::string> names = columnNames(database_, table, columnCount);
    // Only the numbered coefficient columns are listed, so that columns a newer schema adds
    // beside them are ignored instead of being read as coefficients.
    coefficientCount_ = coefficientRun(names);
    if (columnCount < leadingColumnCount_ + 1 ||
        columnCount < leadingColumnCount_ + extraColumnCount + 1 || coefficientCount_ == 0) {
        QORV_RAISE_TRACED(std::runtime_error("Too few columns in table " + table));
    }

    std::string coefficients;
    for (std::uint64_t i = 0; i < coefficientCount_; ++i) {
        coefficients += (i == 0 ? "c.C" : ", c.C") + std::to_string(i);
    }
    rowQuery_ =
        "SELECT c.Id, c.ModelType, " + extraColumns + coefficients + " FROM " + table + " c WHERE ";
    if (calibrationState_) {
        rowQuery_ += "c.CalibrationState=" + std::to_string(*calibrationState_) + " AND ";
    }
    rowQuery_ += "c.Id = ";
}

bool CalibrationTableReader::readRow(std::int64_t id, CppSQLite3Query& row) const {
    row = database_.execQuery(rowQuery_ + std::to_string(id));
    return !row.eof() && !row.fieldIsNull(0);
}

}  // namespace qorv::io::calibration
