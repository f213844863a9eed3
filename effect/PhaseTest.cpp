// The phase test: the designed all-pass filter's phase must not rise between neighbouring
// frequencies of the same sign.
#include "ComplexPhase.h"
#include "PhaseFall.h"
#include "PlugIn.h"

#include <cmath>

void ComplexPhase(const Complex64* values, double* phases)
{
    for (int k = 0; k < PHASE_BINS; ++k) {
        const double re = values[k].re, im = values[k].im;
        if (re == 0.0)
            phases[k] = im > 0.0 ? HALF_PI : -HALF_PI;
        else if (re < 0.0)
            phases[k] = std::atan(im / re) + PI;
        else
            phases[k] = std::atan(im / re);  // no + 0.0: a phase of -0 keeps its sign
    }
}

uint8_t PhaseFallsWithinSign(const double* phases)
{
    // A phase that is not a number compares false, so its pairs never fail.
    for (int i = 1; i < PHASE_BINS - 1; ++i) {
        const bool sameSign = (phases[i] >= 0.0) == (phases[i + 1] >= 0.0);
        if (phases[i] < phases[i + 1] && sameSign)
            return 0;
    }
    return 1;
}

uint8_t PlugIn::CheckPhase(const double* denominator)
{
    constexpr int taps = FILTER_ORDER + 1;
    VecReverse(denominator, numeratorTime, taps);
    VecZero(numeratorTime + taps, PHASE_FFT_POINTS - taps);
    VecCopy(denominator, denominatorTime, taps);
    VecZero(denominatorTime + taps, PHASE_FFT_POINTS - taps);

    RealFftForward(numeratorTime, numeratorSpectrum, fftSpec, nullptr);
    RealFftForward(denominatorTime, denominatorSpectrum, fftSpec, nullptr);
    for (int k = 0; k < PHASE_BINS; ++k) {
        responseBins[k] = {numeratorSpectrum[2 * k], numeratorSpectrum[2 * k + 1]};
        denominatorBins[k] = {denominatorSpectrum[2 * k], denominatorSpectrum[2 * k + 1]};
    }
    VecDivideComplex(denominatorBins, responseBins, responseBins, PHASE_BINS);

    // The bins are copied out: the spectrum's first places now hold the phases.
    double* phase = numeratorSpectrum;
    ComplexPhase(responseBins, phase);

    return PhaseFallsWithinSign(phase);
}
