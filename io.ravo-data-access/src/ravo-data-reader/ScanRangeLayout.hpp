#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "DecodedScans.hpp"
#include "qorv/io/ravo/NormalizationType.hpp"
#include "qorv/io/ravo/detail/IntensityScale.hpp"

namespace qorv::io::ravo {

class OvdReader;

namespace detail {

// A result of this many 32-bit values or more does not fit the byte count of the exported
// reading.
inline constexpr std::uint64_t kMaxScanLayoutValues = std::uint64_t{1} << 30;

// The decoded scans of a range laid out as the exported reading returns them: one peak count per
// scan, then per scan its indices followed by its intensities, all 32-bit values in the machine's
// byte order. The work buffers stay with the object, so a repeated read allocates nothing once
// they have grown. One thread at a time, like its reader, which holds it for readScanRange.
class ScanRangeLayout {
  public:
    // Decodes scans [scanBegin, scanEnd) of `frame` (scanBegin < scanEnd) and returns the size of
    // the result in bytes; writes the result to `out` only when it fits in `length` bytes, and
    // nothing when the read fails. Errors as decodeScanRange, and std::runtime_error "Maximum
    // decompressed frame size exceeded." as soon as the scans read so far make
    // kMaxScanLayoutValues values or more.
    std::uint64_t read(OvdReader& reader, std::int64_t frame, std::uint32_t scanBegin,
                       std::uint32_t scanEnd, NormalizationType normalization, void* out,
                       std::uint64_t length);

    // The two paths that read chooses from; both give the same result and the same errors.
    // Any layout: peak by peak through decodeScanRange into the work vectors, then copied.
    std::uint64_t readPeakByPeak(OvdReader& reader, std::int64_t frame, std::uint32_t scanBegin,
                                 std::uint32_t scanEnd, NormalizationType normalization, void* out,
                                 std::uint64_t length);
    // Type 1: the scans are decoded once into the layout's own buffer and copied into `out`; they
    // stay held, so that the read after a size query, and reads of parts of the range, only copy.
    // A range whose decoded scans would take far more memory than its compressed bytes (no real
    // data does) is not held: it is counted, and decoded again straight into `out` when it fits.
    std::uint64_t readScanBlocks(OvdReader& reader, std::int64_t frame, std::uint32_t scanBegin,
                                 std::uint32_t scanEnd, NormalizationType normalization, void* out,
                                 std::uint64_t length);
    // Type 2: every scan is checked and sized from the scan table first, then decoded straight
    // into `out`; nothing is decoded when the result does not fit.
    std::uint64_t readFrameBlock(OvdReader& reader, std::int64_t frame, std::uint32_t scanBegin,
                                 std::uint32_t scanEnd, NormalizationType normalization, void* out,
                                 std::uint64_t length);

  private:
    // Decodes scans [scanBegin, scanEnd) of the block at `blockOffset` into decoded_ while they
    // stay within the memory allowed (on worker threads when they are many); returns the number
    // of 32-bit values of their layout.
    std::uint64_t decodeScanBlocks(OvdReader& reader, std::int64_t frame, std::int64_t blockOffset,
                                   std::uint32_t scanBegin, std::uint32_t scanEnd);
    std::uint64_t decodeSerially(OvdReader& reader, std::int64_t frame, std::int64_t blockOffset,
                                 std::uint32_t scanBegin, std::uint32_t scanEnd);
    // The scans, of `compressed` bytes in all, in `runs` runs on `workers` threads; false,
    // holding nothing, when anything on a worker went another way than an ordinary decode.
    bool decodeOnWorkers(OvdReader& reader, std::int64_t frame, std::int64_t blockOffset,
                         std::uint32_t scanBegin, std::uint32_t scanEnd, std::uint64_t compressed,
                         std::size_t runs, std::size_t workers);
    // Writes the layout of held scans [scanBegin, scanEnd), `bytes` in all, to `out`.
    void copyHeld(std::uint32_t scanBegin, std::uint32_t scanEnd, std::uint64_t bytes,
                  std::uint8_t* out, const IntensityScale& scale) const;
    // Decodes them again straight into `out`, which the layout fits.
    void writeScanBlocks(OvdReader& reader, std::int64_t frame, std::uint32_t scanBegin,
                         std::uint32_t scanEnd, std::uint8_t* out, const IntensityScale& scale);

    DecodedScans decoded_;
    DecodedScanRun scratch_;
    // The compressed bytes of each scan of the range being decoded, and the LZF work buffers of
    // the workers.
    std::vector<std::pair<const std::uint8_t*, std::uint32_t>> blobs_;
    std::vector<std::vector<std::uint8_t>> workerLzf_;
    std::vector<std::uint32_t> counts_;
    std::vector<std::uint32_t> body_;
    std::vector<std::uint32_t> intensities_;
};

}  // namespace detail
}  // namespace qorv::io::ravo
