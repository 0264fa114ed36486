#pragma once

#include <string>

#include "qorv/cppsqlite/CppSQLite3DB.hpp"
#include "qorv/test/TempFolder.hpp"

namespace qorv::io::calibration::testing {

// A database of the test's own in a temporary folder, open for writing.
class CalibrationDatabase {
  public:
    CalibrationDatabase() {
        db.open((folder.path() / "calibration-test.db").string(),
                CppSQLite3DB::OpenMode::ReadWriteCreate);
    }
    void exec(const std::string& sql) { db.execUpdate(sql); }

    qorv::test::TempFolder folder;
    CppSQLite3DB db;
};

}  // namespace qorv::io::calibration::testing
