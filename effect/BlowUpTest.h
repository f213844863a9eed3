// The test that a filtered output sample has blown up: a NaN, a positive subnormal number or a
// magnitude strictly above 1e15 (infinities included). Read from the bits, so the answer does
// not depend on the denormals-are-zero mode.
#pragma once

#include <emmintrin.h>

#include <cstdint>
#include <cstring>

constexpr double BLOW_UP_LIMIT = 1e15;

inline bool IsBlownUp(double sample)
{
    uint64_t bits;
    std::memcpy(&bits, &sample, sizeof bits);
    uint64_t limitBits;
    const double limit = BLOW_UP_LIMIT;
    std::memcpy(&limitBits, &limit, sizeof limitBits);
    const uint64_t magnitude = bits & 0x7FFFFFFFFFFFFFFFull;
    if (magnitude > limitBits)  // above the limit, an infinity or a NaN
        return true;
    return bits != 0 && bits < 0x0010000000000000ull;  // sign clear, exponent zero, mantissa set
}

// Whether any of the first `length` samples has blown up, by the same rule read from the bits,
// two samples at a time: magnitudes above the limit (NaN included) by an unordered compare of
// the absolute value, which no denormals mode changes for them; positive subnormals by their
// high word below the smallest normal's (sign clear) and a bit set in either word.
inline bool BlockBlowsUp(const double* samples, int length)
{
    const __m128d magnitudeMask = _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFFll));
    const __m128d limit = _mm_set1_pd(BLOW_UP_LIMIT);
    const __m128i smallestNormalHigh = _mm_set1_epi32(0x00100000);
    const __m128i zero = _mm_setzero_si128();
    __m128i found = zero;
    int i = 0;
    for (; i + 2 <= length; i += 2) {
        const __m128d x = _mm_loadu_pd(samples + i);
        const __m128i above = _mm_castpd_si128(_mm_cmpnle_pd(_mm_and_pd(x, magnitudeMask), limit));
        const __m128i bits = _mm_castpd_si128(x);
        // Each sample's high word into both of its halves, and its low word likewise.
        const __m128i high = _mm_shuffle_epi32(bits, _MM_SHUFFLE(3, 3, 1, 1));
        const __m128i low = _mm_shuffle_epi32(bits, _MM_SHUFFLE(2, 2, 0, 0));
        const __m128i belowNormal =
            _mm_and_si128(_mm_cmplt_epi32(high, smallestNormalHigh), _mm_cmpgt_epi32(high, _mm_set1_epi32(-1)));
        const __m128i isZero = _mm_cmpeq_epi32(_mm_or_si128(high, low), zero);
        const __m128i subnormal = _mm_andnot_si128(isZero, belowNormal);
        found = _mm_or_si128(found, _mm_or_si128(above, subnormal));
    }
    if (_mm_movemask_epi8(found) != 0)
        return true;
    return i < length && IsBlownUp(samples[i]);
}
