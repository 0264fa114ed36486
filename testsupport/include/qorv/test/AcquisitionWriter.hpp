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

struct TestFrame {
    std::int64_t id = 1;
    std::vector<ScanPeaks> scans;
    double accumulationTime = 100.0;
    double rampTime = 100.0;
    char polarity = '+';
    bool nullRavoId = false;        // RavoId NULL in Frames, no block written
    bool emptyBlock = false;        // type 2: a header-only block (size 8, numScans = scans)
    bool recordContentSize = true;  // type 2: the zstd frame records its content size
    std::optional<std::vector<std::uint8_t>> rawBlock;  // written as the block instead
};

struct TestSpectrum {
    std::int64_t id = 1;
    std::vector<double> positions;
    std::vector<float> intensities;
    std::vector<float> widths;  // written when HasLineSpectraPeakWidth is "1"
    std::vector<std::uint32_t> profile;
    std::optional<std::int64_t> numPeaks;  // Frames.NumPeaks; positions.size() by default
    bool nullNumPeaks = false;
    bool nullRavoId = false;
    std::optional<std::vector<std::uint8_t>> rawBlock;
};

// GlobalMetadata rows; values that are decimal integers are stored as integers, others as text.
using Metadata = std::map<std::string, std::string>;

struct FrameAcquisition {
    Metadata globalMetadata = {{"SchemaVersionMajor", "3"},
                               {"SchemaVersionMinor", "0"},
                               {"RavoCompressionType", "2"},
                               {"PeakListIndexScaleFactor", "1"},
                               {"DigitizerNumSamples", "400000"}};
    std::vector<TestFrame> frames;
    bool writeDatabase = true;
    bool writeBinFile = true;
    void setCompressionType(qorv::io::ravo::CompressionType type) {
        globalMetadata["RavoCompressionType"] = std::to_string(static_cast<int>(type));
    }
    // True when the blocks are written per scan (type 1), else as zstd frames (type 2).
    bool perScanBlocks() const;
};

struct SpectrumAcquisition {
    Metadata globalMetadata = {{"SchemaVersionMajor", "3"},  {"SchemaVersionMinor", "0"},
                               {"RavoCompressionType", "3"}, {"DigitizerNumSamples", "400000"},
                               {"HasLineSpectra", "1"},      {"HasLineSpectraPeakWidth", "1"},
                               {"HasProfileSpectra", "1"}};
    std::vector<TestSpectrum> spectra;
    bool writeDatabase = true;
    bool writeBinFile = true;
};

// Creates the folder and writes "analysis.ovd" and "analysis.ovd_bin" (type 1 or 2 blocks).
void writeFrameAcquisition(const boost::filesystem::path& folder, const FrameAcquisition& acq);
// Creates the folder and writes "analysis.ovs" and "analysis.ovs_bin" (type 3 blocks).
void writeSpectrumAcquisition(const boost::filesystem::path& folder,
                              const SpectrumAcquisition& acq);

}  // namespace qorv::test
