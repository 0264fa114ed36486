#pragma once

// Writes acquisition folders for tests, fuzz seeds, benchmarks and the example: the SQLite
// metadata database with the tables the library reads and the block file of compression type 1
// (per-scan LZF), 2 (zstd frame) or 3 (zstd line and profile spectra). The blocks themselves
// come from BlockEncoding.hpp.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <boost/filesystem/path.hpp>

#include "qorv/io/ravo/CompressionType.hpp"

namespace qorv::test {

struct Peak {
    std::uint32_t index = 0;
    std::uint32_t intensity = 0;
    bool operator==(const Peak& other) const {
        return index == other.index && intensity == other.intensity;
    }
};
using ScanPeaks = std::vector<Peak>;

// The calibration columns of a row of Frames. NaN temperatures are stored as NULL.
struct FrameCalibrationColumns {
    std::optional<std::string> polarityText;  // written instead of the frame's polarity character
    bool nullPolarity = false;
    double t1 = 25.0;
    double t2 = 25.0;
    std::optional<std::int64_t> mzCalibration = 1;    // Frames.MzCalibration; nullopt: NULL
    std::optional<std::int64_t> ravoCalibration = 1;  // Frames.RavoCalibration (frames only)
};

// A row of MzCalibration. The coefficients go to C0, C1, ...; NaN values (also the time base)
// are stored as NULL. Model type 1: C0..C4 (TOF1 when C3 = C4 = 0, else TOF2); 2: C0..C2 of the
// TOF1 base, then the QPX c0, c2, minMass, maxMass, coefficient count and coefficients.
struct TestMzCalibration {
    std::int64_t id = 1;
    std::int64_t modelType = 1;
    double timebase = 0.2;
    double delay = 24864.0;
    double t1 = 25.0;
    double t2 = 25.0;
    double dC1 = 0.0;
    double dC2 = 0.0;
    std::vector<double> coefficients = {313.5, 157000.0, 0.0, 0.0, 0.0};
};

// A row of RavoCalibration: ndelay, ncycles, vstart, vend, transit time, degree, c0, c1, vmin,
// vmax in C0..C9 (NaN stored as NULL).
struct TestRavoCalibration {
    std::int64_t id = 1;
    std::int64_t modelType = 2;
    std::vector<double> values = {1.0, 917.0, 213.0, 75.0, 33.0, 1.0, 0.009, 135.0, 70.0, 220.0};
};

// A row of CalibrationInfo; a value that is neither text nor blob is NULL.
struct TestCalibrationInfo {
    std::string polarity = "+";
    std::string key;
    std::optional<std::string> text;
    std::optional<std::vector<std::uint8_t>> blob;
};

// The calibration tables of an acquisition. Each table has as many coefficient columns as its
// longest row, and at least the given counts; shorter rows leave the rest NULL.
struct CalibrationTables {
    std::vector<TestMzCalibration> mz = {TestMzCalibration{}};
    std::size_t mzCoefficientColumns = 5;
    // Frame acquisitions only.
    std::vector<TestRavoCalibration> ravo = {TestRavoCalibration{}};
    std::size_t ravoCoefficientColumns = 10;
    bool writeRavoTable = true;
    std::vector<TestCalibrationInfo> info;
};

struct TestFrame {
    std::int64_t id = 1;
    std::vector<ScanPeaks> scans;
    double accumulationTime = 100.0;
    double rampTime = 100.0;
    char polarity = '+';
    FrameCalibrationColumns calibration;
    bool nullRavoId = false;        // RavoId NULL in Frames, no block written
    bool emptyBlock = false;        // type 2: a header-only block (size 8, numScans = scans)
    bool recordContentSize = true;  // type 2: the zstd frame records its content size
    std::optional<std::vector<std::uint8_t>> rawBlock;  // written as the block instead
};

// A row of Precursors: the precursor selected in frame `parent`.
struct TestPrecursor {
    std::int64_t id = 1;
    std::int64_t parent = 1;
    double scanNumber = 0.0;
};

// A row of KorixFrameMsMsInfo: the scans [scanBegin, scanEnd) of `frame` that hold fragments of
// `precursor`.
struct TestMsMsWindow {
    std::int64_t precursor = 1;
    std::int64_t frame = 1;
    std::int64_t scanBegin = 0;
    std::int64_t scanEnd = 0;
};

struct TestSpectrum {
    std::int64_t id = 1;
    std::vector<double> positions;
    std::vector<float> intensities;
    std::vector<float> widths;  // written when HasLineSpectraPeakWidth is "1"
    std::vector<std::uint32_t> profile;
    char polarity = '+';
    FrameCalibrationColumns calibration;   // ravoCalibration is not written
    std::optional<std::int64_t> numPeaks;  // Frames.NumPeaks; positions.size() by default
    bool nullNumPeaks = false;
    bool nullRavoId = false;
    std::optional<std::vector<std::uint8_t>> rawBlock;
};

// GlobalMetadata rows; values that are decimal integers are stored as integers, others as text.
using Metadata = std::map<std::string, std::string>;

// A compression type as the GlobalMetadata value RavoCompressionType.
inline std::string storedCompressionType(qorv::io::ravo::CompressionType type) {
    return std::to_string(static_cast<int>(type));
}

struct FrameAcquisition {
    Metadata globalMetadata = {
        {"SchemaVersionMajor", "3"},
        {"SchemaVersionMinor", "0"},
        {"RavoCompressionType", storedCompressionType(qorv::io::ravo::CompressionType::FrameZstd)},
        {"PeakListIndexScaleFactor", "1"},
        {"DigitizerNumSamples", "400000"}};
    std::vector<TestFrame> frames;
    std::vector<TestPrecursor> precursors;
    std::vector<TestMsMsWindow> msmsWindows;
    bool writePrecursorTables = true;  // Precursors and KorixFrameMsMsInfo
    CalibrationTables calibrations;
    bool writeDatabase = true;
    bool writeBinFile = true;
    void setCompressionType(qorv::io::ravo::CompressionType type) {
        globalMetadata["RavoCompressionType"] = storedCompressionType(type);
    }
    // True when the blocks are written per scan (type 1), else as zstd frames (type 2).
    bool perScanBlocks() const;
};

struct SpectrumAcquisition {
    Metadata globalMetadata = {
        {"SchemaVersionMajor", "3"},
        {"SchemaVersionMinor", "0"},
        {"RavoCompressionType",
         storedCompressionType(qorv::io::ravo::CompressionType::SpectrumZstd)},
        {"DigitizerNumSamples", "400000"},
        {"HasLineSpectra", "1"},
        {"HasLineSpectraPeakWidth", "1"},
        {"HasProfileSpectra", "1"}};
    std::vector<TestSpectrum> spectra;
    CalibrationTables calibrations;
    bool writeDatabase = true;
    bool writeBinFile = true;
};

// Creates the folder and writes "analysis.ovd" and "analysis.ovd_bin" (type 1 or 2 blocks).
void writeFrameAcquisition(const boost::filesystem::path& folder, const FrameAcquisition& acq);
// Creates the folder and writes "analysis.ovs" and "analysis.ovs_bin" (type 3 blocks).
void writeSpectrumAcquisition(const boost::filesystem::path& folder,
                              const SpectrumAcquisition& acq);

}  // namespace qorv::test
