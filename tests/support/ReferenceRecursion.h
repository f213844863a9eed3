// The IIR filter's difference equation evaluated plainly, one sample at a time, as the tests'
// reference: with taps b0..b(order) followed by a0..a(order) and a zero history,
//   a0 y[n] = sum over k of b(k) x[n - k]  -  sum over k >= 1 of a(k) y[n - k].
#pragma once

#include <cstddef>
#include <vector>

// In long double (x87 extended precision); the outputs rounded to double.
std::vector<double> RecursionInLongDouble(const std::vector<double>& taps, int order, const std::vector<double>& x);

// In plain double, each tap divided by a0 first. With `later`, the taps are `later`'s from
// sample `switchAt` on, the history carried over.
std::vector<double> RecursionInDouble(const std::vector<double>& taps, int order, const std::vector<double>& x,
                                      const std::vector<double>* later = nullptr, std::size_t switchAt = 0);

// The first `length` samples of the response to a unit impulse, in long double.
std::vector<double> ImpulseResponseInLongDouble(const double* taps, int order, std::size_t length);
