/*
 * Wraps kissfft's real forward transform in a spec that owns the configuration and a scratch bin
 * array; every transform overwrites that scratch, so two threads must not share a spec.
 */
#include "SignalPrimitives.h"

#include <kiss_fftr.h>

#include <new>

struct RealFftSpec {
    int points;
    kiss_fftr_cfg config;
    kiss_fft_cpx* bins;  // points / 2 + 1
};

int RealFftCreate(RealFftSpec** spec, int order, int /*flag*/, int /*hint*/)
{
    *spec = nullptr;
    if (order < 1 || order > 24)
        return -1;
    auto* s = new RealFftSpec;
    s->points = 1 << order;
    s->config = kiss_fftr_alloc(s->points, 0, nullptr, nullptr);
    // A failed configuration also leaves bins null, so the one test below catches both failures.
    s->bins = s->config ? new (std::nothrow) kiss_fft_cpx[s->points / 2 + 1] : nullptr;
    if (!s->bins) {
        kiss_fftr_free(s->config);
        delete s;
        throw std::bad_alloc();
    }
    *spec = s;
    return 0;
}

int RealFftForward(const double* source, double* destination, const RealFftSpec* spec,
                   uint8_t* /*workBuffer*/)
{
    if (!spec)
        return -1;
    kiss_fftr(spec->config, source, spec->bins);
    const int half = spec->points / 2;
    // Order 3 gives 8 points, hence 5 bins and 10 doubles written to destination.
    for (int k = 0; k <= half; ++k) {
        destination[2 * k] = spec->bins[k].r;
        destination[2 * k + 1] = spec->bins[k].i;
    }
    // For real input the first and last bins have no imaginary part, so exact zeros are stored.
    destination[1] = 0.0;
    destination[2 * half + 1] = 0.0;
    return 0;
}

int RealFftDestroy(RealFftSpec* spec)
{
    if (!spec)
        return 0;
    kiss_fftr_free(spec->config);
    delete[] spec->bins;
    delete spec;
    return 0;
}
