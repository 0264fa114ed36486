#include "qorv/test/AcquisitionWriter.hpp"
#include "qorv/test/BlockEncoding.hpp"

#include "SqliteDatabase.hpp"

#include <fstream>
#include <memory>
#include <stdexcept>

#include <boost/filesystem/operations.hpp>

namespace qorv::test {

namespace fs = boost::filesystem;

namespace {

using detail::Database;
using detail::writeGlobalMetadata;

void createCommonTables(Database& db) {
    db.exec(
        "CREATE TABLE Frames (Id INTEGER PRIMARY KEY, Time REAL, Polarity TEXT, NumScans INTEGER, "
        "NumPeaks INTEGER, RavoId INTEGER, AccumulationTime REAL, RampTime REAL, T1 REAL, "
        "T2 REAL, MzCalibration INTEGER, RavoCalibration INTEGER)");
    db.exec("CREATE TABLE CalibrationInfo (KeyPolarity TEXT, KeyName TEXT, Value)");
    db.exec(
        "CREATE TABLE MzCalibration (Id INTEGER PRIMARY KEY, ModelType INTEGER, "
        "DigitizerTimebase REAL, DigitizerDelay REAL, T1 REAL, T2 REAL, dC1 REAL, dC2 REAL, "
        "C0 REAL, C1 REAL, C2 REAL, C3 REAL, C4 REAL)");
    db.exec(
        "INSERT INTO MzCalibration VALUES (1, 1, 0.2, 24864.0, 25.0, 25.0, 0.0, 0.0, "
        "313.5, 157000.0, 0.0, 0.0, 0.0)");
}

// Writes the blocks (or removes the file when `write` is false) and returns their offsets.
std::vector<std::int64_t> writeBlockFile(const fs::path& file,
                                         const std::vector<std::vector<std::uint8_t>>& blocks,
                                         bool write) {
    std::vector<std::int64_t> offsets;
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
    for (const auto& block : blocks) {
        offsets.push_back(position);
        out.write(reinterpret_cast<const char*>(block.data()),
                  static_cast<std::streamsize>(block.size()));
        position += static_cast<std::int64_t>(block.size());
    }
    if (!out) {
        throw std::runtime_error("cannot write " + file.string());
    }
    return offsets;
}

bool flag(const Metadata& metadata, const char* key) {
    const auto found = metadata.find(key);
    return found != metadata.end() && found->second == "1";
}

}  // namespace

bool FrameAcquisition::perScanBlocks() const {
    const auto found = globalMetadata.find("RavoCompressionType");
    return found != globalMetadata.end() &&
           std::stoi(found->second) == static_cast<int>(qorv::io::ravo::CompressionType::ScanLzf);
}

void writeFrameAcquisition(const fs::path& folder, const FrameAcquisition& acq) {
    fs::create_directories(folder);
    std::vector<std::vector<std::uint8_t>> blocks;
    for (const TestFrame& frame : acq.frames) {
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
        fs::remove(folder / "analysis.ovd");
        return;
    }
    Database db(folder / "analysis.ovd");
    writeGlobalMetadata(db, acq.globalMetadata);
    createCommonTables(db);
    db.exec("CREATE TABLE Precursors (Id INTEGER PRIMARY KEY, Parent INTEGER, ScanNumber REAL)");
    db.exec(
        "CREATE TABLE KorixFrameMsMsInfo (Frame INTEGER, ScanNumBegin INTEGER, "
        "ScanNumEnd INTEGER, Precursor INTEGER)");
    db.exec(
        "CREATE TABLE RavoCalibration (Id INTEGER PRIMARY KEY, ModelType INTEGER, C0 REAL, "
        "C1 REAL, C2 REAL, C3 REAL, C4 REAL, C5 REAL, C6 REAL, C7 REAL, C8 REAL, C9 REAL)");
    db.exec(
        "INSERT INTO RavoCalibration VALUES (1, 2, 1.0, 917.0, 213.0, 75.0, 33.0, 1.0, 0.009, "
        "135.0, 0.0, 0.0)");
    auto insert = db.prepare(
        "INSERT INTO Frames (Id, Time, Polarity, NumScans, RavoId, AccumulationTime, RampTime, "
        "T1, T2, MzCalibration, RavoCalibration) VALUES (?, ?, ?, ?, ?, ?, ?, 25.0, 25.0, 1, 1)");
    for (std::size_t i = 0; i < acq.frames.size(); ++i) {
        const TestFrame& frame = acq.frames[i];
        insert.bind(1, frame.id)
            .bind(2, static_cast<double>(frame.id))
            .bind(3, std::string(1, frame.polarity))
            .bind(4, static_cast<std::int64_t>(frame.scans.size()));
        if (frame.nullRavoId) {
            insert.bindNull(5);
        } else {
            insert.bind(5, offsets[i]);
        }
        insert.bind(6, frame.accumulationTime).bind(7, frame.rampTime).step();
    }
    db.commit();
}

void writeSpectrumAcquisition(const fs::path& folder, const SpectrumAcquisition& acq) {
    fs::create_directories(folder);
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
    createCommonTables(db);
    auto insert = db.prepare(
        "INSERT INTO Frames (Id, Time, Polarity, NumPeaks, RavoId, T1, T2, MzCalibration) "
        "VALUES (?, ?, '+', ?, ?, 25.0, 25.0, 1)");
    for (std::size_t i = 0; i < acq.spectra.size(); ++i) {
        const TestSpectrum& spectrum = acq.spectra[i];
        insert.bind(1, spectrum.id).bind(2, static_cast<double>(spectrum.id));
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
        insert.step();
    }
    db.commit();
}

}  // namespace qorv::test
