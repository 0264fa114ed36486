// Folders a hostile or careless host may hand over: special files where the acquisition's files
// should be, and database values of the wrong type. Every case fails at once with a text naming
// the cause, and nothing in the folder changes.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>

#include <boost/filesystem.hpp>
#include <boost/filesystem/fstream.hpp>

#include "HostLibrary.hpp"
#include "qorv/test/AcquisitionWriter.hpp"
#include "qorv/test/BlockEncoding.hpp"
#include "qorv/test/FolderContents.hpp"
#include "qorv/test/TempFolder.hpp"

namespace {

using ravotest::library;
namespace fs = boost::filesystem;

// Runs all statements in sql over a connection of its own, closed again before returning. A failed
// ASSERT leaves only this helper, not the test that called it.
void runSql(const fs::path& database, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((database).string().c_str(), &db), SQLITE_OK);
    char* message = nullptr;
    const int result = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
    EXPECT_EQ(result, SQLITE_OK) << (message != nullptr ? message : "");
    // SQLite allocated the message, so sqlite3_free must release it; a null pointer is allowed.
    sqlite3_free(message);
    // When this was the last connection to a database in WAL mode, closing it also moves the log
    // into the database file and removes the log. The live tests below depend on that.
    sqlite3_close(db);
}

// Puts `make(path)` where `path` was (a FIFO, a folder, a loop of links).
void replaceWith(const fs::path& path, const std::function<void(const fs::path&)>& make) {
    // The old file has to go first, as mkfifo, for one, refuses a path that exists. This removes a
    // single file or an empty folder, not a tree.
    fs::remove(path);
    make(path);
}

// Opening a FIFO for reading normally blocks until some process opens it for writing. Nobody does
// here, so a plain open in the library would hang the test.
const std::function<void(const fs::path&)> kFifo = [](const fs::path& p) {
    ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0);
};
const std::function<void(const fs::path&)> kFolder = [](const fs::path& p) {
    fs::create_directory(p);
};
// Two links that point at each other: p leads to p.other, which leads back to p. The name exists
// in the folder, but opening it can't reach a file.
const std::function<void(const fs::path&)> kLinkLoop = [](const fs::path& p) {
    fs::create_symlink(p.string() + ".other", p);
    fs::create_symlink(p, p.string() + ".other");
};

TEST(HostileFiles, SpecialFilesFailOpenAtOnceWithTheNearestText) {
    // file names the one file to replace in an otherwise complete acquisition, and spectra selects
    // the family of functions used to write, open and ask for the error.
    struct Case {
        const char* name;
        bool spectra;
        const char* file;
        const std::function<void(const fs::path&)>* make;
    } cases[] = {
        {"FIFO database", false, "analysis.ovd", &kFifo},
        {"FIFO block file", false, "analysis.ovd_bin", &kFifo},
        {"folder database", false, "analysis.ovd", &kFolder},
        {"folder block file", false, "analysis.ovd_bin", &kFolder},
        {"loop of links as database", false, "analysis.ovd", &kLinkLoop},
        {"FIFO spectrum database", true, "analysis.ovs", &kFifo},
        {"FIFO spectrum block file", true, "analysis.ovs_bin", &kFifo},
        {"folder spectrum block file", true, "analysis.ovs_bin", &kFolder},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qorv::test::TempFolder temp;
        if (c.spectra) {
            qorv::test::SpectrumAcquisition acq;
            acq.spectra.push_back({});
            qorv::test::writeSpectrumAcquisition(temp.path(), acq);
        } else {
            qorv::test::writeFrameAcquisition(temp.path(), {});
        }
        const fs::path file = temp.path() / c.file;
        replaceWith(file, *c.make);
        // Taken after the replacement, so the comparison at the end covers only what the failed
        // open did.
        const auto before = qorv::test::folderContents(temp.path());
        const auto start = std::chrono::steady_clock::now();
        const uint64_t handle = c.spectra ? library().ovs_open(temp.path().c_str(), 0)
                                          : library().ravo_open(temp.path().c_str(), 0);
        // The failure must come from a refusal, not from a wait or a series of retries that runs
        // out.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
        EXPECT_EQ(handle, 0u);
        // One text serves all eight cases; only the path varies, and it must name the replaced
        // file, such as the block file when the database itself is in order.
        EXPECT_EQ(c.spectra ? library().ovsError() : library().ravoError(),
                  "Can't open file: " + file.string() + " for reading.");
        EXPECT_EQ(qorv::test::folderContents(temp.path()), before);
    }
}

TEST(HostileFiles, FrameValuesOfTheWrongTypeAreCorruptData) {
    const std::string notAnInteger =
        "CorruptFrameDataError for FrameId=1: Frames.RavoId is not "
        "an integer.";
    const struct {
        // An SQL literal, quotes included, that is pasted into the UPDATE below. Integer affinity
        // leaves these four as they are: the texts aren't numbers, a blob is never converted, and
        // 8.5 would lose its fraction.
        const char* value;
        std::string text;
    } cases[] = {
        // (A column of integer affinity stores '8' and 8.0 as the integer 8: those are fine.)
        {"'24abc'", notAnInteger},  // would read as its numeric prefix
        {"'abc'", notAnInteger},    // would read as 0, another frame's block
        {"x'0800000000000000'", notAnInteger},
        {"8.5", notAnInteger},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        qorv::test::TempFolder temp;
        qorv::test::FrameAcquisition acq;
        for (std::int64_t id = 1; id <= 2; ++id) {
            qorv::test::TestFrame frame;
            frame.id = id;
            frame.scans = {{{static_cast<std::uint32_t>(id), 7}}};
            acq.frames.push_back(frame);
        }
        qorv::test::writeFrameAcquisition(temp.path(), acq);
        runSql(temp.path() / "analysis.ovd",
               std::string("UPDATE Frames SET RavoId = ") + c.value + " WHERE Id = 1");
        const auto before = qorv::test::folderContents(temp.path());
        const uint64_t handle = library().ravo_open(temp.path().c_str(), 0);
        // The open succeeds despite the bad row; the error belongs to the read of the frame
        // concerned.
        ASSERT_NE(handle, 0u) << library().ravoError();
        uint32_t buffer[16];
        // The buffer holds 64 bytes, far more than the single peak needs, so a result of 0 can't
        // be about its size.
        EXPECT_EQ(library().ravo_read_scans_internal(handle, 1, 0, 1, buffer, sizeof buffer), 0u);
        EXPECT_EQ(library().ravoError(), c.text);
        // Frame 2 stays readable through the same handle after the failure. Its one scan with one
        // peak takes three 32-bit words, hence 12 bytes.
        EXPECT_EQ(library().ravo_read_scans_internal(handle, 2, 0, 1, buffer, sizeof buffer), 12u);
        library().ravo_close(handle);
        EXPECT_EQ(qorv::test::folderContents(temp.path()), before);
    }
}

TEST(HostileFiles, SpectrumValuesAndBlocksThatDoNotAgreeAreCorruptData) {
    const auto prefix = [](const char* text) {
        return std::string("CorruptFrameDataError for FrameId=1: ") + text;
    };
    // Each case damages spectrum 1 in up to two ways: change edits it before the files are
    // written, and sql edits the database afterwards. The two texts are judged separately, because
    // a fault in one kind of data need not stop the other from being read.
    const struct {
        const char* name;
        std::function<void(qorv::test::TestSpectrum&)> change;
        const char* sql;
        std::string lineText, profileText;
    } cases[] = {
        {"NumPeaks a text", [](auto&) {}, "UPDATE Frames SET NumPeaks = 'two' WHERE Id = 1",
         prefix("Frames.NumPeaks is not an integer."),
         prefix("Frames.NumPeaks is not an integer.")},
        {"RavoId a real", [](auto&) {}, "UPDATE Frames SET RavoId = 0.5 WHERE Id = 1",
         prefix("Frames.RavoId is not an integer."), prefix("Frames.RavoId is not an integer.")},
        {"RavoId NULL", [](auto& s) { s.nullRavoId = true; }, "",
         prefix("Frames.RavoId is NULL: the spectrum has no block."),
         prefix("Frames.RavoId is NULL: the spectrum has no block.")},
        {"NumPeaks below the block's peaks", [](auto& s) { s.numPeaks = 1; }, "",
         prefix("Line spectrum block longer than NumPeaks implies."), ""},
        {"empty profile block",
         [](auto& s) { s.rawBlock = qorv::test::encodeType3Block(s, true, true, false); }, "", "",
         prefix("Profile spectrum block is empty.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        qorv::test::TempFolder temp;
        qorv::test::SpectrumAcquisition acq;
        for (std::int64_t id = 1; id <= 2; ++id) {
            qorv::test::TestSpectrum spectrum;
            spectrum.id = id;
            spectrum.positions = {1.5, 2.5};
            spectrum.intensities = {2.0f, 3.0f};
            spectrum.widths = {0.5f, 0.25f};
            spectrum.profile = {1, 2, 3};
            acq.spectra.push_back(spectrum);
        }
        // The first element is the spectrum with id 1, the one prefix names; the second is left
        // alone as a control.
        c.change(acq.spectra[0]);
        qorv::test::writeSpectrumAcquisition(temp.path(), acq);
        if (*c.sql != '\0') {
            runSql(temp.path() / "analysis.ovs", c.sql);
        }
        const auto before = qorv::test::folderContents(temp.path());
        const uint64_t handle = library().ovs_open(temp.path().c_str(), 0);
        ASSERT_NE(handle, 0u) << library().ovsError();
        double positions[4];
        float intensities[4], widths[4];
        std::uint32_t profile[4];
        // Room for 4 values exceeds the 2 peaks and 3 profile points written, so a return of 0
        // comes from the damage and not from a short buffer.
        const uint32_t line = library().ovs_read_line_spectrum_with_width(handle, 1, positions,
                                                                          intensities, widths, 4);
        // A read that succeeds counts as an empty text here. An empty expectation therefore
        // demands success, and a non-empty one demands failure with exactly that text.
        EXPECT_EQ(line == 0 ? library().ovsError() : "", c.lineText);
        const uint32_t points = library().ovs_read_profile_spectrum(handle, 1, profile, 4);
        EXPECT_EQ(points == 0 ? library().ovsError() : "", c.profileText);
        // The other spectrum is read as written.
        EXPECT_EQ(library().ovs_read_line_spectrum(handle, 2, positions, intensities, 4), 2u);
        EXPECT_EQ(positions[1], 2.5);
        library().ovs_close(handle);
        EXPECT_EQ(qorv::test::folderContents(temp.path()), before);
    }
}

}  // namespace

namespace {

// An instrument still acquiring: its writer keeps the WAL database open and commits frames while
// the host reads. Each read sees the latest commit, and only the writer's own files change.
TEST(LiveAcquisition, FramesCommittedAfterOpenBecomeReadable) {
    qorv::test::TempFolder temp;
    qorv::test::FrameAcquisition acq;
    for (std::int64_t id = 1; id <= 2; ++id) {
        qorv::test::TestFrame frame;
        frame.id = id;
        // The first number of the peak tells the blocks apart: 10 for frame 1 and 20 for frame 2.
        // It is read back as buffer[1].
        frame.scans = {{{static_cast<std::uint32_t>(10 * id), 7}}};
        acq.frames.push_back(frame);
    }
    qorv::test::writeFrameAcquisition(temp.path(), acq);
    const fs::path database = temp.path() / "analysis.ovd";
    // WAL mode is recorded in the database file, so it outlasts this connection and applies to the
    // writer opened next.
    runSql(database, "PRAGMA journal_mode=WAL");
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open(database.c_str(), &writer), SQLITE_OK);
    const auto commit = [&](const char* sql) {
        EXPECT_EQ(sqlite3_exec(writer, sql, nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(writer);
    };
    // Without automatic checkpoints, the commits stay in the log, and the reader has to look there
    // to find them. The SELECT matters too: sqlite3_open alone doesn't touch the file, and only a
    // first query connects the writer to the log before the library opens the folder.
    commit("PRAGMA wal_autocheckpoint=0; SELECT count(*) FROM Frames");

    const uint64_t handle = library().ravo_open(temp.path().c_str(), 0);
    ASSERT_NE(handle, 0u) << library().ravoError();
    uint32_t buffer[16];
    // Shows that frame 3 is absent at first. The same handle must find it later, so this failed
    // lookup must not be remembered.
    EXPECT_EQ(library().ravo_read_scans_internal(handle, 3, 0, 1, buffer, sizeof buffer), 0u);
    EXPECT_EQ(library().ravoError(), "CorruptFrameDataError for FrameId=3: Frame doesn't exist");
    // Frame 3 shares frame 2's block.
    commit(
        "CREATE TEMP TABLE copy AS SELECT * FROM Frames WHERE Id = 2; UPDATE copy SET Id = 3;"
        "INSERT INTO Frames SELECT * FROM copy;");
    // Taken after the writer's commit, so a difference later can come only from the read or the
    // close of the handle.
    const auto before = qorv::test::folderContents(temp.path(), true);
    ASSERT_EQ(library().ravo_read_scans_internal(handle, 3, 0, 1, buffer, sizeof buffer), 12u)
        << library().ravoError();
    // 20 is the number stored in frame 2's block, which the copied row points to.
    EXPECT_EQ(buffer[1], 20u);
    library().ravo_close(handle);
    // Compared while the writer is still connected; closing it as the last connection would fold
    // the log into the database and change the folder by itself.
    EXPECT_EQ(qorv::test::folderContents(temp.path(), true), before);
    sqlite3_close(writer);
}

}  // namespace

namespace {

// Opened while no writer is connected, the acquisition is read from a copy taken at open: a writer
// that comes later and checkpoints its commits into the database file changes nothing the handle
// reads (never old rows beside new ones).
TEST(LiveAcquisition, AWriterThatComesAfterOpenChangesNothingTheHandleReads) {
    qorv::test::TempFolder temp;
    qorv::test::FrameAcquisition acq;
    for (std::int64_t id = 1; id <= 2; ++id) {
        qorv::test::TestFrame frame;
        frame.id = id;
        frame.scans = {{{static_cast<std::uint32_t>(10 * id), 7}}};
        acq.frames.push_back(frame);
    }
    qorv::test::writeFrameAcquisition(temp.path(), acq);
    const fs::path database = temp.path() / "analysis.ovd";
    // runSql closes its connection, so the database is in WAL mode but has no writer when the
    // library opens it. That is what sets this test apart from the previous one.
    runSql(database, "PRAGMA journal_mode=WAL");
    const auto before = qorv::test::folderContents(temp.path());
    const uint64_t handle = library().ravo_open(temp.path().c_str(), 0);
    ASSERT_NE(handle, 0u) << library().ravoError();
    // Whatever the open sets up for its own reading must leave no trace in the acquisition folder.
    EXPECT_EQ(qorv::test::folderContents(temp.path()), before);
    uint32_t buffer[16];
    // Frame 1 is first read after the change, so no lookup of it is kept from before.
    ASSERT_EQ(library().ravo_read_scans_internal(handle, 2, 0, 1, buffer, sizeof buffer), 12u);
    // Frame 1 now points at frame 2's block, and frame 3 is new.
    runSql(database,
           "UPDATE Frames SET RavoId = (SELECT RavoId FROM Frames WHERE Id = 2) WHERE Id = 1;"
           "CREATE TEMP TABLE copy AS SELECT * FROM Frames WHERE Id = 2; UPDATE copy SET Id = 3;"
           "INSERT INTO Frames SELECT * FROM copy; PRAGMA wal_checkpoint(TRUNCATE);");
    // The checkpoint has put the new rows into the database file itself. Frame 1 must still give
    // 10 from its old block; 20 would mean that the handle followed the changed RavoId. Frame 2
    // gives 20 as before.
    for (const std::int64_t frame : {1, 2}) {
        ASSERT_EQ(library().ravo_read_scans_internal(handle, frame, 0, 1, buffer, sizeof buffer),
                  12u);
        EXPECT_EQ(buffer[1], 10u * static_cast<std::uint32_t>(frame));
    }
    // The inserted row must stay invisible as well, although a newly opened connection to the
    // database would find it.
    EXPECT_EQ(library().ravo_read_scans_internal(handle, 3, 0, 1, buffer, sizeof buffer), 0u);
    library().ravo_close(handle);
}

}  // namespace
