/*
 * Both recursions walk the input once, forming each output from current and past inputs and past
 * outputs. The long double one divides the finished sum by a0, while the double one divides each
 * tap first, so they round differently. The impulse response is the long double recursion run on a
 * single 1.
 */
#include "ReferenceRecursion.h"

#include <algorithm>

std::vector<double> RecursionInLongDouble(const std::vector<double>& taps, int order, const std::vector<double>& x)
{
    const long double a0 = taps[order + 1];
    // Feedback reads these unrounded values; reading y instead would carry the rounding to double
    // into later samples.
    std::vector<long double> ys(x.size());
    std::vector<double> y(x.size());
    for (size_t n = 0; n < x.size(); ++n) {
        // Stands in for the zero history: at n = 2 only k up to 2 is used, as n - k would
        // otherwise wrap.
        const int reach = static_cast<int>(std::min<size_t>(order, n));
        long double acc = 0.0L;
        for (int k = 0; k <= reach; ++k)
            acc += taps[k] * static_cast<long double>(x[n - k]);
        for (int k = 1; k <= reach; ++k)
            acc -= taps[order + 1 + k] * ys[n - k];
        ys[n] = acc / a0;
        y[n] = static_cast<double>(ys[n]);
    }
    return y;
}

std::vector<double> RecursionInDouble(const std::vector<double>& taps, int order, const std::vector<double>& x,
                                      const std::vector<double>* later, size_t switchAt)
{
    std::vector<double> y(x.size());
    for (size_t n = 0; n < x.size(); ++n) {
        const std::vector<double>& t = (later && n >= switchAt) ? *later : taps;
        const int reach = static_cast<int>(std::min<size_t>(order, n));
        double acc = 0.0;
        for (int k = 0; k <= reach; ++k)
            acc += t[k] / t[order + 1] * x[n - k];
        for (int k = 1; k <= reach; ++k)
            acc -= t[order + 1 + k] / t[order + 1] * y[n - k];
        y[n] = acc;
    }
    return y;
}

std::vector<double> ImpulseResponseInLongDouble(const double* taps, int order, size_t length)
{
    std::vector<double> impulse(length, 0.0);
    if (length > 0)
        impulse[0] = 1.0;
    return RecursionInLongDouble(std::vector<double>(taps, taps + 2 * (order + 1)), order, impulse);
}
