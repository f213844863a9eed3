/*
 * Makes tap sets and noise, measures signals, and loads taps into a plug-in instance. The tap
 * builders share one layout, numerator first and a0 at FILTER_ORDER + 1, which InstallFilter
 * copies unchanged into the instance.
 */
#include "TestSignals.h"

#include "PlugIn.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <random>

std::vector<double> AllPassTaps(double radius)
{
    std::vector<std::complex<long double>> poly{1.0L};
    for (int p = 0; p < FILTER_ORDER / 2; ++p) {
        // Angles sit mid-slice, at 3, 9, 15 degrees and so on for order 60, so no pole falls on
        // the real axis.
        const long double angle = 3.14159265358979L * (p + 0.5L) / (FILTER_ORDER / 2);
        const long double r = radius - 0.02L * (p % 3);
        const std::complex<long double> pole = std::polar(r, angle);
        for (const auto root : {pole, std::conj(pole)}) {
            // Multiplies the polynomial by (1 - root z^-1): {1} becomes {1, -root}.
            std::vector<std::complex<long double>> next(poly.size() + 1, 0.0L);
            for (size_t k = 0; k < poly.size(); ++k) {
                next[k] += poly[k];
                next[k + 1] -= root * poly[k];
            }
            poly = next;
        }
    }
    std::vector<double> taps(FILTER_COEFFICIENT_COUNT);
    for (int k = 0; k <= FILTER_ORDER; ++k) {
        // Conjugate pairs cancel the imaginary parts up to rounding, so the real part is enough.
        taps[FILTER_ORDER + 1 + k] = static_cast<double>(poly[k].real());
        taps[FILTER_ORDER - k] = taps[FILTER_ORDER + 1 + k];
    }
    return taps;
}

std::vector<double> ScaleTaps(double gain)
{
    std::vector<double> taps(FILTER_COEFFICIENT_COUNT, 0.0);
    taps[0] = gain;
    taps[FILTER_ORDER + 1] = 1.0;
    return taps;
}

std::vector<double> DelayTaps(int delay)
{
    std::vector<double> taps(FILTER_COEFFICIENT_COUNT, 0.0);
    // The delay must stay within 0 to FILTER_ORDER; one more would land on a0.
    taps[delay] = 1.0;
    taps[FILTER_ORDER + 1] = 1.0;
    return taps;
}

std::vector<double> Noise(size_t count, unsigned seed)
{
    // A fresh engine per call makes the same seed and count repeat the same samples.
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    std::vector<double> samples(count);
    for (auto& s : samples)
        s = uniform(random);
    return samples;
}

double Rms(const std::vector<double>& samples, size_t from)
{
    double sum = 0.0;
    for (size_t k = from; k < samples.size(); ++k)
        sum += samples[k] * samples[k];
    // Needs from below the sample count, since an empty tail would divide zero by zero.
    return std::sqrt(sum / (samples.size() - from));
}

double MaxDifference(const std::vector<double>& a, const std::vector<double>& b)
{
    return MaxDifference(a, b, 0, a.size());
}

double MaxDifference(const std::vector<double>& a, const std::vector<double>& b, size_t from, size_t to)
{
    double worst = 0.0;
    for (size_t i = from; i < to; ++i)
        worst = std::max(worst, std::fabs(a[i] - b[i]));
    return worst;
}

void InstallFilter(PlugIn& effect, const std::vector<double>& taps)
{
    if (!effect.coefficients)
        effect.coefficients = new double[FILTER_COEFFICIENT_COUNT];
    std::copy(taps.begin(), taps.end(), effect.coefficients);
    // A running state takes the new taps in place, keeping its past samples; one is created only
    // when there is none.
    if (effect.iirState)
        IirSetCoefficients(effect.coefficients, effect.iirState);
    else
        IirCreate(&effect.iirState, effect.coefficients, FILTER_ORDER, nullptr);
    effect.valid = 1;
    effect.unstable = 0;
}
