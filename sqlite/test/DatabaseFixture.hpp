#pragma once

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <string>

#include "qorv/cppsqlite/CppSQLite3.hpp"
#include "qorv/test/ErrorText.hpp"
#include "qorv/test/TempFolder.hpp"

namespace qorv::test {

// A temporary folder with a database built by the test's own SQL.
class DatabaseFixture : public ::testing::Test {
  protected:
    std::string path(const std::string& name = "test.db") const {
        return (folder.path() / name).string();
    }

    // Creates (or extends) the database `name` with `sql` and closes it again.
    std::string makeDatabase(const std::string& sql, const std::string& name = "test.db") const {
        CppSQLite3DB db;
        db.open(path(name), CppSQLite3DB::OpenMode::ReadWriteCreate);
        db.execUpdate(sql);
        db.close();
        return path(name);
    }

    TempFolder folder;
};

}  // namespace qorv::test
