#include "qorv/io/ravo/detail/decompression/Rle2Decoding.hpp"

#include <cstring>

#include "BytePlanesSse2.hpp"

namespace qorv::io::ravo::decoding {

namespace {

void store(std::uint8_t*& out, std::uint32_t value) {
    std::memcpy(out, &value, sizeof value);
    out += sizeof value;
}

// The indices and the intensities as stored.
void write(const binary::BytePlanes& values, std::uint32_t first, std::uint32_t last,
           std::uint8_t* indices, std::uint8_t* intensities) {
    std::uint32_t index = 0;
    std::uint32_t at = first;
#if defined(__SSE2__)
    // Eight pairs at a time: the steps and intensities are separated lane-wise and the running
    // sum of the steps is taken within each vector, carrying its last lane on.
    const __m128i one = _mm_set1_epi32(1);
    __m128i carry = _mm_setzero_si128();
    const auto prefixSum = [&](__m128i steps) {
        steps = _mm_add_epi32(steps, _mm_slli_si128(steps, 4));
        steps = _mm_add_epi32(steps, _mm_slli_si128(steps, 8));
        steps = _mm_add_epi32(steps, carry);
        carry = _mm_shuffle_epi32(steps, _MM_SHUFFLE(3, 3, 3, 3));
        return _mm_sub_epi32(steps, one);
    };
    for (; at + 16 <= last; at += 16) {
        const binary::sse2::Sixteen sixteen = binary::sse2::loadSixteen(values, at);
        for (int half = 0; half < 2; ++half) {
            const __m128 a = _mm_castsi128_ps(sixteen.v[2 * half]);
            const __m128 b = _mm_castsi128_ps(sixteen.v[2 * half + 1]);
            const __m128i steps = _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
            const __m128i raw = _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(indices), prefixSum(steps));
            indices += 16;
            _mm_storeu_si128(reinterpret_cast<__m128i*>(intensities), raw);
            intensities += 16;
        }
    }
    index = static_cast<std::uint32_t>(_mm_cvtsi128_si32(carry));
#endif
    for (; at < last; at += 2) {
        index += values[at];
        store(indices, index - 1);
        store(intensities, values[at + 1]);
    }
}

}  // namespace

void writeRLE2Scan(const binary::BytePlanes& values, std::uint32_t first, std::uint32_t last,
                   std::uint8_t* indices, std::uint8_t* intensities,
                   const detail::IntensityScale& scale) {
    // Written as stored, then scaled in place while they are still in the cache.
    write(values, first, last, indices, intensities);
    detail::scaleIntensities(intensities, (last - first) / 2, scale);
}

}  // namespace qorv::io::ravo::decoding
