/*
 * Writes small acquisition folders and checks what OvdReader takes from them: frame metadata as
 * the schema version dictates, block access as the compression type dictates, and scan data after
 * a range hint. Two tests change the files while the reader is open, which separates what it
 * already holds in memory from what it still has to fetch. In those tests the order is essential:
 * first the call that loads, then the change, then the checks.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "qorv/cppsqlite/CppSQLite3DB.hpp"
#include "qorv/io/ravo/OvdReader.hpp"
#include "qorv/io/ravo/detail/ScanDecoding.hpp"
#include "qorv/test/AcquisitionWriter.hpp"
#include "qorv/test/ErrorText.hpp"
#include "qorv/test/RandomFrames.hpp"
#include "qorv/test/TempFolder.hpp"

namespace {

using qorv::io::ravo::NormalizationType;
using qorv::io::ravo::OvdReader;
using qorv::test::errorText;
using qorv::test::ScanPeaks;

// Receives the peaks from decodeScan one by one and keeps them in the order of arrival, so they
// compare directly with the written ScanPeaks. It only appends, so each scan needs a fresh object.
struct Collect {
    ScanPeaks peaks;
    void operator()(std::uint32_t index, std::uint32_t intensity) {
        peaks.push_back({index, intensity});
    }
};

// Frame 1 with times, frame 2 without a block (RavoId NULL).
qorv::test::FrameAcquisition twoFrames(int schema) {
    qorv::test::FrameAcquisition acq;
    // The schema version is stored as text in the global metadata and is all that differs between
    // the folders of the schema test.
    acq.globalMetadata["SchemaVersionMajor"] = std::to_string(schema);
    qorv::test::TestFrame timed;
    timed.scans = {{{2, 3}}};
    timed.accumulationTime = 80.0;
    timed.rampTime = 20.0;
    qorv::test::TestFrame noBlock;
    noBlock.id = 2;
    noBlock.nullRavoId = true;
    acq.frames = {timed, noBlock};
    return acq;
}

// Schema 1 reports both times as 0 although 80.0 and 20.0 are given to the writer, and a NULL
// RavoId as 0. From schema 2 on the times come through and NULL becomes -1. Automatic
// normalisation differs in all three.
TEST(OvdReader, FrameInformationAndNormalisationBySchema) {
    struct Case {
        int schema;
        NormalizationType automatic;
        double accumulationTime, rampTime;
        std::int64_t nullOffset;
    };
    for (const Case& c : {Case{1, NormalizationType::None, 0.0, 0.0, 0},
                          Case{2, NormalizationType::DutyCycle, 80.0, 20.0, -1},
                          Case{3, NormalizationType::AccumulationTime100ms, 80.0, 20.0, -1}}) {
        qorv::test::TempFolder temp;
        qorv::test::writeFrameAcquisition(temp.path(), twoFrames(c.schema));
        OvdReader reader(temp.path(), false);
        EXPECT_EQ(reader.getDefaultNormalizationType(), c.automatic) << c.schema;
        const auto& timed = reader.getFrameInfo(1);
        EXPECT_EQ(timed.RavoId, 16) << c.schema;  // past the writer's leading gap
        EXPECT_EQ(timed.AccumulationTime, c.accumulationTime) << c.schema;
        EXPECT_EQ(timed.RampTime, c.rampTime) << c.schema;
        EXPECT_EQ(timed.NumPeaks, -1) << c.schema;
        EXPECT_EQ(reader.getFrameInfo(2).RavoId, c.nullOffset) << c.schema;
    }
}

TEST(OvdReader, FrameInformationIsReadOncePerFrame) {
    qorv::test::TempFolder temp;
    qorv::test::writeFrameAcquisition(temp.path(), twoFrames(3));
    OvdReader reader(temp.path(), false);
    EXPECT_EQ(reader.getFrameInfo(1).AccumulationTime, 80.0);
    {
        // A second connection empties the table behind the reader's back. The inner scope closes
        // it before the reader is asked again.
        CppSQLite3DB db;
        db.open((temp.path() / "analysis.ovd").string(), CppSQLite3DB::OpenMode::ReadWriteCreate);
        db.execUpdate("DELETE FROM Frames");
    }
    EXPECT_EQ(reader.getFrameInfo(1).AccumulationTime, 80.0);
    // Frame 2 was not requested before the deletion, so it has to be looked up now and fails.
    // Information is thus kept per frame on first request, not loaded for all frames at once.
    EXPECT_EQ(errorText([&] { reader.getFrameInfo(2); }),
              "CorruptFrameDataError for FrameId=2: Frame doesn't exist");
}

// Each layout has its block reader: the block operations of the other frame layout refuse.
TEST(OvdReader, BlockOperationsOfTheOtherLayoutRefuse) {
    using qorv::io::ravo::CompressionType;
    for (const CompressionType type : {CompressionType::ScanLzf, CompressionType::FrameZstd}) {
        qorv::test::TempFolder temp;
        auto acq = twoFrames(3);
        // Has to be set before writing, because it decides the layout of the block file that the
        // reader then detects.
        acq.setCompressionType(type);
        qorv::test::writeFrameAcquisition(temp.path(), acq);
        OvdReader reader(temp.path(), false);
        EXPECT_EQ(reader.compressionType(), type);
        std::uint32_t first = 0;
        std::uint32_t last = 0;
        // Both operations run on the same valid frame 1, so a failure can come only from the
        // layout: scan compression accepts getScanBlob, frame compression accepts
        // getDecompressedScanData.
        const std::string blob = errorText([&] { reader.getScanBlob(1, 0); });
        const std::string frameData =
            errorText([&] { reader.getDecompressedScanData(1, 0, first, last); });
        if (type == CompressionType::ScanLzf) {
            EXPECT_EQ(blob, qorv::test::kNoError);
            EXPECT_EQ(frameData,
                      "Unexpected call to getDecompressedScanData for analysis with scan "
                      "compression");
        } else {
            EXPECT_EQ(blob, "Unexpected call to getScanBlob for analysis with frame compression");
            EXPECT_EQ(frameData, qorv::test::kNoError);
        }
    }
}

// After the hint, the scans of the range come from the bytes read then: the block file may as
// well be empty now. A scan outside the range is read from the file.
TEST(OvdReader, HintedType1RangeIsReadInOnePiece) {
    qorv::test::TempFolder temp;
    std::mt19937 rng(9);
    qorv::test::FrameAcquisition acq;
    acq.setCompressionType(qorv::io::ravo::CompressionType::ScanLzf);
    qorv::test::RandomScanOptions options;
    options.numScans = 12;
    // With no empty scans, each comparison below has real peaks to find; an empty scan could match
    // without any data being read.
    options.emptyScanShare = 0.0;
    qorv::test::TestFrame frame;
    frame.scans = qorv::test::randomScans(rng, options);
    acq.frames = {frame};
    qorv::test::writeFrameAcquisition(temp.path(), acq);
    OvdReader reader(temp.path(), false);
    // The end of the range is exclusive: scans 0 to 9 are loaded, and scan 10 is the first one
    // outside.
    reader.hintWillReadScanRange(1, 0, 10);
    // The temporary stream cuts the file to zero length and closes it within this statement. Done
    // before the hint, it would leave nothing to load.
    std::ofstream((temp.path() / "analysis.ovd_bin").string(), std::ios::trunc);
    // Neighbours, the last scan of the range and a step back to the first: the loaded bytes must
    // serve any order, not just a forward pass.
    for (const std::uint32_t scan : {3u, 4u, 9u, 0u}) {
        Collect out;
        qorv::io::ravo::decodeScan(reader, 1, scan, out);
        EXPECT_EQ(out.peaks, frame.scans[scan]) << scan;
    }
    // Scan 10 was written like the others but not hinted, so its read goes to the emptied file and
    // fails. This also proves that the scans above did not come from the file.
    Collect out;
    EXPECT_EQ(errorText([&] { qorv::io::ravo::decodeScan(reader, 1, 10, out); }),
              "CorruptScanDataError for FrameId=1, Scan=10: Error reading scan data.");
}

}  // namespace
