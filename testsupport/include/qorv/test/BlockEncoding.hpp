#pragma once

// Encodes single blocks of the three compression types, for the acquisition writer, tests of the
// block readers and fuzz seeds.

#include <cstdint>
#include <vector>

#include "qorv/test/AcquisitionWriter.hpp"

namespace qorv::test {

// Single blocks, for tests of the block readers and fuzz seeds. Type 1 needs strictly ascending
// indices and intensities up to INT32_MAX.
std::vector<std::uint8_t> encodeType1Block(const std::vector<ScanPeaks>& scans);
std::vector<std::uint8_t> encodeType2Block(const std::vector<ScanPeaks>& scans,
                                           bool recordContentSize = true);
// A type 2 block of the given values (the scan table first), for blocks the writer would not make.
std::vector<std::uint8_t> encodeType2BlockOfValues(const std::vector<std::uint32_t>& values,
                                                   std::uint32_t numScans,
                                                   bool recordContentSize = true);
std::vector<std::uint8_t> encodeType2HeaderOnlyBlock(std::uint32_t numScans);
std::vector<std::uint8_t> encodeType3Block(const TestSpectrum& spectrum, bool hasLineSpectra,
                                           bool withWidths, bool hasProfileSpectra);

// The run-length int32 values of one type 1 scan, and the byte-plane layout of 32-bit values.
std::vector<std::int32_t> encodeUimfRle(const ScanPeaks& peaks);
std::vector<std::uint8_t> toBytePlanes(const std::vector<std::uint32_t>& values);
std::vector<std::uint8_t> zstdCompress(const std::vector<std::uint8_t>& bytes,
                                       bool recordContentSize = true);
std::vector<std::uint8_t> lzfCompress(const std::vector<std::uint8_t>& bytes);

}  // namespace qorv::test
