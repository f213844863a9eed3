// The test that a filtered output sample has blown up: a NaN, a positive subnormal number or a
// magnitude strictly above 1e15 (infinities included). Read from the bits, so the answer does
// not depend on the denormals-are-zero mode.
#pragma once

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
