// Reading never changes the folder of a database: no file is created, changed or removed.
#include <gtest/gtest.h>

#include <map>

#include <boost/filesystem.hpp>
#include <boost/filesystem/fstream.hpp>

#include "DatabaseFixture.hpp"
#include "qorv/cppsqlite/cppsqlite_tools.hpp"

namespace {

using qorv::test::errorText;

namespace fs = boost::filesystem;

// Name -> (size, modification time, hash of the contents) of every file in a folder. A live
// writer's "-shm" index is shared memory that every reader marks while it reads, so only its
// presence counts.
using Snapshot = std::map<std::string, std::tuple<std::uintmax_t, std::time_t, std::size_t>>;

Snapshot snapshot(const fs::path& folder) {
    Snapshot files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.size() > 4 && name.compare(name.size() - 4, 4, "-shm") == 0) {
            files[name] = {};
            continue;
        }
        fs::ifstream in(entry.path(), std::ios::binary);
        const std::string contents((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
        files[name] = {fs::file_size(entry.path()), fs::last_write_time(entry.path()),
                       std::hash<std::string>()(contents)};
    }
    return files;
}

class ReadOnly : public qorv::test::DatabaseFixture {
  protected:
    // Everything the readers do with a database: open, set the busy timeout, query, prepare,
    // bind, fetch a table, checked queries, close.
    void readEverything(const std::string& file) {
        CppSQLite3DB db;
        db.open(file);
        db.execUpdate("PRAGMA busy_timeout=15000");
        EXPECT_EQ(qorv::cppsqlite::simpleCheckedQuery<int>(db, "SELECT COUNT(*) FROM t"), 2);
        CppSQLite3Statement statement = db.compileStatement("SELECT v FROM t WHERE k = ?");
        statement.bindText(1, "b");
        EXPECT_EQ(statement.execQuery().getIntField(0), 2);
        statement.reset();
        EXPECT_EQ(db.getTable("PRAGMA TABLE_INFO(t)").numRows(), 2);
        EXPECT_NE(errorText([&] { db.execUpdate("DELETE FROM t"); }), qorv::test::kNoError);
        db.close();
    }
};

TEST_F(ReadOnly, RollbackJournalDatabaseFolderIsUnchanged) {
    const std::string file =
        makeDatabase("CREATE TABLE t(k TEXT, v INTEGER); INSERT INTO t VALUES('a',1),('b',2);");
    const Snapshot before = snapshot(folder.path());
    readEverything(file);
    EXPECT_EQ(snapshot(folder.path()), before);
}

TEST_F(ReadOnly, IdleWalDatabaseFolderIsUnchanged) {
    const std::string file = makeDatabase(
        "PRAGMA journal_mode=WAL; CREATE TABLE t(k TEXT, v INTEGER); INSERT INTO t "
        "VALUES('a',1),('b',2);",
        "idle wal %?#.db");
    ASSERT_FALSE(fs::exists(file + "-wal"));
    ASSERT_EQ(file.front(), '/');
    const Snapshot before = snapshot(folder.path());
    readEverything(file);
    readEverything("/" + file);  // a leading "//" is still a local path
    EXPECT_EQ(snapshot(folder.path()), before);
}

TEST_F(ReadOnly, WalDatabaseWithALiveWriterIsReadCurrentAndGainsNoFiles) {
    const std::string file = makeDatabase(
        "PRAGMA journal_mode=WAL; CREATE TABLE t(k TEXT, v INTEGER); INSERT INTO t VALUES('a',1);",
        "live%?#.db");
    CppSQLite3DB writer;
    writer.open(file, CppSQLite3DB::OpenMode::ReadWriteCreate);
    writer.execUpdate("INSERT INTO t VALUES('b',2)");  // in the WAL, not yet in the database
    const Snapshot before = snapshot(folder.path());
    readEverything(file);
    EXPECT_EQ(snapshot(folder.path()), before);
}

TEST_F(ReadOnly, OpeningAMissingFileCreatesNothing) {
    const Snapshot before = snapshot(folder.path());
    CppSQLite3DB db;
    EXPECT_THROW(db.open(path("absent.ovd")), CppSQLite3Exception);
    EXPECT_EQ(snapshot(folder.path()), before);
}

}  // namespace
