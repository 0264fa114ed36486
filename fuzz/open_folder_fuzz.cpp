// Fuzz target of opening an acquisition folder through the exported functions. The first input
// byte picks one of three valid acquisitions (frames of compression type 1, of type 2, spectra)
// and whether the recalibrated state is asked for; the rest is a list of changes to its metadata
// database, each an operation byte and its arguments:
//   0 <table> <row> <column> <value>   sets one cell,
//   1 <table> <row>                    deletes one row,
//   2 <table> <value>...               inserts (or replaces) a row, one value per column,
// where table, row and column count modulo the database's tables, rows and columns, and a value
// is a type byte and its bytes: NULL, small integer, edge integer, 64-bit integer, edge real,
// 64-bit real, text, blob, or an edge integer written as text. Then the folder is opened, its
// frames (spectra) read and a few values converted with their calibrations. Failures are error
// returns, never crashes, and reading or converting the same twice gives the same bytes.
#include <sqlite3.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <boost/filesystem/operations.hpp>

#include "FuzzCheck.hpp"
#include "qorv/test/AcquisitionWriter.hpp"
#include "qorv/test/RandomFrames.hpp"
#include "ravodata/ravodata.h"

namespace {

namespace fs = boost::filesystem;
using qorv::fuzz::check;
using qorv::io::ravo::CompressionType;

constexpr std::uint32_t kLargestResult = 64u << 20;  // bytes (values) read back at most
// Used as a modulus, so texts and blobs have 0 to 31 bytes.
constexpr std::size_t kMaxBlobLength = 32;

// The input, byte by byte; past its end every read gives zeros.
class InputBytes {
  public:
    // Keeps the pointer without copying, so the data must outlive this object.
    InputBytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool empty() const { return position_ >= size_; }
    std::uint8_t byte() { return empty() ? 0 : data_[position_++]; }
    // The first byte is the most significant: seven zero bytes and then 5 give 5. Missing bytes
    // count as zeros at the low end.
    std::uint64_t word() {
        std::uint64_t value = 0;
        for (int i = 0; i < 8; ++i) {
            value = (value << 8) | byte();
        }
        return value;
    }
    // Unlike word(), this does not pad: at the end of the input the text is just shorter than
    // asked for.
    std::string text(std::size_t length) {
        std::string result;
        while (result.size() < length && !empty()) {
            result.push_back(static_cast<char>(byte()));
        }
        return result;
    }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t position_ = 0;
};

using Database = std::unique_ptr<sqlite3, decltype(&sqlite3_close)>;
using Statement = std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)>;

Database openDatabase(const fs::path& file) {
    sqlite3* db = nullptr;
    // Without SQLITE_OPEN_CREATE, a missing file is an error instead of a new, empty database.
    const int rc = sqlite3_open_v2(file.string().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    Database owned(db, &sqlite3_close);
    check(rc == SQLITE_OK);
    return owned;
}

// SQL that does not compile gives an empty Statement; applyChange checks for it.
Statement prepare(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr);
    return Statement(statement, &sqlite3_finalize);
}

// Makes the name an SQL identifier even if it is a keyword. A name that itself contains a double
// quote is not handled, so this is for the templates' own table and column names.
std::string quoted(const std::string& name) {
    return '"' + name + '"';
}

struct Table {
    std::string name;
    std::vector<std::string> columns;
};

// A valid acquisition and the tables of its metadata database.
struct Template {
    fs::path folder;
    fs::path database;
    std::string databaseBytes;
    std::vector<Table> tables;
    bool spectra = false;
};

// Lists the tables by name, so that a table byte means the same table on each run; corpus inputs
// depend on this order. The columns stand in the table's own order, which the positional INSERT of
// applyChange relies on.
std::vector<Table> tablesOf(const fs::path& database) {
    const Database db = openDatabase(database);
    std::vector<Table> tables;
    const Statement names =
        prepare(db.get(), "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
    while (sqlite3_step(names.get()) == SQLITE_ROW) {
        Table table;
        table.name = reinterpret_cast<const char*>(sqlite3_column_text(names.get(), 0));
        const Statement columns =
            prepare(db.get(), "SELECT name FROM pragma_table_info(" + quoted(table.name) + ")");
        while (sqlite3_step(columns.get()) == SQLITE_ROW) {
            table.columns.emplace_back(
                reinterpret_cast<const char*>(sqlite3_column_text(columns.get(), 0)));
        }
        tables.push_back(table);
    }
    return tables;
}

// Completes a template whose folder has just been written: keeps the database file's bytes in
// memory, from which writeDatabase restores it for each input, and reads the table list that
// applyChange picks from.
Template finish(Template t) {
    std::ifstream in(t.database.string(), std::ios::binary);
    t.databaseBytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    t.tables = tablesOf(t.database);
    return t;
}

Template frameTemplate(const fs::path& folder, CompressionType type) {
    // A fixed seed per type gives the same frames in each process, so a kept input meets the same
    // acquisition when it is replayed.
    std::mt19937 rng(static_cast<std::uint32_t>(type));
    qorv::test::RandomScanOptions options;
    options.numScans = 6;
    options.maxPeaksPerScan = 6;
    options.strictlyAscending = type == CompressionType::ScanLzf;
    qorv::test::FrameAcquisition acq;
    acq.setCompressionType(type);
    for (std::int64_t id = 1; id <= 3; ++id) {
        qorv::test::TestFrame frame;
        frame.id = id;
        frame.scans = qorv::test::randomScans(rng, options);
        acq.frames.push_back(frame);
    }
    qorv::test::writeFrameAcquisition(folder, acq);
    return finish({folder, folder / "analysis.ovd", {}, {}, false});
}

Template spectrumTemplate(const fs::path& folder) {
    qorv::test::SpectrumAcquisition acq;
    for (std::int64_t id = 1; id <= 3; ++id) {
        qorv::test::TestSpectrum spectrum;
        spectrum.id = id;
        // The third position and the last profile value depend on the id, so the three spectra
        // differ: id 2 has 14.5 and 2 there.
        spectrum.positions = {1.0, 2.5, 7.25 * static_cast<double>(id)};
        spectrum.intensities = {4.0f, 5.0f, 6.0f};
        spectrum.widths = {0.5f, 0.5f, 0.75f};
        spectrum.profile = {0, 1, 300, 70000, static_cast<std::uint32_t>(id)};
        acq.spectra.push_back(spectrum);
    }
    qorv::test::writeSpectrumAcquisition(folder, acq);
    return finish({folder, folder / "analysis.ovs", {}, {}, true});
}

// The folder of the templates: in memory where /dev/shm allows, removed at exit.
class Workspace {
  public:
    Workspace() {
        const fs::path shm("/dev/shm");
        const fs::path base = fs::is_directory(shm) && access(shm.c_str(), W_OK) == 0
                                  ? shm
                                  : fs::temp_directory_path();
        // The random part of the name lets several fuzzing processes run side by side without
        // sharing databases.
        root_ = base / fs::unique_path("ravodata-open-fuzz-%%%%%%%%");
        templates_ = {frameTemplate(root_ / "type1", CompressionType::ScanLzf),
                      frameTemplate(root_ / "type2", CompressionType::FrameZstd),
                      spectrumTemplate(root_ / "spectra")};
    }
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;
    ~Workspace() {
        // With an error_code, a failing removal is ignored instead of throwing out of the
        // destructor.
        boost::system::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    // The whole byte counts, including the top bit that asks for the recalibrated state: 0x81 is
    // 129 and 129 % 3 = 0 picks type 1, while 0x82 is 130 and picks type 2.
    const Template& pick(std::uint8_t selector) const {
        return templates_[selector % templates_.size()];
    }

  private:
    fs::path root_;
    std::array<Template, 3> templates_;
};

// Reads one value, a type byte and then its own bytes, and binds it to a parameter; slots count
// from 1, as SQLite does. With the input used up, the type byte reads as 0 and the value is NULL.
void bindValue(sqlite3_stmt* statement, int slot, InputBytes& input) {
    // Inputs address these by position: byte 15 gives the largest 64-bit integer, and 18 wraps
    // round to the first entry. A new entry or another order changes what existing corpus files
    // mean.
    static constexpr std::array<std::int64_t, 18> kEdgeIntegers = {
        0,
        1,
        -1,
        2,
        3,
        4,
        6,
        16,
        100,
        400000,
        std::numeric_limits<std::int32_t>::max(),
        std::numeric_limits<std::int32_t>::min(),
        std::numeric_limits<std::uint32_t>::max(),
        std::int64_t{1} << 32,
        std::int64_t{1} << 30,
        std::numeric_limits<std::int64_t>::max(),
        std::numeric_limits<std::int64_t>::min(),
        std::int64_t{1} << 53};
    // SQLite stores a bound NaN as NULL, so that entry does not reach the library as a NaN.
    static constexpr std::array<double, 12> kEdgeReals = {0.0,
                                                          -0.0,
                                                          0.5,
                                                          -1.0,
                                                          1e-300,
                                                          1e300,
                                                          -1e300,
                                                          std::numeric_limits<double>::infinity(),
                                                          -std::numeric_limits<double>::infinity(),
                                                          std::numeric_limits<double>::quiet_NaN(),
                                                          100.0,
                                                          4294967296.0};
    const auto edgeInteger = [&] { return kEdgeIntegers[input.byte() % kEdgeIntegers.size()]; };
    switch (input.byte() % 9) {
        case 0:
            sqlite3_bind_null(statement, slot);
            break;
        case 1:
            // The cast gives the byte a sign: 0xFE is bound as -2.
            sqlite3_bind_int64(statement, slot, static_cast<std::int8_t>(input.byte()));
            break;
        case 2:
            sqlite3_bind_int64(statement, slot, edgeInteger());
            break;
        case 3:
            sqlite3_bind_int64(statement, slot, static_cast<std::int64_t>(input.word()));
            break;
        case 4:
            sqlite3_bind_double(statement, slot, kEdgeReals[input.byte() % kEdgeReals.size()]);
            break;
        case 5: {
            const std::uint64_t bits = input.word();
            double value = 0;
            // The bytes are taken as the bit pattern of a double, which reaches denormals,
            // infinities and NaNs as well as ordinary numbers.
            std::memcpy(&value, &bits, sizeof value);
            sqlite3_bind_double(statement, slot, value);
            break;
        }
        case 6: {
            const std::string text = input.text(input.byte() % kMaxBlobLength);
            // SQLITE_TRANSIENT makes SQLite copy the bytes at once, which is needed because the
            // string is gone before the statement is stepped.
            sqlite3_bind_text(statement, slot, text.data(), static_cast<int>(text.size()),
                              SQLITE_TRANSIENT);
            break;
        }
        case 7: {
            const std::string blob = input.text(input.byte() % kMaxBlobLength);
            sqlite3_bind_blob(statement, slot, blob.data(), static_cast<int>(blob.size()),
                              SQLITE_TRANSIENT);
            break;
        }
        default: {
            // A column with numeric affinity turns such text back into a number; others keep it as
            // text, so a reader may find a string where it expects an integer.
            const std::string text = std::to_string(edgeInteger());
            sqlite3_bind_text(statement, slot, text.data(), static_cast<int>(text.size()),
                              SQLITE_TRANSIENT);
            break;
        }
    }
}

// One change of the database; a change the schema refuses (a text primary key) is skipped.
void applyChange(sqlite3* db, const std::vector<Table>& tables, InputBytes& input) {
    // Bytes 0, 1, 0, 3, 0 mean: set, second table, first row, fourth column, NULL. A change that
    // is cut short still works, because its missing bytes read as zeros.
    const std::uint8_t operation = input.byte() % 3;
    const Table& table = tables[input.byte() % tables.size()];
    // Built for each operation, so an insert uses up a row byte too and its values begin after it.
    // The offset is 0 to 7; beyond the last row the subquery gives NULL, which equals no rowid,
    // and an update or delete then changes nothing.
    const std::string row = "(SELECT rowid FROM " + quoted(table.name) +
                            " ORDER BY rowid LIMIT 1 OFFSET " + std::to_string(input.byte() % 8) +
                            ")";
    Statement statement(nullptr, &sqlite3_finalize);
    if (operation == 0) {
        const std::string& column = table.columns[input.byte() % table.columns.size()];
        statement = prepare(db, "UPDATE " + quoted(table.name) + " SET " + quoted(column) +
                                    " = ? WHERE rowid = " + row);
        bindValue(statement.get(), 1, input);
    } else if (operation == 1) {
        statement = prepare(db, "DELETE FROM " + quoted(table.name) + " WHERE rowid = " + row);
    } else {
        // One placeholder per column, "?, ?, ?" for three, since an INSERT without column names
        // needs a value for each.
        std::string slots = "?";
        for (std::size_t i = 1; i < table.columns.size(); ++i) {
            slots += ", ?";
        }
        statement =
            prepare(db, "INSERT OR REPLACE INTO " + quoted(table.name) + " VALUES (" + slots + ")");
        for (std::size_t i = 0; i < table.columns.size(); ++i) {
            bindValue(statement.get(), static_cast<int>(i + 1), input);
        }
    }
    // The SQL is built from the template's own names, and changes touch rows, not the schema, so
    // it has to compile.
    check(statement != nullptr);
    // One step runs the whole statement, as none of the three returns rows. The result is ignored
    // because a refused change is a normal outcome.
    sqlite3_step(statement.get());
}

// Puts the template's original database back and applies the changes in the rest of the input. The
// restoring comes first so that a run does not depend on the inputs before it, which replaying a
// single kept input needs.
void writeDatabase(const Template& t, InputBytes& input) {
    {
        // The block closes the stream, and so flushes it, before SQLite opens the same file.
        std::ofstream out(t.database.string(), std::ios::binary | std::ios::trunc);
        out.write(t.databaseBytes.data(), static_cast<std::streamsize>(t.databaseBytes.size()));
        check(static_cast<bool>(out));
    }
    if (input.empty()) {
        return;
    }
    const Database db = openDatabase(t.database);
    // The file is rewritten for the next input anyway, so journal and syncing would only cost
    // time; one transaction holds all the changes.
    sqlite3_exec(db.get(), "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; BEGIN", nullptr,
                 nullptr, nullptr);
    // Ends for any input, since each change uses up at least its operation byte.
    while (!input.empty()) {
        applyChange(db.get(), t.tables, input);
    }
    sqlite3_exec(db.get(), "COMMIT", nullptr, nullptr, nullptr);
}

// Reads the size, then the result twice; both copies match.
template <class Read>
void readTwice(std::uint32_t unit, const Read& read) {
    // A null buffer of length 0 asks for the size. The unit is the number of bytes per counted
    // element: 1 where the size is in bytes, 12 for a peak of a double and a float.
    const std::uint32_t size = read(nullptr, 0);
    // 0 stands for an error or an empty result, and both are accepted. Dividing the limit avoids
    // an overflow of size * unit: with unit 12, up to 5592405 elements are read. Larger claims,
    // which a changed database can cause, are left out to bound memory.
    if (size == 0 || size > kLargestResult / unit) {
        return;
    }
    std::vector<std::uint8_t> first(std::size_t{size} * unit);
    std::vector<std::uint8_t> second(first.size());
    // Once the size query has succeeded, the reads must succeed too and report the same size.
    check(read(first.data(), size) == size);
    check(read(second.data(), size) == size);
    check(first == second);
}

// Converts a few values with the calibration of one frame (spectrum), twice; a failure is an
// error return, and both results have the same bits.
using Conversion = std::uint32_t (*)(std::uint64_t, std::int64_t, const double*, double*,
                                     std::uint32_t);

void convertTwice(Conversion convert, std::uint64_t handle, std::int64_t id) {
    // Besides ordinary values there are a fraction, a large index and a negative number, so that
    // conversions also meet arguments outside their usual range.
    static constexpr std::array<double, 5> kValues = {0.0, 1.5, 700.25, 399999.0, -3.0};
    std::array<double, kValues.size()> first{};
    std::array<double, kValues.size()> second{};
    const auto count = static_cast<std::uint32_t>(kValues.size());
    const std::uint32_t done = convert(handle, id, kValues.data(), first.data(), count);
    check(convert(handle, id, kValues.data(), second.data(), count) == done);
    // memcmp compares bits: equal NaNs pass, which == would reject, and 0.0 differs from -0.0.
    // Both arrays start as zeros, so elements a call leaves unwritten match.
    check(done == 0 || std::memcmp(first.data(), second.data(), sizeof first) == 0);
}

void readFrames(std::uint64_t handle) {
    using Export = decltype(&ravo_read_scans_v2);
    // The templates have six scans per frame: the first range covers them all, the second begins
    // at the last scan and goes past the end.
    constexpr std::array<std::array<std::uint32_t, 2>, 2> kScanRanges = {{{0, 6}, {5, 7}}};
    // Both exports go through one function pointer type, so they must keep the same signature.
    for (const Export read : {&ravo_read_scans_v2, &ravo_read_scans_internal}) {
        // The templates have ids 1 to 3, so 4 asks for a frame that is absent unless a change has
        // inserted it.
        for (std::int64_t frame = 1; frame <= 4; ++frame) {
            for (const auto& range : kScanRanges) {
                readTwice(1, [&](void* buffer, std::uint32_t bytes) {
                    return read(handle, frame, range[0], range[1], buffer, bytes);
                });
            }
        }
    }
    // The conversions run whether or not the frame's scans could be read, since they need its
    // calibration and not its peaks.
    for (std::int64_t frame = 1; frame <= 4; ++frame) {
        for (const Conversion convert :
             {&ravo_index_to_mz, &ravo_mz_to_index, &ravo_scannum_to_oneoverk0,
              &ravo_oneoverk0_to_scannum, &ravo_scannum_to_voltage, &ravo_voltage_to_scannum}) {
            convertTwice(convert, handle, frame);
        }
    }
}

// A line spectrum's arrays lie one after the other in the buffer: positions, intensities and,
// when asked for, widths.
void readSpectra(std::uint64_t handle) {
    constexpr std::uint32_t kLineUnit = sizeof(double) + sizeof(float);
    constexpr std::uint32_t kLineWithWidthUnit = kLineUnit + sizeof(float);
    const auto positions = [](void* buffer) { return static_cast<double*>(buffer); };
    // Finds float array number `which` behind the positions. For 3 peaks the positions take 24
    // bytes, the intensities start at byte 24 and the widths at 36, which fills the 3 * 16 bytes
    // of readTwice's buffer. A null buffer stays null, so that the size query passes no offset
    // pointers.
    const auto floats = [](void* buffer, std::uint32_t length, std::uint32_t which) {
        return buffer == nullptr ? nullptr
                                 : reinterpret_cast<float*>(static_cast<std::uint8_t*>(buffer) +
                                                            length * sizeof(double)) +
                                       which * length;
    };
    for (std::int64_t spectrum = 1; spectrum <= 4; ++spectrum) {
        readTwice(kLineUnit, [&](void* buffer, std::uint32_t length) {
            return ovs_read_line_spectrum(handle, spectrum, positions(buffer),
                                          floats(buffer, length, 0), length);
        });
        readTwice(kLineWithWidthUnit, [&](void* buffer, std::uint32_t length) {
            return ovs_read_line_spectrum_with_width(handle, spectrum, positions(buffer),
                                                     floats(buffer, length, 0),
                                                     floats(buffer, length, 1), length);
        });
        readTwice(sizeof(std::uint32_t), [&](void* buffer, std::uint32_t length) {
            return ovs_read_profile_spectrum(handle, spectrum, buffer, length);
        });
        convertTwice(&ovs_index_to_mz, handle, spectrum);
        convertTwice(&ovs_mz_to_index, handle, spectrum);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Built at the first input and kept for the process: writing the acquisitions anew for each
    // input would take most of the time. Only their databases are rewritten between inputs.
    static const Workspace workspace;
    ravo_set_num_threads(1);
    InputBytes input(data, size);
    // An empty input reads as selector 0: the unchanged type 1 acquisition, without the
    // recalibrated state.
    const std::uint8_t selector = input.byte();
    const Template& acquisition = workspace.pick(selector);
    const std::uint32_t recalibrated = (selector >> 7) & 1u;
    // Must come before opening, so that the library meets the changed database; the handle is
    // closed below before the next input rewrites the file.
    writeDatabase(acquisition, input);
    const std::string folder = acquisition.folder.string();
    if (acquisition.spectra) {
        const std::uint64_t handle = ovs_open(folder.c_str(), recalibrated);
        // Handle 0 means that the folder was refused, which is a valid answer to a damaged
        // database, so nothing is read or closed then.
        if (handle != 0) {
            readSpectra(handle);
            ovs_close(handle);
        }
    } else {
        const std::uint64_t handle = ravo_open(folder.c_str(), recalibrated);
        if (handle != 0) {
            readFrames(handle);
            ravo_close(handle);
        }
    }
    return 0;
}
