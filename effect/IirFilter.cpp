#include "SignalPrimitives.h"

#include <cmath>
#include <vector>

// Transposed direct form II: y = b0 x + z0; z(k) = b(k+1) x - a(k+1) y + z(k+1).
struct IirState {
    int order;
    std::vector<double> b;  // order + 1, normalised by a0
    std::vector<double> a;  // order + 1, normalised by a0 (a[0] = 1)
    std::vector<double> z;  // order + 1, z[order] stays 0
};

int IirCreate(IirState** state, const double* taps, int order, const double* delayLine)
{
    *state = nullptr;
    if (order < 1)
        return -1;
    auto* s = new IirState;
    s->order = order;
    s->b.assign(order + 1, 0.0);
    s->a.assign(order + 1, 0.0);
    s->z.assign(order + 1, 0.0);
    IirSetCoefficients(taps, s);
    IirResetDelayLine(s, delayLine);
    *state = s;
    return 0;
}

int IirSetCoefficients(const double* taps, IirState* state)
{
    const int n = state->order + 1;
    const double a0 = taps[n];
    for (int k = 0; k < n; ++k) {
        state->b[k] = taps[k] / a0;
        state->a[k] = taps[n + k] / a0;
    }
    // A NaN or an infinity in the delay line, left by taps that were not finite, would spoil
    // every later output of any taps; such a delay line is cleared. A finite one is kept.
    for (double value : state->z) {
        if (!std::isfinite(value)) {
            IirResetDelayLine(state, nullptr);
            break;
        }
    }
    return 0;
}

int IirResetDelayLine(IirState* state, const double* delayLine)
{
    for (int k = 0; k <= state->order; ++k)
        state->z[k] = (delayLine && k < state->order) ? delayLine[k] : 0.0;
    return 0;
}

int IirFilter(const double* source, double* destination, int length, IirState* state)
{
    const int order = state->order;
    const double* b = state->b.data();
    const double* a = state->a.data();
    double* z = state->z.data();
    for (int i = 0; i < length; ++i) {
        const double x = source[i];
        const double y = b[0] * x + z[0];
        for (int k = 0; k < order; ++k)
            z[k] = b[k + 1] * x - a[k + 1] * y + z[k + 1];
        destination[i] = y;
    }
    return 0;
}

int IirDestroy(IirState* state)
{
    delete state;
    return 0;
}
