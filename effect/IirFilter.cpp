#include "IirFilterKernels.h"
#include "SignalPrimitives.h"

#include <emmintrin.h>
#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

// Direct-form recursion, normalised by a0:
//   y[n] = sum(k = 0..N) b[k] x[n-k] - sum(k = 1..N) a[k] y[n-k].
// A block is filtered in chunks copied behind the last inputs and outputs. The numerator part
// is vectorised across outputs. The denominator is taken in groups of consecutive outputs, one
// vector lane each (four for AVX2, two for SSE2): the far terms (k >= FAR_FROM, outputs from
// the group before last and older) are one coefficient row times one vector of old outputs per
// step, spread over four partial sums by k % 4; the vectors come from aligned loads of whole
// stored groups, the shifted ones built in registers, so no load waits on a store it cannot be
// forwarded from. The near terms then run in scalar, output by output, newest last, so only
// one multiply-add lies on the recursion's chain from one output to the next, and the far
// terms of a group have the group before it to complete in. Every output runs the same
// sequence of operations wherever the block, chunk and group boundaries fall, so the result
// does not depend on how a signal is cut into blocks.

namespace {

constexpr int CHUNK = 256;       // samples per pass through the chunk buffers
constexpr int ALIGN = 4;         // doubles per 32 bytes: alignment of the buffers
constexpr int FAR_FROM_AVX = 8;  // AVX2: groups of four, far terms from two groups back
constexpr int FAR_FROM_SSE = 4;  // SSE2: groups of two, far terms from two groups back
constexpr int PARTIALS = 4;      // partial sums of the far terms

using ChunkKernel = void (*)(IirState& state, int length);

// Steps of PARTIALS far terms covering k = from..order; the top ones are zero-padded.
int FarSteps(int order, int from) { return std::max(0, (order - from + PARTIALS) / PARTIALS); }

// Doubles aligned to 32 bytes inside a vector sized at creation.
struct AlignedBuffer {
    std::vector<double> storage;
    double* data = nullptr;
    void Assign(int count)
    {
        storage.assign(count + ALIGN, 0.0);
        const auto address = reinterpret_cast<uintptr_t>(storage.data());
        data = storage.data() + (((32 - address % 32) % 32) / sizeof(double));
    }
    void Fill(double value, int count) { std::fill(data, data + count, value); }
};

}  // namespace

struct IirState {
    int order = 0;
    int historyLength = 0;  // samples kept before each chunk in `x` and `y`, a multiple of ALIGN
    int topAvx = 0;         // highest k of the AVX2 kernel's far terms (zero-padded beyond order)
    int topSse = 0;         // the same for the SSE2 kernel
    int coefficientCount = 0;  // entries of `b` and `na`
    AlignedBuffer b;        // b[k], normalised, zero beyond order
    AlignedBuffer na;       // -a[k], normalised, zero beyond order
    AlignedBuffer b2;       // b[k] twice at 2k, 2k + 1 (SSE2 pairs)
    AlignedBuffer na2;      // -a[k] twice at 2k, 2k + 1
    AlignedBuffer na4;      // -a[k] four times from 4k (AVX2 rows)
    AlignedBuffer x;        // history, then the chunk's input
    AlignedBuffer y;        // history, then the chunk's output
    AlignedBuffer v;        // the chunk's numerator part, padded to whole groups
    ChunkKernel kernel = nullptr;
};

namespace {

// ---- SSE2: two lanes, separate multiply and add. ----

// One output's near terms, k = 3..1, given the far terms and numerator `f`, the output at
// w[-3] and the two newest in y2, y1.
inline double NearSse(const double* na, const double* w, double f, double y2, double y1)
{
    double t = na[3] * w[-3] + f;
    t = t + na[2] * y2;
    return t + na[1] * y1;
}

__attribute__((force_align_arg_pointer)) void ChunkSse2(IirState& s, int length)
{
    const int order = s.order;
    const int h = s.historyLength;
    const double* b2 = s.b2.data;
    const double* na = s.na.data;
    const double* na2 = s.na2.data;
    const double* x = s.x.data + h;
    double* y = s.y.data + h;
    double* v = s.v.data;

    int i = 0;
    for (; i + 8 <= length; i += 8) {
        __m128d acc0 = _mm_setzero_pd(), acc1 = _mm_setzero_pd();
        __m128d acc2 = _mm_setzero_pd(), acc3 = _mm_setzero_pd();
        for (int k = 0; k <= order; ++k) {
            const __m128d bk = _mm_load_pd(b2 + 2 * k);
            const double* xk = x + i - k;
            acc0 = _mm_add_pd(acc0, _mm_mul_pd(bk, _mm_loadu_pd(xk)));
            acc1 = _mm_add_pd(acc1, _mm_mul_pd(bk, _mm_loadu_pd(xk + 2)));
            acc2 = _mm_add_pd(acc2, _mm_mul_pd(bk, _mm_loadu_pd(xk + 4)));
            acc3 = _mm_add_pd(acc3, _mm_mul_pd(bk, _mm_loadu_pd(xk + 6)));
        }
        _mm_store_pd(v + i, acc0);
        _mm_store_pd(v + i + 2, acc1);
        _mm_store_pd(v + i + 4, acc2);
        _mm_store_pd(v + i + 6, acc3);
    }
    for (; i < length; i += 2) {
        __m128d acc = _mm_setzero_pd();
        for (int k = 0; k <= order; ++k)
            acc = _mm_add_pd(acc, _mm_mul_pd(_mm_load_pd(b2 + 2 * k), _mm_loadu_pd(x + i - k)));
        _mm_store_pd(v + i, acc);
    }

    const int top = s.topSse;
    double y1 = y[-1], y2 = y[-2];
    for (i = 0; i < length; i += 2) {
        const double* w = y + i;
        // Far terms from aligned loads only, the pairs between them shuffled in registers.
        // Partial sum m takes the terms with k % 4 == m.
        __m128d c0 = _mm_setzero_pd(), c1 = _mm_setzero_pd();
        __m128d c2 = _mm_setzero_pd(), c3 = _mm_setzero_pd();
        __m128d older = _mm_load_pd(w - top - 1);
        for (int k = top - 3; k >= FAR_FROM_SSE; k -= PARTIALS) {
            const __m128d mid = _mm_load_pd(w - k - 2);  // y[i-k-2], y[i-k-1]
            const __m128d cur = _mm_load_pd(w - k);      // y[i-k], y[i-k+1]
            c3 = _mm_add_pd(c3, _mm_mul_pd(_mm_load_pd(na2 + 2 * (k + 3)), _mm_shuffle_pd(older, mid, 1)));
            c2 = _mm_add_pd(c2, _mm_mul_pd(_mm_load_pd(na2 + 2 * (k + 2)), mid));
            c1 = _mm_add_pd(c1, _mm_mul_pd(_mm_load_pd(na2 + 2 * (k + 1)), _mm_shuffle_pd(mid, cur, 1)));
            c0 = _mm_add_pd(c0, _mm_mul_pd(_mm_load_pd(na2 + 2 * k), cur));
            older = cur;
        }
        const __m128d vf =
            _mm_add_pd(_mm_load_pd(v + i), _mm_add_pd(_mm_add_pd(c0, c1), _mm_add_pd(c2, c3)));
        const double f0 = _mm_cvtsd_f64(vf);
        const double f1 = _mm_cvtsd_f64(_mm_unpackhi_pd(vf, vf));
        const double o0 = NearSse(na, w, f0, y2, y1);
        if (i + 2 <= length) {
            y[i] = o0;
            const double o1 = NearSse(na, w + 1, f1, y1, o0);
            // The pair again as one store, so the aligned loads of later pairs take it whole.
            _mm_store_pd(y + i, _mm_set_pd(o1, o0));
            y2 = o0;
            y1 = o1;
        } else {
            y[i] = o0;
        }
    }
}

// ---- AVX2 with FMA: four lanes, fused multiply-add. ----

// One output's near terms, k = 7..1, added to the far terms and numerator `f`, given the
// outputs at w[-7..-3] and the two newest in y2, y1.
__attribute__((target("avx2,fma"), always_inline)) inline double NearAvx(const double* na, const double* w, double f,
                                                                         double y2, double y1)
{
    double t = __builtin_fma(na[7], w[-7], f);
    t = __builtin_fma(na[6], w[-6], t);
    t = __builtin_fma(na[5], w[-5], t);
    t = __builtin_fma(na[4], w[-4], t);
    t = __builtin_fma(na[3], w[-3], t);
    t = __builtin_fma(na[2], y2, t);
    return __builtin_fma(na[1], y1, t);
}

__attribute__((target("avx2,fma"), force_align_arg_pointer)) void ChunkAvx2(IirState& s, int length)
{
    const int order = s.order;
    const int h = s.historyLength;
    const double* b = s.b.data;
    const double* na = s.na.data;
    const double* x = s.x.data + h;
    double* y = s.y.data + h;
    double* v = s.v.data;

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
        _mm256_store_pd(v + i, acc0);
        _mm256_store_pd(v + i + 4, acc1);
        _mm256_store_pd(v + i + 8, acc2);
        _mm256_store_pd(v + i + 12, acc3);
    }
    for (; i < length; i += 4) {
        __m256d acc = _mm256_setzero_pd();
        for (int k = 0; k <= order; ++k)
            acc = _mm256_fmadd_pd(_mm256_broadcast_sd(b + k), _mm256_loadu_pd(x + i - k), acc);
        _mm256_store_pd(v + i, acc);
    }

    const double* na4 = s.na4.data;
    const int top = s.topAvx;
    double y1 = y[-1], y2 = y[-2];
    for (i = 0; i < length; i += 4) {
        const double* w = y + i;
        // Far terms from aligned loads only: the three shifted vectors between two aligned ones
        // are built in registers. Partial sum m takes the terms with k % 4 == m.
        __m256d c0 = _mm256_setzero_pd(), c1 = _mm256_setzero_pd();
        __m256d c2 = _mm256_setzero_pd(), c3 = _mm256_setzero_pd();
        __m256d older = _mm256_load_pd(w - top - 1);
        for (int k = top - 3; k >= FAR_FROM_AVX; k -= PARTIALS) {
            const __m256d cur = _mm256_load_pd(w - k);                      // y[i-k ..]
            const __m256d mid = _mm256_permute2f128_pd(older, cur, 0x21);  // y[i-k-2 ..]
            c3 = _mm256_fmadd_pd(_mm256_load_pd(na4 + 4 * (k + 3)), _mm256_shuffle_pd(older, mid, 5), c3);
            c2 = _mm256_fmadd_pd(_mm256_load_pd(na4 + 4 * (k + 2)), mid, c2);
            c1 = _mm256_fmadd_pd(_mm256_load_pd(na4 + 4 * (k + 1)), _mm256_shuffle_pd(mid, cur, 5), c1);
            c0 = _mm256_fmadd_pd(_mm256_load_pd(na4 + 4 * k), cur, c0);
            older = cur;
        }
        const __m256d vf = _mm256_add_pd(_mm256_load_pd(v + i),
                                         _mm256_add_pd(_mm256_add_pd(c0, c1), _mm256_add_pd(c2, c3)));
        alignas(32) double f[4];
        _mm256_store_pd(f, vf);
        if (i + 4 <= length) {
            const double o0 = NearAvx(na, w, f[0], y2, y1);
            y[i] = o0;
            const double o1 = NearAvx(na, w + 1, f[1], y1, o0);
            y[i + 1] = o1;
            const double o2 = NearAvx(na, w + 2, f[2], o0, o1);
            y[i + 2] = o2;
            const double o3 = NearAvx(na, w + 3, f[3], o1, o2);
            // The group again as one store, so the aligned loads of later groups take it whole.
            _mm256_store_pd(y + i, _mm256_set_pd(o3, o2, o1, o0));
            y2 = o2;
            y1 = o3;
        } else {
            for (int j = 0; i + j < length; ++j) {
                const double t = NearAvx(na, w + j, f[j], y2, y1);
                y[i + j] = t;
                y2 = y1;
                y1 = t;
            }
        }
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
    std::unique_ptr<IirState> owned(new IirState);
    IirState* s = owned.get();
    s->order = order;
    s->topAvx = FAR_FROM_AVX - 1 + PARTIALS * FarSteps(order, FAR_FROM_AVX);
    s->topSse = FAR_FROM_SSE - 1 + PARTIALS * FarSteps(order, FAR_FROM_SSE);
    const int reach = std::max({order, s->topAvx + 1, s->topSse + 1, FAR_FROM_AVX - 1});
    s->historyLength = (reach + ALIGN - 1) / ALIGN * ALIGN;
    s->coefficientCount = reach + 1;
    s->b.Assign(s->coefficientCount);
    s->na.Assign(s->coefficientCount);
    s->b2.Assign(2 * s->coefficientCount);
    s->na2.Assign(2 * s->coefficientCount);
    s->na4.Assign(4 * s->coefficientCount);
    s->x.Assign(s->historyLength + CHUNK + ALIGN);  // whole vectors past a chunk's end
    s->y.Assign(s->historyLength + CHUNK);
    s->v.Assign(CHUNK + ALIGN);
    s->kernel = ChooseKernel();
    IirSetCoefficients(taps, s);
    IirResetDelayLine(s, delayLine);
    *state = owned.release();
    return 0;
}

int IirSetCoefficients(const double* taps, IirState* state)
{
    const int order = state->order;
    const double a0 = taps[order + 1];
    for (int k = 0; k <= order; ++k) {
        const double bk = taps[k] / a0;
        const double ak = k == 0 ? 0.0 : -(taps[order + 1 + k] / a0);
        state->b.data[k] = bk;
        state->na.data[k] = ak;
        state->b2.data[2 * k] = state->b2.data[2 * k + 1] = bk;
        state->na2.data[2 * k] = state->na2.data[2 * k + 1] = ak;
        std::fill(state->na4.data + 4 * k, state->na4.data + 4 * k + 4, ak);
    }
    // A NaN or an infinity in the history, left by taps that were not finite, would spoil every
    // later output of any taps; such a history is cleared. A finite one is kept.
    const int samples = state->historyLength + CHUNK;
    const auto finite = [](double value) { return std::isfinite(value); };
    if (!std::all_of(state->x.data, state->x.data + samples, finite) ||
        !std::all_of(state->y.data, state->y.data + samples, finite))
        IirResetDelayLine(state, nullptr);
    return 0;
}

// delayLine: null for silence, else the last `order` inputs then the last `order` outputs,
// each oldest first.
int IirResetDelayLine(IirState* state, const double* delayLine)
{
    const int samples = state->historyLength + CHUNK;
    state->x.Fill(0.0, samples);
    state->y.Fill(0.0, samples);
    if (delayLine) {
        const int order = state->order;
        const int h = state->historyLength;
        std::memcpy(state->x.data + h - order, delayLine, sizeof(double) * order);
        std::memcpy(state->y.data + h - order, delayLine + order, sizeof(double) * order);
    }
    return 0;
}

int IirFilter(const double* source, double* destination, int length, IirState* state)
{
    const int h = state->historyLength;
    double* x = state->x.data;
    double* y = state->y.data;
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
