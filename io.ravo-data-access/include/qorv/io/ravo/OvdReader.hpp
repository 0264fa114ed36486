#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include <boost/filesystem/path.hpp>

#include "qorv/calibration/ravo/ITransformator.hpp"
#include "qorv/io/ravo/NormalizationType.hpp"
#include "qorv/io/ravo/detail/FrameInfo.hpp"
#include "qorv/io/ravo/detail/SqliteReaderBase.hpp"

namespace qorv::io::ravo {

// Reader of a frame acquisition ("analysis.ovd" with "analysis.ovd_bin", compression type 1 or
// 2). All checks of folder, files, schema and digitizer settings happen in the constructor; a
// constructed reader is fully usable, and a failed operation leaves it usable.
// One thread at a time. Scans are decoded through decodeScanRange (ScanDecoding.hpp).
class OvdReader final : public detail::SqliteReaderBase {
  public:
    // `recalibratedStateRequested`: the host asked for the recalibration state of the folder's
    // "calibration.sqlite".
    OvdReader(const boost::filesystem::path& folder, bool recalibratedStateRequested);
    ~OvdReader() override;

    // Type 2: the decompressed frame and the value range [first, last) of one scan.
    const std::vector<std::uint8_t>& getDecompressedScanData(std::int64_t frame, std::uint32_t scan,
                                                             std::uint32_t& first,
                                                             std::uint32_t& last);
    // Type 1: the compressed bytes of one scan, (nullptr, 0) for an empty scan.
    std::pair<const std::uint8_t*, std::uint32_t> getScanBlob(std::int64_t frame,
                                                              std::uint32_t scan);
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

    // Decoding state: the once-only warning flag and the LZF work buffer.
    std::atomic_flag& indexWarningFlag() { return indexWarningIssued_; }
    std::vector<std::uint8_t>& lzfBuffer() { return lzfBuffer_; }

  private:
    std::atomic_flag indexWarningIssued_ = ATOMIC_FLAG_INIT;
    std::vector<std::uint8_t> lzfBuffer_;
};

}  // namespace qorv::io::ravo
