// Filters and signals shared by the processing tests.
#pragma once

#include <cstddef>
#include <vector>

class PlugIn;

// Order-60 all-pass taps (b0..b60, a0..a60, a0 = 1): 30 conjugate pole pairs at radii
// `radius`, `radius` - 0.02 and `radius` - 0.04, expanded in long double; the numerator is the
// denominator reversed.
std::vector<double> AllPassTaps(double radius);
// b0 = `gain`, a0 = 1, all else 0.
std::vector<double> ScaleTaps(double gain);
// A pure delay: b(delay) = 1, a0 = 1.
std::vector<double> DelayTaps(int delay);

// Uniform noise in [-1, 1) from a fixed seed.
std::vector<double> Noise(std::size_t count, unsigned seed);

// Root mean square of the samples from `from` on.
double Rms(const std::vector<double>& samples, std::size_t from = 0);
// Largest magnitude of a[i] - b[i] over a's samples (b at least as long), or over the samples
// from `from` up to `to` (excluded) of both.
double MaxDifference(const std::vector<double>& a, const std::vector<double>& b);
double MaxDifference(const std::vector<double>& a, const std::vector<double>& b, std::size_t from, std::size_t to);

// Puts `taps` in force on the instance as a usable design: coefficients, running filter
// (delay line kept), valid = 1, unstable = 0.
void InstallFilter(PlugIn& effect, const std::vector<double>& taps);
