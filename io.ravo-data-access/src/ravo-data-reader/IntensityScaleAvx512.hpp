#pragma once

#include <cstddef>
#include <cstdint>

namespace qorv::io::ravo::detail {

// Scales `count` intensities from `from` to `to` (the same positions or apart), eight at a time,
// exactly as normalizeIntensity does with `factor` and `offset`, where the processor has AVX-512
// (F, DQ and VL); returns how many it wrote: all of them, or 0 on other processors.
std::size_t copyScaledIntensitiesAvx512(const std::uint8_t* from, std::size_t count,
                                        std::uint8_t* to, double factor, double offset);

}  // namespace qorv::io::ravo::detail
