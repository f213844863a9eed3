#include "IirFilterKernels.h"
#include "SignalPrimitives.h"

#include <emmintrin.h>
#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

// Direct-form recursion, normalised by a0:
//   y[n] = sum(k = 0..N) b[k] x[n-k] - sum(k = 1..N) a[k] y[n-k].
// A block is filtered in chunks copied behind the last N inputs and outputs, so the numerator
// part vectorises across outputs and the denominator part is one vector dot product per
// output over outputs at least RECENT_TERMS + 1 samples old; the RECENT_TERMS newest outputs
// are applied last, in scalar, newest last, so only one multiply-add lies on the recursion's
// chain from one output to the next. Each output is computed by the same sequence of
// operations wherever the block and chunk boundaries fall, so the result does not depend on
// how a signal is cut into blocks.

namespace {

constexpr int CHUNK = 256;        // samples per pass through the chunk buffers
constexpr int RECENT_TERMS = 4;   // newest outputs kept out of the vector dot product
constexpr int LANES = 4;          // padding granularity of the dot product (the widest vector)

using ChunkKernel = void (*)(IirState& state, int length);

}  // namespace

struct IirState {
    int order = 0;
    int historyLength = 0;  // samples kept before each chunk in `x` and `y`
    int oldTerms = 0;       // length of `aOld`, a multiple of LANES
    std::vector<double> b;       // order + 1, normalised
    std::vector<double> a;       // max(order, RECENT_TERMS) + 1, normalised, a[0] = 1
    std::vector<double> aOld;    // a[K + oldTerms - j] at j, zero where that index is beyond order
    std::vector<double> x;       // history, then the chunk's input
    std::vector<double> y;       // history, then the chunk's output
    std::vector<double> v;       // the chunk's numerator part
    ChunkKernel kernel = nullptr;
};

namespace {

// ---- SSE2: two lanes, separate multiply and add. ----

__attribute__((force_align_arg_pointer)) void ChunkSse2(IirState& s, int length)
{
    const int order = s.order;
    const int h = s.historyLength;
    const double* b = s.b.data();
    const double* a = s.a.data();
    const double* aOld = s.aOld.data();
    const int oldTerms = s.oldTerms;
    const double* x = s.x.data() + h;
    double* y = s.y.data() + h;
    double* v = s.v.data();

    int i = 0;
    for (; i + 8 <= length; i += 8) {
        __m128d acc0 = _mm_setzero_pd(), acc1 = _mm_setzero_pd();
        __m128d acc2 = _mm_setzero_pd(), acc3 = _mm_setzero_pd();
        for (int k = 0; k <= order; ++k) {
            const __m128d bk = _mm_set1_pd(b[k]);
            const double* xk = x + i - k;
            acc0 = _mm_add_pd(acc0, _mm_mul_pd(bk, _mm_loadu_pd(xk)));
            acc1 = _mm_add_pd(acc1, _mm_mul_pd(bk, _mm_loadu_pd(xk + 2)));
            acc2 = _mm_add_pd(acc2, _mm_mul_pd(bk, _mm_loadu_pd(xk + 4)));
            acc3 = _mm_add_pd(acc3, _mm_mul_pd(bk, _mm_loadu_pd(xk + 6)));
        }
        _mm_storeu_pd(v + i, acc0);
        _mm_storeu_pd(v + i + 2, acc1);
        _mm_storeu_pd(v + i + 4, acc2);
        _mm_storeu_pd(v + i + 6, acc3);
    }
    for (; i < length; ++i) {
        double acc = 0.0;
        for (int k = 0; k <= order; ++k)
            acc = acc + b[k] * x[i - k];
        v[i] = acc;
    }

    double y1 = y[-1];
    for (i = 0; i < length; ++i) {
        const double* w = y + i - RECENT_TERMS - oldTerms;
        __m128d s0 = _mm_setzero_pd(), s1 = _mm_setzero_pd();
        int j = 0;
        for (; j + 4 <= oldTerms; j += 4) {
            s0 = _mm_add_pd(s0, _mm_mul_pd(_mm_loadu_pd(aOld + j), _mm_loadu_pd(w + j)));
            s1 = _mm_add_pd(s1, _mm_mul_pd(_mm_loadu_pd(aOld + j + 2), _mm_loadu_pd(w + j + 2)));
        }
        s0 = _mm_add_pd(s0, s1);
        const double old = _mm_cvtsd_f64(s0) + _mm_cvtsd_f64(_mm_unpackhi_pd(s0, s0));
        double t = v[i] - old;
        for (int k = RECENT_TERMS; k > 1; --k)
            t = t - a[k] * y[i - k];
        t = t - a[1] * y1;
        y[i] = t;
        y1 = t;
    }
}

// ---- AVX2 with FMA: four lanes, fused multiply-add. ----

__attribute__((target("avx2,fma"), force_align_arg_pointer)) void ChunkAvx2(IirState& s, int length)
{
    const int order = s.order;
    const int h = s.historyLength;
    const double* b = s.b.data();
    const double* a = s.a.data();
    const double* aOld = s.aOld.data();
    const int oldTerms = s.oldTerms;
    const double* x = s.x.data() + h;
    double* y = s.y.data() + h;
    double* v = s.v.data();

    int i = 0;
    for (; i + 16 <= length; i += 16) {
        __m256d acc0 = _mm256_setzero_pd(), acc1 = _mm256_setzero_pd();
        __m256d acc2 = _mm256_setzero_pd(), acc3 = _mm256_setzero_pd();
        for (int k = 0; k <= order; ++k) {
            const __m256d bk = _mm256_broadcast_sd(b + k);
            const double* xk = x + i - k;
            acc0 = _mm256_fmadd_pd(bk, _mm256_loadu_pd(xk), acc0);
            acc1 = _mm256_fmadd_pd(bk, _mm256_loadu_pd(xk + 4), acc1);
            acc2 = _mm256_fmadd_pd(bk, _mm256_loadu_pd(xk + 8), acc2);
            acc3 = _mm256_fmadd_pd(bk, _mm256_loadu_pd(xk + 12), acc3);
        }
        _mm256_storeu_pd(v + i, acc0);
        _mm256_storeu_pd(v + i + 4, acc1);
        _mm256_storeu_pd(v + i + 8, acc2);
        _mm256_storeu_pd(v + i + 12, acc3);
    }
    for (; i + 4 <= length; i += 4) {
        __m256d acc = _mm256_setzero_pd();
        for (int k = 0; k <= order; ++k)
            acc = _mm256_fmadd_pd(_mm256_broadcast_sd(b + k), _mm256_loadu_pd(x + i - k), acc);
        _mm256_storeu_pd(v + i, acc);
    }
    for (; i < length; ++i) {
        double acc = 0.0;
        for (int k = 0; k <= order; ++k)
            acc = __builtin_fma(b[k], x[i - k], acc);
        v[i] = acc;
    }

    double y1 = y[-1];
    for (i = 0; i < length; ++i) {
        const double* w = y + i - RECENT_TERMS - oldTerms;
        __m256d s0 = _mm256_setzero_pd(), s1 = _mm256_setzero_pd();
        int j = 0;
        for (; j + 8 <= oldTerms; j += 8) {
            s0 = _mm256_fmadd_pd(_mm256_loadu_pd(aOld + j), _mm256_loadu_pd(w + j), s0);
            s1 = _mm256_fmadd_pd(_mm256_loadu_pd(aOld + j + 4), _mm256_loadu_pd(w + j + 4), s1);
        }
        if (j < oldTerms)
            s0 = _mm256_fmadd_pd(_mm256_loadu_pd(aOld + j), _mm256_loadu_pd(w + j), s0);
        s0 = _mm256_add_pd(s0, s1);
        __m128d half = _mm_add_pd(_mm256_castpd256_pd128(s0), _mm256_extractf128_pd(s0, 1));
        const double old = _mm_cvtsd_f64(half) + _mm_cvtsd_f64(_mm_unpackhi_pd(half, half));
        double t = v[i] - old;
        for (int k = RECENT_TERMS; k > 1; --k)
            t = __builtin_fma(-a[k], y[i - k], t);
        t = __builtin_fma(-a[1], y1, t);
        y[i] = t;
        y1 = t;
    }
}

ChunkKernel ChooseKernel()
{
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"))
        return &ChunkAvx2;
    return &ChunkSse2;
}

}  // namespace

int IirCreate(IirState** state, const double* taps, int order, const double* delayLine)
{
    *state = nullptr;
    if (order < 1)
        return -1;
    auto* s = new IirState;
    s->order = order;
    const int old = std::max(0, order - RECENT_TERMS);
    s->oldTerms = (old + LANES - 1) / LANES * LANES;
    s->historyLength = std::max(order, RECENT_TERMS + s->oldTerms);
    s->b.assign(order + 1, 0.0);
    s->a.assign(std::max(order, RECENT_TERMS) + 1, 0.0);
    s->aOld.assign(s->oldTerms + LANES, 0.0);
    s->x.assign(s->historyLength + CHUNK, 0.0);
    s->y.assign(s->historyLength + CHUNK, 0.0);
    s->v.assign(CHUNK, 0.0);
    s->kernel = ChooseKernel();
    IirSetCoefficients(taps, s);
    IirResetDelayLine(s, delayLine);
    *state = s;
    return 0;
}

int IirSetCoefficients(const double* taps, IirState* state)
{
    const int order = state->order;
    const double a0 = taps[order + 1];
    for (int k = 0; k <= order; ++k) {
        state->b[k] = taps[k] / a0;
        state->a[k] = taps[order + 1 + k] / a0;
    }
    // A NaN or an infinity in the history, left by taps that were not finite, would spoil every
    // later output of any taps; such a history is cleared. A finite one is kept.
    const auto finite = [](double value) { return std::isfinite(value); };
    if (!std::all_of(state->x.begin(), state->x.end(), finite) ||
        !std::all_of(state->y.begin(), state->y.end(), finite))
        IirResetDelayLine(state, nullptr);
    // The dot product's coefficients, oldest output first, zero-padded at the front.
    std::fill(state->aOld.begin(), state->aOld.end(), 0.0);
    for (int j = 0; j < state->oldTerms; ++j) {
        const int k = RECENT_TERMS + state->oldTerms - j;
        if (k <= order)
            state->aOld[j] = state->a[k];
    }
    return 0;
}

// delayLine: null for silence, else the last `order` inputs then the last `order` outputs,
// each oldest first.
int IirResetDelayLine(IirState* state, const double* delayLine)
{
    std::fill(state->x.begin(), state->x.end(), 0.0);
    std::fill(state->y.begin(), state->y.end(), 0.0);
    if (delayLine) {
        const int order = state->order;
        const int h = state->historyLength;
        std::memcpy(state->x.data() + h - order, delayLine, sizeof(double) * order);
        std::memcpy(state->y.data() + h - order, delayLine + order, sizeof(double) * order);
    }
    return 0;
}

int IirFilter(const double* source, double* destination, int length, IirState* state)
{
    const int h = state->historyLength;
    double* x = state->x.data();
    double* y = state->y.data();
    for (int done = 0; done < length;) {
        const int n = std::min(CHUNK, length - done);
        std::memcpy(x + h, source + done, sizeof(double) * n);
        state->kernel(*state, n);
        std::memcpy(destination + done, y + h, sizeof(double) * n);
        std::memmove(x, x + n, sizeof(double) * h);
        std::memmove(y, y + n, sizeof(double) * h);
        done += n;
    }
    return 0;
}

int IirDestroy(IirState* state)
{
    delete state;
    return 0;
}

bool IirUseKernel(IirState* state, IirKernel kernel)
{
    if (kernel == IirKernel::Sse2) {
        state->kernel = &ChunkSse2;
        return true;
    }
    __builtin_cpu_init();
    if (!__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("fma"))
        return false;
    state->kernel = &ChunkAvx2;
    return true;
}

IirKernel IirCurrentKernel(const IirState* state)
{
    return state->kernel == &ChunkAvx2 ? IirKernel::Avx2Fma : IirKernel::Sse2;
}
