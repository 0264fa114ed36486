#pragma once

// Decoding a frame's scans through its reader, with optional intensity normalisation.
//
// Reader: OvdReader (compressionType, numBins, indexWarningFlag, lzfBuffer, getScanBlob,
// getDecompressedScanData, hintWillReadScanRange, getFrameInfo, getDefaultNormalizationType).
// Collector: operator()(uint32 index, uint32 intensity) once per peak in stored order, zero
// intensities included, and scanDone(uint32 scan) after each scan.

#include <cstdint>
#include <stdexcept>

#include "qorv/io/ravo/CompressionType.hpp"
#include "qorv/io/ravo/NormalizationType.hpp"
#include "qorv/io/ravo/detail/Normalizers.hpp"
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
// A normalisation with Automatic resolved, and the factor and offset of the scaled types.
struct ResolvedNormalization {
    NormalizationType type = NormalizationType::None;
    double factor = 1.0;
    double offset = 0.0;
};

// Resolves Automatic through the reader; the scaled types read the frame's information (factor
// 1.0 when its AccumulationTime is 0.0). std::runtime_error for an unknown type.
template <class Reader>
ResolvedNormalization resolveNormalization(Reader& reader, std::int64_t frame,
                                           NormalizationType type) {
    if (type == NormalizationType::Automatic) {
        type = reader.getDefaultNormalizationType();
    }
    ResolvedNormalization resolved{type};
    switch (type) {
        case NormalizationType::None:
            return resolved;
        case NormalizationType::DutyCycle:
        case NormalizationType::DutyCycleRounded:
        case NormalizationType::AccumulationTime100ms:
            break;
        default:
            throw std::runtime_error("decodeScanRange() : Unknown NormalizationType");
    }
    const auto& info = reader.getFrameInfo(frame);
    const bool byRampTime = type != NormalizationType::AccumulationTime100ms;
    if (info.AccumulationTime != 0.0) {
        resolved.factor = (byRampTime ? info.RampTime : 100.0) / info.AccumulationTime;
    }
    resolved.offset = type == NormalizationType::DutyCycle ? 0.0 : 0.5;
    return resolved;
}
}  // namespace detail

// Decodes the scans [scanBegin, scanEnd) in order. An error stops the range; the peaks delivered
// before it have reached the collector.
template <class Reader, class Collector>
void decodeScanRange(Reader& reader, std::int64_t frame, std::uint32_t scanBegin,
                     std::uint32_t scanEnd, Collector& collector, NormalizationType type) {
    const detail::ResolvedNormalization resolved =
        detail::resolveNormalization(reader, frame, type);
    switch (resolved.type) {
        case NormalizationType::DutyCycle: {
            detail::Normalizer_DutyCycle<Collector, false> normalizer{collector, resolved.factor};
            detail::decodeScans(reader, frame, scanBegin, scanEnd, collector, normalizer);
            break;
        }
        case NormalizationType::DutyCycleRounded: {
            detail::Normalizer_DutyCycle<Collector, true> normalizer{collector, resolved.factor};
            detail::decodeScans(reader, frame, scanBegin, scanEnd, collector, normalizer);
            break;
        }
        case NormalizationType::AccumulationTime100ms: {
            detail::Normalizer_AccuTime_100ms<Collector> normalizer{collector, resolved.factor};
            detail::decodeScans(reader, frame, scanBegin, scanEnd, collector, normalizer);
            break;
        }
        default:
            detail::decodeScans(reader, frame, scanBegin, scanEnd, collector, collector);
            break;
    }
}

}  // namespace qorv::io::ravo
