// Signal primitives on 64-bit floats: an unscaled real FFT in packed layout, an IIR filter
// with a persistent delay line, and element-wise vector operations. Statuses are 0 on success.
#pragma once

#include <cstdint>

struct Complex64 {
    double re;
    double im;
};

// Real FFT of 2^order points. Output: N + 2 values R0, 0, R1, I1, ..., R(N/2), 0, unscaled.
struct RealFftSpec;
int RealFftCreate(RealFftSpec** spec, int order, int flag, int hint);
int RealFftForward(const double* source, double* destination, const RealFftSpec* spec,
                   uint8_t* workBuffer);
int RealFftDestroy(RealFftSpec* spec);

// Direct-form IIR filter of a given order. taps: b0..b(order), then a0..a(order); the filter
// normalises by a0. delayLine may be null (all zeros).
struct IirState;
int IirCreate(IirState** state, const double* taps, int order, const double* delayLine);
int IirSetCoefficients(const double* taps, IirState* state);  // keeps a finite delay line
int IirResetDelayLine(IirState* state, const double* delayLine);
int IirFilter(const double* source, double* destination, int length, IirState* state);
int IirDestroy(IirState* state);

int VecCopy(const double* source, double* destination, int length);
int VecReverse(const double* source, double* destination, int length);  // dst[n-1-i] = src[i]
int VecZero(double* destination, int length);
// destination[i] = dividend[i] / divisor[i]
int VecDivideComplex(const Complex64* divisor, const Complex64* dividend,
                     Complex64* destination, int length);
int VecScaleInPlace(double value, double* sourceDestination, int length);
int VecAddInPlace(const double* source, double* sourceDestination, int length);
