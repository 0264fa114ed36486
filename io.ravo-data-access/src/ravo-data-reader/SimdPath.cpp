/*
 * Finds the widest vector path the running processor supports and keeps the answer after the first
 * call.
 */
#include "qorv/io/ravo/detail/SimdPath.hpp"

namespace qorv::io::ravo::detail {

SimdPath widestSimdPath() {
#if defined(__x86_64__)
    static const SimdPath widest = [] {
        __builtin_cpu_init();
        // A processor that lacks one of these four falls through to the AVX2 test.
        if (__builtin_cpu_supports("avx512f") != 0 && __builtin_cpu_supports("avx512dq") != 0 &&
            __builtin_cpu_supports("avx512vl") != 0 && __builtin_cpu_supports("avx512bw") != 0) {
            return SimdPath::Avx512;
        }
        return __builtin_cpu_supports("avx2") != 0 ? SimdPath::Avx2 : SimdPath::Baseline;
    }();
    return widest;
#else
    return SimdPath::Baseline;
#endif
}

}  // namespace qorv::io::ravo::detail
