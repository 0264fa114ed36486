/*
 * Writes an acquisition as a folder with one binary block file and one SQLite database whose
 * Frames rows hold the blocks' byte offsets. Both entry points encode one block per item, write
 * the block file to learn the offsets, and then fill the tables, so index i means the same item in
 * the input, the block list and the offset list. The shared calibration helper also creates
 * Frames, so it has to run before the Frames insert is prepared. The database is committed after
 * the last row.
 */
#include "qorv/test/AcquisitionWriter.hpp"
#include "qorv/test/BlockEncoding.hpp"

#include "SqliteDatabase.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <stdexcept>

#include <boost/filesystem/operations.hpp>

namespace qorv::test {

namespace fs = boost::filesystem;

namespace {

using detail::Database;
using detail::writeGlobalMetadata;

// "C0 REAL, C1 REAL, ..." and "?, ?, ..." for `count` coefficient columns.
std::string coefficientColumns(std::size_t count) {
    // Each piece starts with a comma so that the result can follow the fixed columns directly: a
    // count of 2 gives ", C0 REAL, C1 REAL". A count of 0 gives an empty string, which still
    // leaves a valid statement.
    std::string columns;
    for (std::size_t i = 0; i < count; ++i) {
        columns += ", C" + std::to_string(i) + " REAL";
    }
    return columns;
}
std::string parameters(std::size_t count) {
    std::string marks;
    for (std::size_t i = 0; i < count; ++i) {
        marks += ", ?";
    }
    return marks;
}

// Finds the table width that holds the longest row: with atLeast 5 and rows of 3 and 7 values the
// result is 7, and without rows it is atLeast. The same width must feed the CREATE TABLE, the
// parameter list and the binding.
template <class Row, class Values>
std::size_t longestRow(const std::vector<Row>& rows, std::size_t atLeast, Values values) {
    std::size_t count = atLeast;
    for (const Row& row : rows) {
        count = std::max(count, values(row).size());
    }
    return count;
}

// Binds `values` from parameter `first` on, NULL for the columns beyond them.
void bindCoefficients(Database::Statement& insert, int first, const std::vector<double>& values,
                      std::size_t columns) {
    // `columns` must be at least values.size(), or the tail of the row is not stored. Each
    // parameter is bound again for each row, so a short row cannot inherit values from a longer
    // one before it: with first 9, two values and four columns, 9 and 10 get values and 11 and 12
    // get NULL.
    for (std::size_t i = 0; i < columns; ++i) {
        const int parameter = first + static_cast<int>(i);
        if (i < values.size()) {
            insert.bindReal(parameter, values[i]);
        } else {
            insert.bindNull(parameter);
        }
    }
}

// The `frames` flag decides only about the RavoCalibration table. Frames itself is created in
// either case and keeps its RavoCalibration column.
void writeCalibrationTables(Database& db, const CalibrationTables& tables, bool frames) {
    db.exec(
        "CREATE TABLE Frames (Id INTEGER PRIMARY KEY, Time REAL, Polarity TEXT, NumScans INTEGER, "
        "NumPeaks INTEGER, RavoId INTEGER, AccumulationTime REAL, RampTime REAL, T1 REAL, "
        "T2 REAL, MzCalibration INTEGER, RavoCalibration INTEGER)");

    // Value has no declared type, so SQLite applies no conversion and keeps text as text and blobs
    // as blobs.
    db.exec("CREATE TABLE CalibrationInfo (KeyPolarity TEXT, KeyName TEXT, Value)");
    auto info = db.prepare("INSERT INTO CalibrationInfo VALUES (?, ?, ?)");
    for (const TestCalibrationInfo& item : tables.info) {
        info.bind(1, item.polarity).bind(2, item.key);
        // Text wins when both text and blob are set; an item with neither is stored as NULL.
        if (item.text) {
            info.bind(3, *item.text);
        } else if (item.blob) {
            info.bind(3, *item.blob);
        } else {
            info.bindNull(3);
        }
        info.step();
    }

    // The explicit reference return type matters: with a plain lambda each call would copy the
    // row's coefficient vector.
    const std::size_t mzColumns = longestRow(
        tables.mz, tables.mzCoefficientColumns,
        [](const TestMzCalibration& r) -> const auto& { return r.coefficients; });
    db.exec(
        "CREATE TABLE MzCalibration (Id INTEGER PRIMARY KEY, ModelType INTEGER, "
        "DigitizerTimebase REAL, DigitizerDelay REAL, T1 REAL, T2 REAL, dC1 REAL, dC2 REAL" +
        coefficientColumns(mzColumns) + ")");
    auto mz = db.prepare("INSERT INTO MzCalibration VALUES (?, ?, ?, ?, ?, ?, ?, ?" +
                         parameters(mzColumns) + ")");
    for (const TestMzCalibration& row : tables.mz) {
        mz.bind(1, row.id)
            .bind(2, row.modelType)
            .bindReal(3, row.timebase)
            .bindReal(4, row.delay)
            .bindReal(5, row.t1)
            .bindReal(6, row.t2)
            .bindReal(7, row.dC1)
            .bindReal(8, row.dC2);
        // The eight fixed columns take parameters 1 to 8, so the coefficients start at 9. This
        // number has to move along with any change to the fixed columns.
        bindCoefficients(mz, 9, row.coefficients, mzColumns);
        mz.step();
    }

    // Returning here leaves the database without the table, which is a different case from an
    // empty table.
    if (!frames || !tables.writeRavoTable) {
        return;
    }
    const std::size_t ravoColumns = longestRow(
        tables.ravo, tables.ravoCoefficientColumns,
        [](const TestRavoCalibration& r) -> const auto& { return r.values; });
    db.exec("CREATE TABLE RavoCalibration (Id INTEGER PRIMARY KEY, ModelType INTEGER" +
            coefficientColumns(ravoColumns) + ")");
    auto ravo =
        db.prepare("INSERT INTO RavoCalibration VALUES (?, ?" + parameters(ravoColumns) + ")");
    for (const TestRavoCalibration& row : tables.ravo) {
        ravo.bind(1, row.id).bind(2, row.modelType);
        bindCoefficients(ravo, 3, row.values, ravoColumns);
        ravo.step();
    }
}

// Binds polarity, T1, T2 and MzCalibration from parameter `first` on.
void bindFrameCalibration(Database::Statement& insert, int first, char polarity,
                          const FrameCalibrationColumns& columns) {
    // Fills four consecutive parameters, so the caller's INSERT must list Polarity, T1, T2 and
    // MzCalibration side by side in that order. For the polarity, nullPolarity wins over
    // polarityText, and the single character is the fallback.
    if (columns.nullPolarity) {
        insert.bindNull(first);
    } else {
        insert.bind(first, columns.polarityText.value_or(std::string(1, polarity)));
    }
    insert.bindReal(first + 1, columns.t1)
        .bindReal(first + 2, columns.t2)
        .bindOptional(first + 3, columns.mzCalibration);
}

// Writes the blocks (or removes the file when `write` is false) and returns their offsets.
std::vector<std::int64_t> writeBlockFile(const fs::path& file,
                                         const std::vector<std::vector<std::uint8_t>>& blocks,
                                         bool write) {
    std::vector<std::int64_t> offsets;
    // Removing the file clears one left by an earlier write to the same folder. The zero offsets
    // keep the list as long as the block list, so callers can still index it.
    if (!write) {
        fs::remove(file);
        offsets.assign(blocks.size(), 0);
        return offsets;
    }
    std::ofstream out(file.string(), std::ios::binary | std::ios::trunc);
    // Block offsets start past a small leading gap, so that offset 0 is never a valid block.
    const char lead[16] = {};
    out.write(lead, sizeof lead);
    std::int64_t position = sizeof lead;
    // Blocks lie back to back. Sizes of 10, 0 and 5 bytes give the offsets 16, 26 and 26, so an
    // empty block shares its offset with the block after it.
    for (const auto& block : blocks) {
        offsets.push_back(position);
        out.write(reinterpret_cast<const char*>(block.data()),
                  static_cast<std::streamsize>(block.size()));
        position += static_cast<std::int64_t>(block.size());
    }
    // The stream's failure state sticks, so a failed open or an error in an earlier write is still
    // visible here.
    if (!out) {
        throw std::runtime_error("cannot write " + file.string());
    }
    return offsets;
}

// Only the exact text "1" counts as set; a missing key or a value such as "true" yields false.
bool flag(const Metadata& metadata, const char* key) {
    const auto found = metadata.find(key);
    return found != metadata.end() && found->second == "1";
}

// No foreign keys are declared, so parents, frames and precursors may name rows that do not exist.
// Precursor ids are a primary key and must be unique.
void writePrecursorTables(Database& db, const FrameAcquisition& acq) {
    db.exec("CREATE TABLE Precursors (Id INTEGER PRIMARY KEY, Parent INTEGER, ScanNumber REAL)");
    db.exec(
        "CREATE TABLE KorixFrameMsMsInfo (Frame INTEGER, ScanNumBegin INTEGER, "
        "ScanNumEnd INTEGER, Precursor INTEGER)");
    auto precursor = db.prepare("INSERT INTO Precursors (Id, Parent, ScanNumber) VALUES (?, ?, ?)");
    for (const TestPrecursor& p : acq.precursors) {
        precursor.bind(1, p.id).bind(2, p.parent).bind(3, p.scanNumber).step();
    }
    auto window = db.prepare(
        "INSERT INTO KorixFrameMsMsInfo (Frame, ScanNumBegin, ScanNumEnd, Precursor) "
        "VALUES (?, ?, ?, ?)");
    for (const TestMsMsWindow& w : acq.msmsWindows) {
        window.bind(1, w.frame).bind(2, w.scanBegin).bind(3, w.scanEnd).bind(4, w.precursor).step();
    }
}

}  // namespace

// Without the key the answer is false, which selects the type 2 encoding. A value that does not
// start with a number makes std::stoi throw.
bool FrameAcquisition::perScanBlocks() const {
    const auto found = globalMetadata.find("RavoCompressionType");
    return found != globalMetadata.end() &&
           std::stoi(found->second) == static_cast<int>(qorv::io::ravo::CompressionType::ScanLzf);
}

void writeFrameAcquisition(const fs::path& folder, const FrameAcquisition& acq) {
    fs::create_directories(folder);
    std::vector<std::vector<std::uint8_t>> blocks;
    for (const TestFrame& frame : acq.frames) {
        // The order of the cases is a precedence: a null id beats a raw block, which beats the
        // encodings, and emptyBlock has no effect with per-scan blocks. A frame with a null id
        // still adds an empty block, because offsets are looked up by frame index later.
        if (frame.nullRavoId) {
            blocks.emplace_back();
        } else if (frame.rawBlock) {
            blocks.push_back(*frame.rawBlock);
        } else if (acq.perScanBlocks()) {
            blocks.push_back(encodeType1Block(frame.scans));
        } else if (frame.emptyBlock) {
            blocks.push_back(
                encodeType2HeaderOnlyBlock(static_cast<std::uint32_t>(frame.scans.size())));
        } else {
            blocks.push_back(encodeType2Block(frame.scans, frame.recordContentSize));
        }
    }
    const auto offsets = writeBlockFile(folder / "analysis.ovd_bin", blocks, acq.writeBinFile);
    if (!acq.writeDatabase) {
        // Removes a database from an earlier write; a file that does not exist is not an error.
        fs::remove(folder / "analysis.ovd");
        return;
    }
    Database db(folder / "analysis.ovd");
    writeGlobalMetadata(db, acq.globalMetadata);
    writeCalibrationTables(db, acq.calibrations, true);
    if (acq.writePrecursorTables) {
        writePrecursorTables(db, acq);
    }
    auto insert = db.prepare(
        "INSERT INTO Frames (Id, Time, NumScans, RavoId, AccumulationTime, RampTime, Polarity, "
        "T1, T2, MzCalibration, RavoCalibration) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    for (std::size_t i = 0; i < acq.frames.size(); ++i) {
        const TestFrame& frame = acq.frames[i];
        // Time is simply the id as a real number, so frame 3 has the time 3.0.
        insert.bind(1, frame.id)
            .bind(2, static_cast<double>(frame.id))
            .bind(3, static_cast<std::int64_t>(frame.scans.size()));
        if (frame.nullRavoId) {
            insert.bindNull(4);
        } else {
            insert.bind(4, offsets[i]);
        }
        insert.bind(5, frame.accumulationTime).bind(6, frame.rampTime);
        // Covers parameters 7 to 10, which leaves 11 for the RavoCalibration id.
        bindFrameCalibration(insert, 7, frame.polarity, frame.calibration);
        insert.bindOptional(11, frame.calibration.ravoCalibration).step();
    }
    db.commit();
}

void writeSpectrumAcquisition(const fs::path& folder, const SpectrumAcquisition& acq) {
    fs::create_directories(folder);
    // The flags come from the same metadata that is stored in the database, so encoded blocks
    // match what the database declares. A raw block bypasses them.
    const bool hasLine = flag(acq.globalMetadata, "HasLineSpectra");
    const bool withWidths = flag(acq.globalMetadata, "HasLineSpectraPeakWidth");
    const bool hasProfile = flag(acq.globalMetadata, "HasProfileSpectra");
    std::vector<std::vector<std::uint8_t>> blocks;
    for (const TestSpectrum& spectrum : acq.spectra) {
        if (spectrum.nullRavoId) {
            blocks.emplace_back();
        } else if (spectrum.rawBlock) {
            blocks.push_back(*spectrum.rawBlock);
        } else {
            blocks.push_back(encodeType3Block(spectrum, hasLine, withWidths, hasProfile));
        }
    }
    const auto offsets = writeBlockFile(folder / "analysis.ovs_bin", blocks, acq.writeBinFile);
    if (!acq.writeDatabase) {
        fs::remove(folder / "analysis.ovs");
        return;
    }
    Database db(folder / "analysis.ovs");
    writeGlobalMetadata(db, acq.globalMetadata);
    writeCalibrationTables(db, acq.calibrations, false);
    auto insert = db.prepare(
        "INSERT INTO Frames (Id, Time, NumPeaks, RavoId, Polarity, T1, T2, MzCalibration) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    for (std::size_t i = 0; i < acq.spectra.size(); ++i) {
        const TestSpectrum& spectrum = acq.spectra[i];
        insert.bind(1, spectrum.id).bind(2, static_cast<double>(spectrum.id));
        // NumPeaks can be NULL, an explicit value that need not match the block, or by default the
        // number of positions.
        if (spectrum.nullNumPeaks) {
            insert.bindNull(3);
        } else {
            insert.bind(3, spectrum.numPeaks.value_or(
                               static_cast<std::int64_t>(spectrum.positions.size())));
        }
        if (spectrum.nullRavoId) {
            insert.bindNull(4);
        } else {
            insert.bind(4, offsets[i]);
        }
        bindFrameCalibration(insert, 5, spectrum.polarity, spectrum.calibration);
        insert.step();
    }
    db.commit();
}

}  // namespace qorv::test
