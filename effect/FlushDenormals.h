// Runs a scope with subnormal results flushed to zero and subnormal operands read as zero
// (MXCSR FTZ and DAZ), and gives the caller's MXCSR back when the scope ends.
#pragma once

#include <xmmintrin.h>

class FlushDenormals {
public:
    FlushDenormals() : saved(_mm_getcsr()) { _mm_setcsr(saved | FLUSH_TO_ZERO | DENORMALS_ARE_ZERO); }
    ~FlushDenormals() { _mm_setcsr(saved); }
    FlushDenormals(const FlushDenormals&) = delete;
    FlushDenormals& operator=(const FlushDenormals&) = delete;

    static constexpr unsigned int FLUSH_TO_ZERO = 0x8000;
    static constexpr unsigned int DENORMALS_ARE_ZERO = 0x0040;

private:
    unsigned int saved;
};
