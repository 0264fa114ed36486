#pragma once

// The SQLite access wrapper: connection, query cursor, prepared statement, table and error.
#include "qorv/cppsqlite/CppSQLite3DB.hpp"
