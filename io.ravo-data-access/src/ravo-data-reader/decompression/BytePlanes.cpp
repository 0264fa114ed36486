/*
 * Turns 32-bit values whose four bytes lie in separate planes into ordinary words, and drops a
 * range of the planes from the processor's caches.
 */
#include "qorv/io/ravo/detail/decompression/BytePlanes.hpp"

#include "BytePlanesSse2.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qorv::io::ravo::binary {

void BytePlanes::copyTo(std::size_t first, std::size_t count, std::uint32_t* out) const {
    std::size_t i = 0;
#if defined(__SSE2__)
    // Whole groups of 16 only; the loop below takes the rest. 35 values make two groups and three
    // single steps.
    for (; i + 16 <= count; i += 16) {
        const sse2::Sixteen sixteen = sse2::loadSixteen(*this, first + i);
        auto* o = reinterpret_cast<__m128i*>(out + i);
        for (int k = 0; k < 4; ++k) {
            _mm_storeu_si128(o + k, sixteen.v[k]);
        }
    }
#endif
    for (; i < count; ++i) {
        out[i] = (*this)[first + i];
    }
}

void BytePlanes::evictFromCaches(std::size_t first, std::size_t count) const {
#if defined(__SSE2__)
    constexpr std::uintptr_t kLineBytes = 64;
    for (int b = 0; b < 4; ++b) {
        const std::uint8_t* begin = plane(b) + first;
        const auto end = reinterpret_cast<std::uintptr_t>(begin + count);
        // Rounded down to a line start so that a partly covered first line is flushed too: address
        // 130 begins at 128.
        for (auto line = reinterpret_cast<std::uintptr_t>(begin) & ~(kLineBytes - 1); line < end;
             line += kLineBytes) {
            _mm_clflush(reinterpret_cast<const void*>(line));
        }
    }
#else
    static_cast<void>(first);
    static_cast<void>(count);
#endif
}

}  // namespace qorv::io::ravo::binary
