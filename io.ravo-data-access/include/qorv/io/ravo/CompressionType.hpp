#pragma once

#include <cstdint>

namespace qorv::io::ravo {

// Block layout of an acquisition's "_bin" file, stored as the GlobalMetadata value
// RavoCompressionType.
enum class CompressionType : std::uint32_t {
    ScanLzf = 1,       // frames: a per-scan offset table with one LZF stream per scan
    FrameZstd = 2,     // frames: one zstd frame holding all scans of a frame
    SpectrumZstd = 3,  // spectra: a zstd line block followed by a zstd profile block
};

}  // namespace qorv::io::ravo
