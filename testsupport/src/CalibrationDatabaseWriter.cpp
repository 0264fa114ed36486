/*
 * Writes a set of calibration states into one SQLite file, with the rows of all states sharing the
 * same tables and told apart by a state id. The writer class first creates the tables and then
 * inserts state by state, because an insert can only be prepared once its table exists. The list
 * of omitted tables is checked at creation and again at insertion, so a left-out table is skipped
 * in both steps. All coefficient tables share one width, computed before anything is written.
 */
#include "qorv/test/CalibrationDatabaseWriter.hpp"

#include <algorithm>

#include "SqliteDatabase.hpp"

namespace qorv::test {

namespace fs = boost::filesystem;

namespace {

using detail::Database;
using detail::writeGlobalMetadata;

// The type of the optional picks the overload, so reals are bound as reals and integers as
// integers. An unset value becomes NULL in both.
void bindOptional(Database::Statement& insert, int parameter, const std::optional<double>& value) {
    if (value) {
        insert.bind(parameter, *value);
    } else {
        insert.bindNull(parameter);
    }
}

void bindOptional(Database::Statement& insert, int parameter,
                  const std::optional<std::int64_t>& value) {
    if (value) {
        insert.bind(parameter, *value);
    } else {
        insert.bindNull(parameter);
    }
}

// Starts with a comma even for the first column, so it can be appended to a list of fixed columns;
// a count of 0 adds nothing.
std::string coefficientColumns(std::size_t count, const char* type) {
    std::string columns;
    for (std::size_t i = 0; i < count; ++i) {
        columns += ", C" + std::to_string(i) + " " + type;
    }
    return columns;
}

// Unlike the column list this has no leading comma, because it covers the whole row including the
// fixed columns: 3 gives "?, ?, ?".
std::string placeholders(std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        text += i == 0 ? "?" : ", ?";
    }
    return text;
}

// Takes the widest row over all states and all three kinds of calibration, but never less than the
// configured count. With a count of 5 and one mobility row of 10 values, each coefficient table
// gets C0 to C9.
std::size_t columnsNeeded(const CalibrationDatabase& db) {
    std::size_t columns = db.coefficientColumns;
    for (const auto& state : db.states) {
        for (const auto& row : state.referenceCalibrations) {
            columns = std::max(columns, row.coefficients.size());
        }
        // Looping over pointers handles both vectors with one body and without copying them.
        for (const auto* rows : {&state.frameCalibrations, &state.mobilityCalibrations}) {
            for (const auto& row : *rows) {
                columns = std::max(columns, row.coefficients.size());
            }
        }
    }
    return columns;
}

// NULL arises in two ways: from an unset entry and from a column past the row's end. {1.0, unset}
// with three columns binds 1.0, NULL, NULL.
void bindCoefficients(Database::Statement& insert, int first,
                      const std::vector<std::optional<double>>& coefficients, std::size_t columns) {
    for (std::size_t i = 0; i < columns; ++i) {
        const int parameter = first + static_cast<int>(i);
        if (i < coefficients.size()) {
            bindOptional(insert, parameter, coefficients[i]);
        } else {
            insert.bindNull(parameter);
        }
    }
}

// Keeps references to the open database and the description, so both must outlive it. The width is
// fixed at construction, so rows must not grow before write() runs. Call write() once per file,
// since creating a table a second time fails.
class CalibrationTablesWriter {
  public:
    CalibrationTablesWriter(Database& file, const CalibrationDatabase& db)
        : file_(file), db_(db), columns_(columnsNeeded(db)) {}

    void write() {
        if (wanted("GlobalMetadata")) {
            writeGlobalMetadata(file_, db_.globalMetadata);
        }
        createTables();
        for (const auto& state : db_.states) {
            writeState(state);
        }
    }

  private:
    // Must guard each insert as well as each creation, because preparing an insert for a table
    // that does not exist is an error in SQLite.
    bool wanted(const std::string& table) const { return db_.omittedTables.count(table) == 0; }

    void create(const std::string& table, const std::string& columns) {
        if (wanted(table)) {
            file_.exec("CREATE TABLE " + table + " (" + columns + ")");
        }
    }

    void createTables() {
        // Only the state's Id is a primary key here. In the calibration tables Id is a plain
        // column, so different states may use the same calibration id, and a lookup needs the
        // CalibrationState column too.
        create("CalibrationState",
               "Id INTEGER PRIMARY KEY, Key TEXT, Source TEXT, HasFrameCalibrators INTEGER, "
               "PositiveReferenceCalibratorId INTEGER, NegativeReferenceCalibratorId INTEGER");
        create("FrameMzCalibrationMapping",
               "CalibrationState INTEGER, FrameId INTEGER, FrameMzCalibrationId INTEGER");
        create("RavoCalibrationMapping",
               "CalibrationState INTEGER, FrameId INTEGER, RavoCalibrationId INTEGER");
        create("DigitizerConstants",
               "CalibrationState INTEGER, DigitizerTimebase REAL, DigitizerDelay REAL");
        create("CalibrationInfo",
               "CalibrationState INTEGER, KeyPolarity TEXT, KeyName TEXT, Value");
        create("RefMzCalibration",
               "Id INTEGER, CalibrationState INTEGER, ModelType INTEGER, T1 REAL, T2 REAL, "
               "dC1 REAL, dC2 REAL" +
                   coefficientColumns(columns_, "REAL"));
        create("FrameMzCalibration", "Id INTEGER, CalibrationState INTEGER, ModelType INTEGER" +
                                         coefficientColumns(columns_, "REAL"));
        create("RavoCalibration", "Id INTEGER, CalibrationState INTEGER, ModelType INTEGER" +
                                      coefficientColumns(columns_, "REAL"));
    }

    // Writes everything that belongs to one state. Mapped calibration ids are not compared with
    // the rows written below, so a mapping may point to a calibration that is not there.
    void writeState(const TestCalibrationState& state) {
        if (wanted("CalibrationState")) {
            auto insert = file_.prepare("INSERT INTO CalibrationState VALUES (?, ?, ?, ?, ?, ?)");
            insert.bind(1, state.id).bind(2, state.key).bind(3, state.source);
            insert.bind(4, static_cast<std::int64_t>(state.hasFrameCalibrators ? 1 : 0));
            bindOptional(insert, 5, state.positiveReferenceId);
            bindOptional(insert, 6, state.negativeReferenceId);
            insert.step();
        }
        writeMappings("FrameMzCalibrationMapping", state.id, state.frameMappings);
        writeMappings("RavoCalibrationMapping", state.id, state.mobilityMappings);
        // A state without digitizer constants gets no row, while the table itself still exists.
        if (state.digitizer && wanted("DigitizerConstants")) {
            file_.prepare("INSERT INTO DigitizerConstants VALUES (?, ?, ?)")
                .bind(1, state.id)
                .bind(2, state.digitizer->timebase)
                .bind(3, state.digitizer->delay)
                .step();
        }
        writeInfo(state);
        writeReferenceRows(state);
        writeRows("FrameMzCalibration", state.id, state.frameCalibrations);
        writeRows("RavoCalibration", state.id, state.mobilityCalibrations);
    }

    void writeMappings(const std::string& table, std::int64_t state,
                       const std::vector<std::pair<std::int64_t, std::int64_t>>& mappings) {
        // Returning before the prepare is what makes an omitted table harmless.
        if (!wanted(table)) {
            return;
        }
        auto insert = file_.prepare("INSERT INTO " + table + " VALUES (?, ?, ?)");
        for (const auto& [frame, calibration] : mappings) {
            insert.bind(1, state).bind(2, frame).bind(3, calibration).step();
        }
    }

    void writeInfo(const TestCalibrationState& state) {
        if (!wanted("CalibrationInfo")) {
            return;
        }
        auto insert = file_.prepare("INSERT INTO CalibrationInfo VALUES (?, ?, ?, ?)");
        for (const auto& item : state.info) {
            // The polarity character is turned into a one-character string so that it is stored as
            // text and not as a number.
            insert.bind(1, state.id).bind(2, std::string(1, item.polarity)).bind(3, item.name);
            // std::get_if gives a null pointer when the variant holds another type, so whatever is
            // neither text nor bytes ends up as NULL.
            if (const auto* text = std::get_if<std::string>(&item.value)) {
                insert.bind(4, *text);
            } else if (const auto* bytes = std::get_if<std::vector<std::uint8_t>>(&item.value)) {
                insert.bind(4, *bytes);
            } else {
                insert.bindNull(4);
            }
            insert.step();
        }
    }

    void writeReferenceRows(const TestCalibrationState& state) {
        if (!wanted("RefMzCalibration")) {
            return;
        }
        // The INSERT names no columns, so it needs exactly one value per table column. With a
        // width of 5 that makes 12 placeholders, with the coefficients at 8 to 12.
        auto insert = file_.prepare("INSERT INTO RefMzCalibration VALUES (" +
                                    placeholders(7 + columns_) + ")");
        for (const auto& row : state.referenceCalibrations) {
            insert.bind(1, row.id).bind(2, state.id);
            bindOptional(insert, 3, row.modelType);
            bindOptional(insert, 4, row.t1);
            bindOptional(insert, 5, row.t2);
            bindOptional(insert, 6, row.dC1);
            bindOptional(insert, 7, row.dC2);
            bindCoefficients(insert, 8, row.coefficients, columns_);
            insert.step();
        }
    }

    // Serves both tables whose fixed part is Id, CalibrationState and ModelType, which is why the
    // coefficients start at parameter 4. The two CREATE statements must keep that layout.
    void writeRows(const std::string& table, std::int64_t state,
                   const std::vector<CalibrationRow>& rows) {
        if (!wanted(table)) {
            return;
        }
        auto insert =
            file_.prepare("INSERT INTO " + table + " VALUES (" + placeholders(3 + columns_) + ")");
        for (const auto& row : rows) {
            insert.bind(1, row.id).bind(2, state);
            bindOptional(insert, 3, row.modelType);
            bindCoefficients(insert, 4, row.coefficients, columns_);
            insert.step();
        }
    }

    Database& file_;
    const CalibrationDatabase& db_;
    // Used for the column definitions, the placeholders and the binding alike, which have to
    // agree.
    std::size_t columns_;
};

// Frame numbers start at 1 and include the last: 3 frames and calibration 7 add (1, 7), (2, 7),
// (3, 7). A count of 0 or less adds nothing. Entries are appended, so a second call for the same
// frames leaves both mappings in place.
void mapEach(std::vector<std::pair<std::int64_t, std::int64_t>>& mappings, std::int64_t frames,
             std::int64_t calibration) {
    for (std::int64_t frame = 1; frame <= frames; ++frame) {
        mappings.emplace_back(frame, calibration);
    }
}

}  // namespace

void TestCalibrationState::mapFrames(std::int64_t frames, std::int64_t frameCalibrationId) {
    mapEach(frameMappings, frames, frameCalibrationId);
}

void TestCalibrationState::mapMobility(std::int64_t frames, std::int64_t mobilityCalibrationId) {
    mapEach(mobilityMappings, frames, mobilityCalibrationId);
}

fs::path calibrationDatabasePath(const fs::path& folder) {
    return folder / "calibration.sqlite";
}

void writeCalibrationDatabase(const fs::path& folder, const CalibrationDatabase& db) {
    // SQLite creates a missing file but not a missing folder, so this has to come before the
    // database is opened.
    fs::create_directories(folder);
    Database file(calibrationDatabasePath(folder));
    CalibrationTablesWriter(file, db).write();
    file.commit();
}

// With C2, C3 and C4 at zero, the model type 1 formula in TofReference reduces to t = c0 + 1e6
// sqrt(m / (c1 k)).
std::vector<std::optional<double>> tofCoefficients(double c0, double c1) {
    return {c0, c1, 0.0, 0.0, 0.0};
}

// Only one of the ten values varies, and despite its name the argument c1 lands in column C7.
std::vector<std::optional<double>> mobilityCoefficients(double c1) {
    return {1.0, 917.0, 213.0, 75.0, 33.0, 1.0, 0.0, c1, 50.0, 250.0};
}

}  // namespace qorv::test
