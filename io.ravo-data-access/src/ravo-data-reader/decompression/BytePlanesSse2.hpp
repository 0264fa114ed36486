#pragma once

// SSE2 gathering of byte-plane values, shared by the bulk converters.

#if defined(__SSE2__)
#include <emmintrin.h>

#include <cstdint>

#include "qorv/io/ravo/detail/decompression/BytePlanes.hpp"

namespace qorv::io::ravo::binary::sse2 {

// Values [first, first + 16) as four vectors of four: interleaving the planes' bytes pairwise
// and then the 16-bit halves rebuilds the little-endian words.
struct Sixteen {
    __m128i v[4];
};

inline Sixteen loadSixteen(const BytePlanes& values, std::size_t first) {
    const auto load = [&](int plane) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(values.plane(plane) + first));
    };
    const __m128i b0 = load(0);
    const __m128i b1 = load(1);
    const __m128i b2 = load(2);
    const __m128i b3 = load(3);
    const __m128i low01 = _mm_unpacklo_epi8(b0, b1);
    const __m128i high01 = _mm_unpackhi_epi8(b0, b1);
    const __m128i low23 = _mm_unpacklo_epi8(b2, b3);
    const __m128i high23 = _mm_unpackhi_epi8(b2, b3);
    return {{_mm_unpacklo_epi16(low01, low23), _mm_unpackhi_epi16(low01, low23),
             _mm_unpacklo_epi16(high01, high23), _mm_unpackhi_epi16(high01, high23)}};
}

}  // namespace qorv::io::ravo::binary::sse2

#endif
