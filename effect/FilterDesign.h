// Design constants and records of the order-60 all-pass filter.
#pragma once

#include <cstdint>

constexpr int FILTER_ORDER = 60;
constexpr int FILTER_COEFFICIENT_COUNT = 2 * (FILTER_ORDER + 1);  // b0..b60, a0..a60
constexpr int DESIGN_TARGET_DELAY = 59;
constexpr int DESIGN_MAX_GRID_POINTS = 241;
constexpr int DESIGN_GRID_DENSITY = 240;  // grid points per pi radians of band width
constexpr double DESIGN_RCOND = 1e-12;   // relative singular-value cut of the least squares
constexpr int DESIGN_EIG_WORK = 2 * FILTER_ORDER;  // LWORK of the eigenvalue routine
// Smallest accepted modulus of a numerator zero. The zeros are the reciprocals of the poles,
// so a zero inside the unit circle is a pole outside it; the margin only absorbs the rounding
// of the eigenvalues (zeros on the circle are cancelled by the numerator).
constexpr double DESIGN_MIN_ZERO_MODULUS = 1.0 - 1e-9;
constexpr int PHASE_FFT_ORDER = 13;
constexpr int PHASE_FFT_POINTS = 1 << PHASE_FFT_ORDER;  // 8192
constexpr int PHASE_BINS = PHASE_FFT_POINTS / 2;        // 4096

// The system's pi, short of the full double value; every conversion uses it.
constexpr double PI = 3.14159265358979;
constexpr double HALF_PI = 1.570796326794895;

// One band of the design target, in radians per sample and radians.
struct TargetBand {
    double wStart;
    double wEnd;
    double phaseValue;
};

// Doubles of DGELSS workspace that solve every least-squares system of the design (up to
// DESIGN_MAX_GRID_POINTS rows, FILTER_ORDER columns). Asks LAPACK once; allocates nothing.
int LeastSquaresWorkspaceSize();

// The stability test of a design: 1 (unstable) when the least-squares or the eigenvalue
// routine reported a failure (INFO other than 0), or when one of the FILTER_ORDER numerator
// zeros has a modulus below DESIGN_MIN_ZERO_MODULUS or not a number; else 0.
uint8_t StabilityVerdict(int solveInfo, int eigenInfo, const double* eigReal, const double* eigImag);

// Sets the identity filter: b0 = a0 = 1, all else 0.
void SetIdentityCoefficients(double* coefficients);
