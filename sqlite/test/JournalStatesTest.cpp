// Read-only opening in every journal state and beside every kind of leftover file: the result
// is one committed state (the latest where a live connection lets SQLite share the database),
// and the folder is byte for byte as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>

#include <boost/filesystem.hpp>
#include <boost/filesystem/fstream.hpp>

#include "DatabaseFixture.hpp"
#include "qorv/cppsqlite/cppsqlite_tools.hpp"
#include "qorv/test/FolderContents.hpp"

namespace {

namespace fs = boost::filesystem;
using qorv::test::errorText;

constexpr const char* kTable =
    "CREATE TABLE t(k INTEGER, v BLOB); INSERT INTO t VALUES(1, ''),(2, '');";

std::int64_t sumOfKeys(CppSQLite3DB& db) {
    return qorv::cppsqlite::simpleCheckedQuery<std::int64_t>(db, "SELECT sum(k) FROM t");
}

void insertKey(CppSQLite3DB& writer, int key) {
    writer.execUpdate("INSERT INTO t VALUES(" + std::to_string(key) + ", zeroblob(2000))");
}

class JournalStates : public qorv::test::DatabaseFixture {
  public:
    fs::path source() const { return folder.path() / "source"; }
    fs::path acquisition() const { return folder.path() / "acquisition"; }
    std::string database() const { return (acquisition() / "analysis.ovd").string(); }

    JournalStates() {
        fs::create_directories(source());
        fs::create_directories(acquisition());
    }

    // A writer of the database in `source` with rows 1 and 2, in WAL or rollback mode.
    std::unique_ptr<CppSQLite3DB> writer(bool wal, const fs::path& where) const {
        auto db = std::make_unique<CppSQLite3DB>();
        db->open((where / "analysis.ovd").string(), CppSQLite3DB::OpenMode::ReadWriteCreate);
        db->execUpdate(wal ? "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;"
                           : "PRAGMA journal_mode=DELETE;");
        db->execUpdate(kTable);
        return db;
    }

    // The files a writer left behind when it stopped at this moment (as when it crashed): the
    // source's database and those of its companions named, copied into the acquisition folder.
    void leaveInterruptedTransaction() const;

    void leaveBehind(std::initializer_list<const char*> suffixes) const {
        for (const char* suffix : suffixes) {
            // Overwritten in place, so that a reader holding the file sees the change.
            fs::copy_file(source() / (std::string("analysis.ovd") + suffix),
                          acquisition() / (std::string("analysis.ovd") + suffix),
                          fs::copy_options::overwrite_existing);
        }
    }
};

// A rollback-journal writer that stopped in the middle of a transaction, after changed pages
// reached the database file: the acquisition gets its database and its hot journal.
void JournalStates::leaveInterruptedTransaction() const {
    auto w = writer(false, source());
    // A cache smaller than the transaction spills changed pages into the database file before
    // the commit; the journal holds what they replaced.
    w->execUpdate("PRAGMA cache_size=2; BEGIN");
    for (int k = 100; k < 400; ++k) {
        insertKey(*w, k);
    }
    w->execUpdate("UPDATE t SET v = zeroblob(3000)");
    leaveBehind({"", "-journal"});
    w->execUpdate("ROLLBACK");
}

struct StateCase {
    const char* name;
    // Builds the acquisition folder; may hand back a live writer of it.
    std::function<std::unique_ptr<CppSQLite3DB>(JournalStates&)> build;
    std::int64_t sumAtOpen;
    bool snapshot;
    // Commits of a live writer while the database is open, and the sum the next read sees.
    std::optional<std::int64_t> sumAfterWriterCommits;
};

TEST_F(JournalStates, EveryStateReadsOneCommittedStateAndLeavesTheFolderAsItWas) {
    const std::vector<StateCase> cases = {
        {"rollback journal, no writer",
         [](JournalStates& s) {
             s.writer(false, s.acquisition());
             return nullptr;
         },
         3, false, std::nullopt},
        {"rollback journal, live writer committing",
         [](JournalStates& s) { return s.writer(false, s.acquisition()); }, 3, false, 13},
        {"hot journal left by an interrupted transaction",
         [](JournalStates& s) {
             s.leaveInterruptedTransaction();
             return nullptr;
         },
         3, true, std::nullopt},
        {"WAL, idle (no -wal, no -shm)",
         [](JournalStates& s) {
             s.writer(true, s.acquisition());
             return nullptr;
         },
         3, true, std::nullopt},
        {"WAL, leftover -wal without -shm",
         [](JournalStates& s) {
             auto w = s.writer(true, s.source());
             insertKey(*w, 4);  // in the WAL only
             s.leaveBehind({"", "-wal"});
             return nullptr;
         },
         7, true, std::nullopt},
        {"WAL, leftover -shm without -wal",
         [](JournalStates& s) {
             auto w = s.writer(true, s.source());
             w->execUpdate("PRAGMA wal_checkpoint(TRUNCATE)");
             s.leaveBehind({"", "-shm"});
             return nullptr;
         },
         3, true, std::nullopt},
        {"WAL, leftover -wal and -shm without a writer",
         [](JournalStates& s) {
             auto w = s.writer(true, s.source());
             insertKey(*w, 4);
             s.leaveBehind({"", "-wal", "-shm"});
             return nullptr;
         },
         7, true, std::nullopt},
        {"WAL, live writer committing",
         [](JournalStates& s) {
             auto w = s.writer(true, s.acquisition());
             insertKey(*w, 4);
             return w;
         },
         7, false, 17},
    };
    for (const StateCase& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(source());
        fs::remove_all(acquisition());
        fs::create_directories(source());
        fs::create_directories(acquisition());
        std::unique_ptr<CppSQLite3DB> liveWriter = c.build(*this);
        const bool live = liveWriter != nullptr;
        const auto before = qorv::test::folderContents(acquisition(), live);

        CppSQLite3DB db;
        db.open(database());
        db.execUpdate("PRAGMA busy_timeout=15000");
        EXPECT_EQ(db.readsSnapshot(), c.snapshot);
        EXPECT_EQ(sumOfKeys(db), c.sumAtOpen);
        EXPECT_NE(errorText([&] { db.execUpdate("DELETE FROM t"); }), qorv::test::kNoError);
        auto expected = before;
        if (c.sumAfterWriterCommits) {
            insertKey(*liveWriter, 10);  // a commit of its own between two reads of ours
            expected = qorv::test::folderContents(acquisition(), live);
            EXPECT_EQ(sumOfKeys(db), *c.sumAfterWriterCommits);
        }
        EXPECT_EQ(sumOfKeys(db), c.sumAfterWriterCommits.value_or(c.sumAtOpen));
        db.close();
        EXPECT_EQ(qorv::test::folderContents(acquisition(), live), expected);
    }
}

TEST_F(JournalStates, SpecialFilesFailAtOnceAndAreNotTouched) {
    const std::string db = database();
    struct Case {
        const char* name;
        std::function<void()> make;
        std::string text;
    } cases[] = {
        {"FIFO", [&] { ASSERT_EQ(::mkfifo(db.c_str(), 0600), 0); },
         "SQLITE_CANTOPEN[14]: database path is not a regular file"},
        {"folder", [&] { fs::create_directory(db); },
         "SQLITE_CANTOPEN[14]: database path is a folder"},
        {"loop of links",
         [&] {
             fs::create_symlink(db + ".b", db);
             fs::create_symlink(db, db + ".b");
         },
         "SQLITE_CANTOPEN[14]: database path is not a regular file"},
        {"link to nothing", [&] { fs::create_symlink(db + ".absent", db); },
         "SQLITE_CANTOPEN[14]: unable to open database file"},
        {"FIFO as the journal",
         [&] {
             writer(false, acquisition());
             ASSERT_EQ(::mkfifo((db + "-journal").c_str(), 0600), 0);
         },
         "SQLITE_CANTOPEN[14]: database's \"-journal\" file is not a regular file"},
        {"FIFO as the WAL index",
         [&] {
             writer(true, acquisition());
             ASSERT_EQ(::mkfifo((db + "-shm").c_str(), 0600), 0);
             std::ofstream(db + "-wal");
         },
         "SQLITE_CANTOPEN[14]: database's \"-shm\" file is not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(acquisition());
        fs::create_directories(acquisition());
        c.make();
        const auto before = qorv::test::folderContents(acquisition(), false);
        CppSQLite3DB reader;
        EXPECT_EQ(errorText([&] { reader.open(db); }), c.text);
        EXPECT_FALSE(reader.isOpen());
        EXPECT_EQ(qorv::test::folderContents(acquisition(), false), before);
    }
}

TEST_F(JournalStates, AHotJournalThatAppearsLaterIsNamedInTheError) {
    writer(false, acquisition());
    CppSQLite3DB db;
    db.open(database());
    ASSERT_EQ(sumOfKeys(db), 3);
    leaveInterruptedTransaction();
    EXPECT_EQ(errorText([&] { sumOfKeys(db); }),
              "SQLITE_READONLY[8]: hot journal: the database has an interrupted write that a "
              "reader cannot roll back");
}

}  // namespace
