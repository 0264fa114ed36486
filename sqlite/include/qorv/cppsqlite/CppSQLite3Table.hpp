#pragma once

// A whole query result fetched into memory (used for "PRAGMA TABLE_INFO(...)", whose number of
// rows is the number of columns of a table). Move-only. Errors are CppSQLite3Exception.
class CppSQLite3Table {
  public:
    CppSQLite3Table();
    CppSQLite3Table(CppSQLite3Table&& other) noexcept;
    CppSQLite3Table& operator=(CppSQLite3Table&& other) noexcept;
    CppSQLite3Table(const CppSQLite3Table&) = delete;
    CppSQLite3Table& operator=(const CppSQLite3Table&) = delete;
    virtual ~CppSQLite3Table();

    // "Null Results pointer" once released.
    int numRows() const;
    int numFields() const;
    // Releases the result.
    void finalize() noexcept;

  private:
    friend class CppSQLite3DB;

    CppSQLite3Table(char** results, int rows, int columns);

    void checkResults() const;

    int columns_ = 0;
    int rows_ = 0;
    char** results_ = nullptr;
};
