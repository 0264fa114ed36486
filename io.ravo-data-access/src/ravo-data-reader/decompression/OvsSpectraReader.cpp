/*
 * Reads blocks that hold a line spectrum and a profile spectrum behind an eight-byte header,
 * decompresses each part on request and copies it out as arrays. The fill methods load the header
 * once per offset and decompress their part into its own buffer; the get methods work on those
 * buffers alone, so the matching fill has to come first. position_ tracks where the stream stands,
 * which saves the seek when the parts are read in stored order. Moving to another offset drops
 * both parts.
 */
#include "qorv/io/ravo/detail/decompression/OvsSpectraReader.hpp"

#include <cstring>

#include "qorv/diag/Raise.hpp"
#include "qorv/io/calibration/CorruptDataError.hpp"
#include "qorv/io/ravo/CorruptFrameDataError.hpp"
#include "qorv/io/ravo/detail/decompression/BinaryBlock.hpp"
#include "qorv/io/ravo/detail/decompression/BlockLimits.hpp"
#include "qorv/io/ravo/detail/decompression/BytePlanes.hpp"

namespace qorv::io::ravo {

using qorv::io::calibration::CorruptDataError;

namespace {
constexpr std::int64_t kHeaderSize = 8;
}

OvsSpectraReader::OvsSpectraReader(bool hasLineSpectra, bool hasLineSpectraPeakWidth,
                                   bool hasProfileSpectra)
    : hasLineSpectra_(hasLineSpectra),
      hasLineSpectraPeakWidth_(hasLineSpectraPeakWidth),
      hasProfileSpectra_(hasProfileSpectra),
      headerOffset_(binary::kNoBlockLoaded) {}

void OvsSpectraReader::loadHeader(std::istream& stream, std::int64_t id, std::int64_t offset) {
    if (offset == headerOffset_) {
        return;
    }
    // Invalidated before the header is read: if that throws, no offset counts as loaded and the
    // next call reads again.
    headerOffset_ = binary::kNoBlockLoaded;
    lineRead_ = false;
    profileRead_ = false;
    position_ = -1;
    // A negative offset reads no header. Both sizes become zero, so the line spectrum comes out
    // empty while the profile fill raises its empty-block error.
    if (offset < 0) {
        lineSize_ = 0;
        profileSize_ = 0;
        sizesAddUp_ = true;
    } else {
        const auto [total, lineSize] = binary::readBlockHeader<2>(stream, offset, id);
        lineSize_ = lineSize;
        profileSize_ = total - lineSize - kHeaderSize;
        // Compared in 64 bits so that the sum cannot wrap. A total of 100 with 60 line bytes
        // leaves 32 for the profile; a total of 8 with any line bytes fails, which
        // fillProfileSpectrum checks before it uses profileSize_.
        sizesAddUp_ = std::uint64_t{total} >= std::uint64_t{lineSize} + kHeaderSize;
        position_ = offset + kHeaderSize;
    }
    headerOffset_ = offset;
}

void OvsSpectraReader::seekTo(std::istream& stream, std::int64_t id, std::int64_t target,
                              const char* prefix) {
    if (position_ == target) {
        return;
    }
    // Stays -1 if the seek fails, so the next call does not trust a stale position.
    position_ = -1;
    stream.clear();
    stream.seekg(target);
    if (!stream.good()) {
        QORV_RAISE_TRACED(CorruptFrameDataError(id, binary::describeStreamState(prefix, stream)));
    }
    position_ = target;
}

void OvsSpectraReader::fillLineSpectrum(std::istream& stream, std::int64_t id,
                                        std::int64_t offset) {
    if (!hasLineSpectra_) {
        QORV_RAISE_TRACED(CorruptFrameDataError(id, "No line spectra supported in this analysis."));
    }
    loadHeader(stream, id, offset);
    if (lineRead_) {
        return;
    }
    const std::int64_t start = offset + kHeaderSize;
    seekTo(stream, id, start, "Can't seek to line block start. Current position: ");
    if (lineSize_ > binary::kMaxCompressedBlockSize) {
        QORV_RAISE_TRACED(CorruptFrameDataError(id, "Compressed spectrum size too large."));
    }
    if (lineSize_ > 0) {
        // The position is unknown while reading; an exception leaves it at -1, which makes the
        // next fill seek.
        position_ = -1;
        binary::readAndDecompress(lineSize_, id, stream, zstd_, compressed_, line_);
        position_ = start + lineSize_;
    } else {
        // line_ may still hold the peaks of the block before.
        line_.clear();
    }
    lineRead_ = true;
}

void OvsSpectraReader::fillProfileSpectrum(std::istream& stream, std::int64_t id,
                                           std::int64_t offset) {
    if (!hasProfileSpectra_) {
        QORV_RAISE_TRACED(
            CorruptFrameDataError(id, "No profile spectra supported in this analysis."));
    }
    loadHeader(stream, id, offset);
    if (profileRead_) {
        return;
    }
    // A header whose sizes do not add up leaves no valid profile size.
    if (!sizesAddUp_ || profileSize_ > binary::kMaxCompressedBlockSize) {
        QORV_RAISE_TRACED(CorruptFrameDataError(id, "Compressed spectrum size too large."));
    }
    // Unlike an empty line part, which is a spectrum without peaks, an empty profile part is an
    // error.
    if (profileSize_ == 0) {
        QORV_RAISE_TRACED(CorruptFrameDataError(id, "Profile spectrum block is empty."));
    }
    const std::int64_t start = offset + kHeaderSize + lineSize_;
    seekTo(stream, id, start, "Can't seek to profile block start. Current position: ");
    position_ = -1;
    // compressed_ is scratch space for both parts, while line_ and profile_ are separate, so both
    // can be held at once.
    binary::readAndDecompress(profileSize_, id, stream, zstd_, compressed_, profile_);
    position_ = start + profileSize_;
    profileRead_ = true;
}

void OvsSpectraReader::getLineSpectrum(std::int64_t id, std::int64_t n,
                                       std::vector<double>& positions,
                                       std::vector<float>& intensities,
                                       std::vector<float>* widths) const {
    if (!lineRead_) {
        QORV_RAISE_TRACED(
            CorruptDataError("Invalid call to getLineSpectrum(), line spectrum not read"));
    }
    if (widths != nullptr && !hasLineSpectraPeakWidth_) {
        QORV_RAISE_TRACED(
            CorruptDataError("Invalid call to getLineSpectrum(), peak width are not available"));
    }
    // Has to come before the unsigned cast below, which would turn -1 into the largest 64-bit
    // value.
    if (n < 0) {
        QORV_RAISE_TRACED(CorruptFrameDataError(id, "Number of line peaks missing or negative."));
    }
    // Widths count whenever the block stores them, even if the caller passes no vector for them:
    // 16 bytes per peak with them, 12 without.
    const std::size_t bytesPerPeak =
        sizeof(double) + sizeof(float) + (hasLineSpectraPeakWidth_ ? sizeof(float) : 0);
    // Dividing avoids the overflow that multiplying a huge n could cause; once this passes, the
    // product below is at most line_.size().
    if (static_cast<std::uint64_t>(n) > line_.size() / bytesPerPeak) {
        QORV_RAISE_TRACED(
            CorruptFrameDataError(id, "Line spectrum block shorter than NumPeaks implies."));
    }
    // Catches the remainder the division drops: 50 bytes at 12 per peak pass the check above for 4
    // peaks but are not 48.
    if (line_.size() != static_cast<std::uint64_t>(n) * bytesPerPeak) {
        QORV_RAISE_TRACED(
            CorruptFrameDataError(id, "Line spectrum block longer than NumPeaks implies."));
    }
    const auto count = static_cast<std::size_t>(n);
    positions.resize(count);
    intensities.resize(count);
    if (widths != nullptr) {
        widths->resize(count);
    }
    // The data pointers of empty vectors may be null, which memcpy does not allow even for zero
    // bytes.
    if (count == 0) {
        return;
    }
    const std::uint8_t* data = line_.data();
    // The block stores whole columns, not records: for 7 peaks the positions start at byte 0, the
    // intensities at 56 and the widths at 84.
    std::memcpy(positions.data(), data, count * sizeof(double));
    data += count * sizeof(double);
    std::memcpy(intensities.data(), data, count * sizeof(float));
    data += count * sizeof(float);
    if (widths != nullptr) {
        std::memcpy(widths->data(), data, count * sizeof(float));
    }
}

void OvsSpectraReader::getProfileSpectrum(std::vector<std::uint32_t>& values) const {
    if (!profileRead_) {
        QORV_RAISE_TRACED(
            CorruptDataError("Invalid call to getProfileSpectrum(), profile spectrum not read"));
    }
    const binary::BytePlanes planes(profile_);
    values.resize(planes.size());
    planes.copyTo(0, planes.size(), values.data());
}

}  // namespace qorv::io::ravo
