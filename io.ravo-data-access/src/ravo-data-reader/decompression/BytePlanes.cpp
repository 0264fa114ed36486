#include "qorv/io/ravo/detail/decompression/BytePlanes.hpp"

#include "BytePlanesSse2.hpp"

namespace qorv::io::ravo::binary {

void BytePlanes::copyTo(std::size_t first, std::size_t count, std::uint32_t* out) const {
    std::size_t i = 0;
#if defined(__SSE2__)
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

}  // namespace qorv::io::ravo::binary
