#pragma once

#include <cstdint>
#include <istream>
#include <vector>

#include "qorv/io/ravo/detail/decompression/ZStdDeompressionHandler.hpp"

namespace qorv::io::ravo {

// Block reader of compression type 3: a zstd line-spectrum block followed by a zstd profile
// block. Keeps one spectrum's header and whichever of its two blocks were read.
// Not thread safe; the stream position is part of its state.
class OvsSpectraReader {
  public:
    OvsSpectraReader(bool hasLineSpectra, bool hasLineSpectraPeakWidth, bool hasProfileSpectra);

    // Raise CorruptFrameDataError(id).
    void fillLineSpectrum(std::istream& stream, std::int64_t id, std::int64_t offset);
    void fillProfileSpectrum(std::istream& stream, std::int64_t id, std::int64_t offset);

    // The n peaks of the line block read last (positions, intensities and, when `widths` is
    // given, widths). CorruptDataError when the block was not read or widths are not stored;
    // CorruptFrameDataError(id) when n is negative or the block is too short for n peaks.
    void getLineSpectrum(std::int64_t id, std::int64_t n, std::vector<double>& positions,
                         std::vector<float>& intensities, std::vector<float>* widths) const;
    // The values of the profile block read last; CorruptDataError when it was not read.
    void getProfileSpectrum(std::vector<std::uint32_t>& values) const;

  private:
    void loadHeader(std::istream& stream, std::int64_t id, std::int64_t offset);
    void seekTo(std::istream& stream, std::int64_t id, std::int64_t target, const char* prefix);

    bool hasLineSpectra_;
    bool hasLineSpectraPeakWidth_;
    bool hasProfileSpectra_;
    std::vector<std::uint8_t> compressed_;
    std::vector<std::uint8_t> line_;
    std::vector<std::uint8_t> profile_;
    std::int64_t headerOffset_;
    std::uint32_t profileSize_ = 0;
    std::uint32_t lineSize_ = 0;
    bool sizesAddUp_ = true;
    bool lineRead_ = false;
    bool profileRead_ = false;
    // Absolute stream position when known, -1 otherwise; a read that starts there needs no seek.
    std::int64_t position_ = -1;
    binary::ZStdDeompressionHandler zstd_;
};

}  // namespace qorv::io::ravo
