// Writes the seed corpus of the block-reader fuzz target: valid blocks of each type made by the
// test-acquisition writer, prefixed by the selector bytes the target reads.
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <boost/filesystem/operations.hpp>

#include "qorv/test/AcquisitionWriter.hpp"
#include "qorv/test/BlockEncoding.hpp"
#include "qorv/test/RandomFrames.hpp"

namespace {

void write(const boost::filesystem::path& folder, const std::string& name, std::uint8_t selector,
           std::uint8_t flags, const std::vector<std::uint8_t>& block) {
    std::ofstream out((folder / name).string(), std::ios::binary | std::ios::trunc);
    out.put(static_cast<char>(selector));
    out.put(static_cast<char>(flags));
    out.write(reinterpret_cast<const char*>(block.data()),
              static_cast<std::streamsize>(block.size()));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    const boost::filesystem::path folder(argv[1]);
    boost::filesystem::create_directories(folder);
    std::mt19937 rng(5);
    qorv::test::RandomScanOptions options;
    options.numScans = 6;
    options.maxPeaksPerScan = 8;
    for (int i = 0; i < 3; ++i) {
        options.strictlyAscending = true;
        write(folder, "type1-" + std::to_string(i), 0, 0,
              qorv::test::encodeType1Block(qorv::test::randomScans(rng, options)));
        options.strictlyAscending = false;
        write(folder, "type2-" + std::to_string(i), 1, 0,
              qorv::test::encodeType2Block(qorv::test::randomScans(rng, options)));
    }
    // Scans long enough for the bulk decoder's vector path.
    options.maxPeaksPerScan = 30;
    write(folder, "type2-long", 1, 0,
          qorv::test::encodeType2Block(qorv::test::randomScans(rng, options)));
    write(folder, "type2-header-only", 1, 0, qorv::test::encodeType2HeaderOnlyBlock(4));
    qorv::test::TestSpectrum spectrum;
    spectrum.positions = {1.0, 2.5, 7.25};
    spectrum.intensities = {4.0f, 5.0f, 6.0f};
    spectrum.widths = {0.5f, 0.5f, 0.75f};
    spectrum.profile = {0, 1, 300, 70000, 2};
    // Flags: bits 0-2 line, widths, profile; bits 3-7 the peak count + 2.
    write(folder, "type3-full", 2, static_cast<std::uint8_t>(7 | (5 << 3)),
          qorv::test::encodeType3Block(spectrum, true, true, true));
    write(folder, "type3-line", 2, static_cast<std::uint8_t>(1 | (5 << 3)),
          qorv::test::encodeType3Block(spectrum, true, false, false));
    return 0;
}
