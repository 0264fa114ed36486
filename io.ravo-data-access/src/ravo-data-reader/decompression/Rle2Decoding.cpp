#include "qorv/io/ravo/detail/decompression/Rle2Decoding.hpp"

#include <cstring>

#include "BytePlanesSse2.hpp"
#include "ravo-data-reader/IntensityScaleSimd.hpp"

namespace qorv::io::ravo::decoding {

namespace {

void store(std::uint8_t*& out, std::uint32_t value) {
    std::memcpy(out, &value, sizeof value);
    out += sizeof value;
}

// Pairs [at, last) one by one, the index running on from `index`.
template <bool kScaled>
void writeRest(const binary::BytePlanes& values, std::uint32_t at, std::uint32_t last,
               std::uint32_t index, std::uint8_t* indices, std::uint8_t* intensities,
               const detail::IntensityScale& scale) {
    for (; at < last; at += 2) {
        index += values[at];
        store(indices, index - 1);
        const std::uint32_t stored = values[at + 1];
        store(intensities,
              kScaled ? detail::normalizeIntensity(stored, scale.factor, scale.offset) : stored);
    }
}

// The indices and the intensities as stored.
void writeBaseline(const binary::BytePlanes& values, std::uint32_t first, std::uint32_t last,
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
    writeRest<false>(values, at, last, index, indices, intensities, {});
}

#if defined(__x86_64__)
// The running sum of eight steps on from `carry`, which becomes its last lane, less 1.
QORV_INLINE_AVX2 __m256i indicesOf(__m256i steps, __m256i& carry) {
    steps = _mm256_add_epi32(steps, _mm256_slli_si256(steps, 4));
    steps = _mm256_add_epi32(steps, _mm256_slli_si256(steps, 8));
    // The low lane's total onto the high lane.
    const __m256i lowTotal = _mm256_shuffle_epi32(steps, _MM_SHUFFLE(3, 3, 3, 3));
    steps = _mm256_add_epi32(steps, _mm256_permute2x128_si256(lowTotal, lowTotal, 0x08));
    steps = _mm256_add_epi32(steps, carry);
    carry = _mm256_permutevar8x32_epi32(steps, _mm256_set1_epi32(7));
    return _mm256_sub_epi32(steps, _mm256_set1_epi32(1));
}

// 32 bytes of a plane, the bytes of the steps before those of the intensities within each 128-bit
// lane.
QORV_INLINE_AVX2 __m256i loadPlane(const std::uint8_t* plane) {
    const __m256i evenThenOdd =
        _mm256_setr_epi8(0, 2, 4, 6, 8, 10, 12, 14, 1, 3, 5, 7, 9, 11, 13, 15, 0, 2, 4, 6, 8, 10,
                         12, 14, 1, 3, 5, 7, 9, 11, 13, 15);
    return _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(plane)),
                               evenThenOdd);
}

// Sixteen pairs at a time: the planes' bytes are split into steps and intensities, interleaved
// into words and the lanes put in order; scaled intensities are scaled while in registers. A scan
// with an intensity above the exact bound (no real one comes near) is written again the scalar
// way.
template <bool kScaled>
QORV_TARGET_AVX2 void writeAvx2(const binary::BytePlanes& values, std::uint32_t first,
                                std::uint32_t last, std::uint8_t* indices,
                                std::uint8_t* intensities, const detail::IntensityScale& scale,
                                const detail::simd::ExactBound& bound) {
    const detail::simd::Avx2Scale s = detail::simd::avx2Scale(scale, bound);
    std::uint8_t* const indicesBegin = indices;
    std::uint8_t* const intensitiesBegin = intensities;
    const std::uint8_t* plane0 = values.plane(0);
    const std::uint8_t* plane1 = values.plane(1);
    const std::uint8_t* plane2 = values.plane(2);
    const std::uint8_t* plane3 = values.plane(3);
    __m256i carry = _mm256_setzero_si256();
    __m256i largest = _mm256_setzero_si256();
    std::uint32_t at = first;
    for (; at + 32 <= last; at += 32) {
        const __m256i b0 = loadPlane(plane0 + at);
        const __m256i b1 = loadPlane(plane1 + at);
        const __m256i b2 = loadPlane(plane2 + at);
        const __m256i b3 = loadPlane(plane3 + at);
        // Per lane: intensities (or steps) of pairs 8k to 8k + 7 as 16-bit halves, then of pairs
        // 8k to 8k + 3 and 8k + 4 to 8k + 7; then the lanes in order.
        const __m256i raw01 = _mm256_unpackhi_epi8(b0, b1);
        const __m256i raw23 = _mm256_unpackhi_epi8(b2, b3);
        const __m256i rawA = _mm256_unpacklo_epi16(raw01, raw23);
        const __m256i rawB = _mm256_unpackhi_epi16(raw01, raw23);
        __m256i low = _mm256_permute2x128_si256(rawA, rawB, 0x20);
        __m256i high = _mm256_permute2x128_si256(rawA, rawB, 0x31);
        if constexpr (kScaled) {
            largest = _mm256_max_epu32(largest, _mm256_max_epu32(low, high));
            low = detail::simd::scaleEight(s, low);
            high = detail::simd::scaleEight(s, high);
        }
        auto* to = reinterpret_cast<__m256i*>(intensities);
        _mm256_storeu_si256(to, low);
        _mm256_storeu_si256(to + 1, high);
        intensities += 64;
        const __m256i steps01 = _mm256_unpacklo_epi8(b0, b1);
        const __m256i steps23 = _mm256_unpacklo_epi8(b2, b3);
        const __m256i stepsA = _mm256_unpacklo_epi16(steps01, steps23);
        const __m256i stepsB = _mm256_unpackhi_epi16(steps01, steps23);
        to = reinterpret_cast<__m256i*>(indices);
        _mm256_storeu_si256(to, indicesOf(_mm256_permute2x128_si256(stepsA, stepsB, 0x20), carry));
        _mm256_storeu_si256(to + 1,
                            indicesOf(_mm256_permute2x128_si256(stepsA, stepsB, 0x31), carry));
        indices += 64;
    }
    const auto index = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm256_castsi256_si128(carry)));
    if (kScaled && !detail::simd::withinBound(s, largest)) {
        writeRest<kScaled>(values, first, last, 0, indicesBegin, intensitiesBegin, scale);
        return;
    }
    writeRest<kScaled>(values, at, last, index, indices, intensities, scale);
}
#endif

}  // namespace

Rle2ScanWriter::Rle2ScanWriter(const binary::BytePlanes& values,
                               const detail::IntensityScale& scale, detail::SimdPath path)
    : values_(values), scale_(scale), path_(path) {
#if defined(__x86_64__)
    // The AVX2 kernels serve the wider paths too.
    if (path != detail::SimdPath::Baseline) {
        const detail::simd::ExactBound bound = detail::simd::exactBound(scale);
        largestExact_ = bound.largest;
        if (scale.isIdentity()) {
            kernel_ = Kernel::Stored;
        } else if (bound.usable) {
            kernel_ = Kernel::Scaled;
        }
    }
#endif
}

void Rle2ScanWriter::operator()(std::uint32_t first, std::uint32_t last, std::uint8_t* indices,
                                std::uint8_t* intensities) const {
#if defined(__x86_64__)
    const detail::simd::ExactBound bound{largestExact_, true};
    switch (kernel_) {
        case Kernel::Stored:
            writeAvx2<false>(values_, first, last, indices, intensities, scale_, bound);
            return;
        case Kernel::Scaled:
            writeAvx2<true>(values_, first, last, indices, intensities, scale_, bound);
            return;
        case Kernel::Baseline:
            break;
    }
#endif
    // Written as stored, then scaled in place while they are still in the cache.
    writeBaseline(values_, first, last, indices, intensities);
    detail::scaleIntensities(intensities, (last - first) / 2, scale_, path_);
}

void writeRLE2Scan(const binary::BytePlanes& values, std::uint32_t first, std::uint32_t last,
                   std::uint8_t* indices, std::uint8_t* intensities,
                   const detail::IntensityScale& scale, detail::SimdPath path) {
    Rle2ScanWriter(values, scale, path)(first, last, indices, intensities);
}

}  // namespace qorv::io::ravo::decoding
