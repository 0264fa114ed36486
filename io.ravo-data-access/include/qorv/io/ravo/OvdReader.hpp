#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include <boost/filesystem/path.hpp>

#include "qorv/calibration/ravo/ITransformator.hpp"
#include "qorv/io/ravo/AcquisitionReader.hpp"
#include "qorv/io/ravo/NormalizationType.hpp"
#include "qorv/io/ravo/detail/FrameInfo.hpp"

namespace qorv::io::ravo {

class OvdFrameReader;

namespace detail {
class ScanRangeLayout;
class FrameBlockCopy;
}  // namespace detail

// Reader of a frame acquisition ("analysis.ovd" with "analysis.ovd_bin", compression type 1 or
// 2). All checks of folder, files, schema and digitizer settings happen in the constructor; a
// constructed reader is fully usable, and a failed operation leaves it usable.
// One thread at a time. Hosts read scans through readScanRange; the spectrum readers decode
// scans peak by peak through decodeScanRange (detail/ScanDecoding.hpp).
class OvdReader final : public AcquisitionReader {
  public:
    // `recalibratedStateRequested`: the host asked for the recalibration state of the folder's
    // "calibration.sqlite" (the state recalibrationSelector chooses).
    OvdReader(const boost::filesystem::path& folder, bool recalibratedStateRequested);
    // Calibrations from the state `selector` chooses (see AcquisitionReader).
    OvdReader(const boost::filesystem::path& folder,
              std::optional<qorv::io::calibration::CalibrationStateSelector> selector);
    ~OvdReader() override;

    // Decodes scans [scanBegin, scanEnd) of `frame` (scanBegin < scanEnd) with `normalization`
    // and returns the size of the result in bytes: one peak count per scan, then per scan its
    // indices followed by its intensities, all 32-bit values in the machine's byte order. The
    // result is written to `out` only when it fits in `length` bytes, and nothing is written
    // when the read fails. Errors as decodeScanRange, and std::runtime_error "Maximum
    // decompressed frame size exceeded." for a result of 2^30 values or more. Type 2 frames are
    // checked and sized from their scan table first and then decoded straight into `out`; type 1
    // scans are decoded once and held, so that the read after a size query and reads of parts
    // of the range only copy. Memory follows the work: buffers grow to the largest frame read
    // and shrink back after far smaller ones, and nothing is held for a size query of a range
    // whose result is out of proportion to its bytes. Repeated reads allocate nothing once the
    // work buffers have grown.
    std::uint64_t readScanRange(std::int64_t frame, std::uint32_t scanBegin, std::uint32_t scanEnd,
                                NormalizationType normalization, void* out, std::uint64_t length);

    // Type 2: copies the decompressed block of `frame` (loading it unless it is the loaded one)
    // into `copy`, when it takes at most `maxBytes`; false, with `copy` unchanged, when it takes
    // more. The frame's errors as readScanRange.
    bool copyFrameBlock(std::int64_t frame, detail::FrameBlockCopy& copy, std::uint64_t maxBytes);

    // Type 2: the decompressed frame and the value range [first, last) of one scan.
    const std::vector<std::uint8_t>& getDecompressedScanData(std::int64_t frame, std::uint32_t scan,
                                                             std::uint32_t& first,
                                                             std::uint32_t& last);
    // Type 1: the compressed bytes of one scan, (nullptr, 0) for an empty scan.
    std::pair<const std::uint8_t*, std::uint32_t> getScanBlob(std::int64_t frame,
                                                              std::uint32_t scan);
    // Type 1: the compressed bytes of each scan of [scanBegin, scanEnd), which the last
    // hintWillReadScanRange of the frame loaded, in `blobs` (resized to the range), as
    // getScanBlob gives them; the frame is looked up once.
    void getScanBlobs(std::int64_t frame, std::uint32_t scanBegin, std::uint32_t scanEnd,
                      std::vector<std::pair<const std::uint8_t*, std::uint32_t>>& blobs);
    // Type 1 reads the compressed bytes of the range in one piece; type 2 does nothing.
    void hintWillReadScanRange(std::int64_t frame, std::uint32_t scanBegin, std::uint32_t scanEnd);
    // The frame's row of Frames, read once per frame id; CorruptFrameDataError(frame,
    // "Frame doesn't exist") when there is none.
    const detail::FrameInfo& getFrameInfo(std::int64_t frame);
    // Schema major version 1: None, 2: DutyCycle, other: AccumulationTime100ms.
    NormalizationType getDefaultNormalizationType() const;
    // A new mobility calibration of the frame, owned by the caller; empty when the frame's
    // RavoCalibration row is missing.
    qorv::calibration::ravo::ITransformatorPtr getMobTrafo(std::int64_t frame) const;

  private:
    // The whole-frame path of readScanRange works on the loaded type 2 block itself.
    friend class detail::ScanRangeLayout;
    const OvdFrameReader& loadFrameBlock(std::int64_t frame);

    // The per-scan decoder keeps its state in the reader: the once-only warning flag and the
    // LZF work buffer.
    template <class Reader, class Callback>
    friend void decodeScan(Reader& reader, std::int64_t frame, std::uint32_t scan,
                           Callback& callback);
    std::atomic_flag& indexWarningFlag() { return indexWarningIssued_; }
    std::vector<std::uint8_t>& lzfBuffer() { return lzfBuffer_; }

    std::atomic_flag indexWarningIssued_ = ATOMIC_FLAG_INIT;
    std::vector<std::uint8_t> lzfBuffer_;
    std::unique_ptr<detail::ScanRangeLayout> scanLayout_;
};

}  // namespace qorv::io::ravo
