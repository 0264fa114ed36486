#pragma once

#include <exception>
#include <functional>
#include <string>

#include <boost/exception/get_error_info.hpp>

#include "qorv/cppsqlite/CppSQLite3DB.hpp"
#include "qorv/diag/StackTrace.hpp"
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

// What an action throws as `Error`: its text and whether it carries a stack trace.
struct Thrown {
    std::string text = "<no exception>";
    bool traced = false;
    bool located = false;
};

template <class Error = std::exception>
Thrown thrownBy(const std::function<void()>& action) {
    try {
        action();
    } catch (const Error& error) {
        const auto* info = dynamic_cast<const boost::exception*>(&error);
        return {error.what(),
                info != nullptr && boost::get_error_info<diag::StackTraceInfo>(*info) != nullptr,
                info != nullptr};
    }
    return {};
}

}  // namespace qorv::io::calibration::testing
