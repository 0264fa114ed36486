#pragma once

namespace qorv::io::ravo::detail {

// The instruction sets the bulk decoders choose from at run time, each wider one including the
// narrower ones (AVX-512 means its F, DQ, VL and BW parts). Every path gives the same bits; the
// baseline is SSE2 on x86-64 (scalar code elsewhere).
enum class SimdPath { Baseline, Avx2, Avx512 };

// The widest path this processor runs; asked of the processor once.
SimdPath widestSimdPath();

}  // namespace qorv::io::ravo::detail
