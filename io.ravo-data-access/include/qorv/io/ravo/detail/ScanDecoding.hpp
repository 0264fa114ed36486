#pragma once

// Decoding a frame's scans through its reader, with optional intensity normalisation.
//
// Reader: OvdReader (compressionType, numBins, indexWarningFlag, lzfBuffer, getScanBlob,
// getDecompressedScanData, hintWillReadScanRange, getFrameInfo, getDefaultNormalizationType).
// Collector: operator()(uint32 index, uint32 intensity) once per peak in stored order, zero
// intensities included, and scanDone(uint32 scan) after each scan.

#include <cstdint>

#include "qorv/io/ravo/CompressionType.hpp"
#include "qorv/io/ravo/NormalizationType.hpp"
#include "qorv/io/ravo/detail/IntensityScale.hpp"
#include "qorv/io/ravo/detail/decompression/Rle2Decoding.hpp"
#include "qorv/io/ravo/detail/uimf-decompression/UimfDecoding.hpp"

namespace qorv::io::ravo {

namespace detail {
// Largest decompressed size of one type 1 scan.
inline constexpr std::uint64_t kMaxLzfScanBufferSize = 0x400000;
}  // namespace detail

template <class Reader, class Callback>
void decodeScan(Reader& reader, std::int64_t frame, std::uint32_t scan, Callback& callback) {
    switch (reader.compressionType()) {
        case CompressionType::ScanLzf: {
            const auto [bytes, size] = reader.getScanBlob(frame, scan);
            if (size != 0) {
                decompressUimf(bytes, size, callback, reader.lzfBuffer(),
                               detail::kMaxLzfScanBufferSize, reader.numBins(),
                               &reader.indexWarningFlag(), frame, scan);
            }
            break;
        }
        case CompressionType::FrameZstd: {
            std::uint32_t first = 0;
            std::uint32_t last = 0;
            const auto& data = reader.getDecompressedScanData(frame, scan, first, last);
            decoding::decodeRLE2(data, first, last, callback, frame, scan);
            break;
        }
        case CompressionType::SpectrumZstd:
            break;
    }
}

namespace detail {
template <class Reader, class Collector, class Callback>
void decodeScans(Reader& reader, std::int64_t frame, std::uint32_t scanBegin, std::uint32_t scanEnd,
                 Collector& collector, Callback& callback) {
    reader.hintWillReadScanRange(frame, scanBegin, scanEnd);
    for (std::uint32_t scan = scanBegin; scan < scanEnd; ++scan) {
        decodeScan(reader, frame, scan, callback);
        collector.scanDone(scan);
    }
}
}  // namespace detail

namespace detail {
// Resolves Automatic through the reader; the scaling normalisations read the frame's
// information. std::runtime_error for an unknown type, before anything is read.
template <class Reader>
IntensityScale resolveNormalization(Reader& reader, std::int64_t frame, NormalizationType type) {
    if (type == NormalizationType::Automatic) {
        type = reader.getDefaultNormalizationType();
    }
    if (!scalesIntensities(type)) {
        return {};
    }
    const auto& info = reader.getFrameInfo(frame);
    return IntensityScale::of(type, info.AccumulationTime, info.RampTime);
}
}  // namespace detail

// Decodes the scans [scanBegin, scanEnd) in order. An error stops the range; the peaks delivered
// before it have reached the collector.
template <class Reader, class Collector>
void decodeScanRange(Reader& reader, std::int64_t frame, std::uint32_t scanBegin,
                     std::uint32_t scanEnd, Collector& collector, NormalizationType type) {
    const detail::IntensityScale scale = detail::resolveNormalization(reader, frame, type);
    if (scale.scaled) {
        detail::ScaledCallback<Collector> scaled{collector, scale};
        detail::decodeScans(reader, frame, scanBegin, scanEnd, collector, scaled);
    } else {
        detail::decodeScans(reader, frame, scanBegin, scanEnd, collector, collector);
    }
}

}  // namespace qorv::io::ravo
