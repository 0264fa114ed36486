#pragma once

#include <cstddef>
#include <cstdint>

namespace qorv::io::ravo::detail {

// The AVX-512 path (F, DQ and VL; only where widestSimdPath is SimdPath::Avx512).
//
// Scales `count` intensities from `from` to `to` (the same positions or apart), eight at a time,
// exactly as normalizeIntensity does with `factor` and `offset`; returns how many it wrote: all.
std::size_t copyScaledIntensitiesAvx512(const std::uint8_t* from, std::size_t count,
                                        std::uint8_t* to, double factor, double offset);

// Writes `scans` scans held as per scan counts[k] indices and then as many intensities, from
// `values` to `out` in the same layout with the intensities scaled so.
void copyScaledScansAvx512(const std::uint32_t* values, const std::uint32_t* counts,
                           std::size_t scans, std::uint8_t* out, double factor, double offset);

}  // namespace qorv::io::ravo::detail
