// Writes the seed corpus of the fuzz targets, one folder per target, from the test-acquisition
// writer's valid blocks: make_seeds <folder>. The checked-in corpus under fuzz/corpus holds what
// it writes and, named found-<hash>, the inputs of libFuzzer runs that reach code the seeds do
// not (merged with -merge=1).
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include <boost/filesystem/operations.hpp>

#include "qorv/test/AcquisitionWriter.hpp"
#include "qorv/test/BlockEncoding.hpp"
#include "qorv/test/RandomFrames.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

void write(const boost::filesystem::path& folder, const std::string& name, const Bytes& prefix,
           const Bytes& block = {}) {
    boost::filesystem::create_directories(folder);
    std::ofstream out((folder / name).string(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(prefix.data()),
              static_cast<std::streamsize>(prefix.size()));
    out.write(reinterpret_cast<const char*>(block.data()),
              static_cast<std::streamsize>(block.size()));
}

void writeBlockSeeds(const boost::filesystem::path& root) {
    std::mt19937 rng(5);
    qorv::test::RandomScanOptions options;
    options.numScans = 6;
    options.maxPeaksPerScan = 8;
    for (int i = 0; i < 3; ++i) {
        options.strictlyAscending = true;
        write(root / "type1-block", "scans-" + std::to_string(i), {},
              qorv::test::encodeType1Block(qorv::test::randomScans(rng, options)));
        options.strictlyAscending = false;
        write(root / "type2-block", "scans-" + std::to_string(i), {},
              qorv::test::encodeType2Block(qorv::test::randomScans(rng, options)));
    }
    // Scans long enough for the bulk decoder's vector path.
    options.maxPeaksPerScan = 30;
    write(root / "type2-block", "long", {},
          qorv::test::encodeType2Block(qorv::test::randomScans(rng, options)));
    write(root / "type2-block", "header-only", {}, qorv::test::encodeType2HeaderOnlyBlock(4));
    qorv::test::TestSpectrum spectrum;
    spectrum.positions = {1.0, 2.5, 7.25};
    spectrum.intensities = {4.0f, 5.0f, 6.0f};
    spectrum.widths = {0.5f, 0.5f, 0.75f};
    spectrum.profile = {0, 1, 300, 70000, 2};
    // Flags: bits 0-2 line, widths, profile; bits 3-7 the peak count + 2.
    write(root / "type3-block", "full", {static_cast<std::uint8_t>(7 | (5 << 3))},
          qorv::test::encodeType3Block(spectrum, true, true, true));
    write(root / "type3-block", "line", {static_cast<std::uint8_t>(1 | (5 << 3))},
          qorv::test::encodeType3Block(spectrum, true, false, false));
}

// Acquisition selectors and database changes of the open-folder target (tables count in name
// order: CalibrationInfo, Frames, GlobalMetadata, ...; Frames columns: Id, Time, Polarity,
// NumScans, NumPeaks, RavoId, ...).
void writeOpenFolderSeeds(const boost::filesystem::path& root) {
    enum : std::uint8_t { kType1 = 0, kType2 = 1, kSpectra = 2, kRecalibrated = 0x80 };
    enum : std::uint8_t { kSet = 0, kDelete = 1, kInsert = 2 };
    enum : std::uint8_t { kFrames = 1, kGlobalMetadata = 2 };
    enum : std::uint8_t { kNull = 0, kSmall = 1, kEdge = 2, kText = 6, kEdgeText = 8 };
    const auto folder = root / "open-folder";
    for (const std::uint8_t selector : {kType1, kType2, kSpectra}) {
        write(folder, "valid-" + std::to_string(selector), {selector});
    }
    write(folder, "recalibrated", {kType2 | kRecalibrated});
    write(folder, "null-num-scans", {kType2, kSet, kFrames, 0, 3, kNull});
    write(folder, "text-ravo-id", {kType1, kSet, kFrames, 1, 5, kText, 3, 'a', 'b', 'c'});
    write(folder, "negative-num-peaks", {kSpectra, kSet, kFrames, 2, 4, kSmall, 0xFE});
    write(folder, "huge-metadata", {kType2, kSet, kGlobalMetadata, 0, 1, kEdge, 15});
    write(folder, "metadata-as-text", {kType2, kSet, kGlobalMetadata, 2, 1, kEdgeText, 3});
    write(folder, "no-frame", {kType2, kDelete, kFrames, 0});
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    const boost::filesystem::path root(argv[1]);
    writeBlockSeeds(root);
    writeOpenFolderSeeds(root);
    return 0;
}
