// The order-60 IIR filter: the direct-form recursion against long-double and plain evaluations,
// independence from block boundaries, in-place use and its delay-line operations.
#include "AllocationCounter.h"
#include "IirFilterKernels.h"
#include "ReferenceRecursion.h"
#include "SignalPrimitives.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

namespace {

// Runs the IIR filter through each listed kernel and checks its output against plain reference
// recursions and against other runs of the same kernel. The fixture makes the filter states for
// the kernel under test and frees them afterwards, while a helper feeds noise through them in
// blocks of chosen lengths. Runs of one kernel must agree bit for bit; comparisons with a
// reference allow a small rounding error. A test whose kernel is refused is skipped, not failed.
constexpr int ORDER = 60;
constexpr int RATE = 48000;

// Filters `x` in blocks whose lengths cycle through `blocks`.
std::vector<double> FilterInBlocks(IirState* state, const std::vector<double>& x, const std::vector<int>& blocks)
{
    std::vector<double> y(x.size());
    size_t at = 0;
    for (size_t b = 0; at < x.size(); ++b) {
        // The last block is cut to what is left: 3000 samples with {100, 700} give 100, 700, 100,
        // 700, 100, 700, 600. The list must not be empty, and its lengths must be positive for the
        // loop to advance.
        const int n = static_cast<int>(std::min<size_t>(blocks[b % blocks.size()], x.size() - at));
        IirFilter(x.data() + at, y.data() + at, n, state);
        at += n;
    }
    return y;
}

class IirFilterTest : public ::testing::TestWithParam<IirKernel> {
protected:
    // Null means that the kernel was refused. The state is destroyed here in that case, as
    // TearDown frees only the registered ones. Tests check just their first call, since later
    // calls ask for the same kernel.
    IirState* Make(const std::vector<double>& taps)
    {
        IirState* state = nullptr;
        // EXPECT, because ASSERT returns without a value and cannot stand in a function that
        // returns one.
        EXPECT_EQ(0, IirCreate(&state, taps.data(), ORDER, nullptr));
        if (!IirUseKernel(state, GetParam())) {
            IirDestroy(state);
            return nullptr;
        }
        states.push_back(state);
        return state;
    }
    // Also runs after a skip or a failed ASSERT, so tests may return early without freeing their
    // states.
    void TearDown() override
    {
        for (IirState* s : states)
            IirDestroy(s);
    }
    std::vector<IirState*> states;
};

TEST_P(IirFilterTest, AllPassNoiseMatchesTheLongDoubleRecursion)
{
    const auto taps = AllPassTaps(0.97);
    IirState* state = Make(taps);
    if (!state)
        GTEST_SKIP() << "kernel not supported here";
    const auto x = Noise(3 * RATE, 1);
    std::vector<double> y(x.size());
    IirFilter(x.data(), y.data(), static_cast<int>(x.size()), state);
    const auto reference = RecursionInLongDouble(taps, ORDER, x);
    const double rms = Rms(reference);
    EXPECT_GT(rms, 0.3);  // an all-pass keeps the noise's power
    // The limit scales with the signal: at an rms of 0.3 it is 3e-10.
    EXPECT_LT(MaxDifference(y, reference), 1e-9 * rms);
}

TEST_P(IirFilterTest, BlockBoundariesDoNotChangeTheResult)
{
    const auto taps = AllPassTaps(0.97);
    const auto x = Noise(RATE / 2, 2);
    IirState* whole = Make(taps);
    if (!whole)
        GTEST_SKIP() << "kernel not supported here";
    IirState* single = Make(taps);
    IirState* uneven = Make(taps);
    const auto once = FilterInBlocks(whole, x, {static_cast<int>(x.size())});
    const auto bySample = FilterInBlocks(single, x, {1});
    // The lengths add up to 5923, so 24000 samples take four full rounds and then 1, 7, 255 and
    // 45.
    const auto byBlocks = FilterInBlocks(uneven, x, {1, 7, 255, 256, 257, 1000, 3, 16, 15, 17, 4096});
    ASSERT_EQ(0, std::memcmp(once.data(), bySample.data(), sizeof(double) * x.size()));
    ASSERT_EQ(0, std::memcmp(once.data(), byBlocks.data(), sizeof(double) * x.size()));
    // The bitwise checks only compare the kernel with itself; this one ties it to a separate
    // evaluation.
    const auto plain = RecursionInDouble(taps, ORDER, x);
    EXPECT_LT(MaxDifference(once, plain), 1e-9 * Rms(plain));
}

TEST_P(IirFilterTest, NormalisesByA0)
{
    const auto taps = AllPassTaps(0.95);
    // Both halves of the taps grow alike, so only the division by a0 can bring the two filters
    // together.
    auto scaled = taps;
    for (double& t : scaled)
        t *= 4.0;  // a power of two: normalising gives the same taps exactly
    const auto x = Noise(5000, 3);
    IirState* one = Make(taps);
    if (!one)
        GTEST_SKIP() << "kernel not supported here";
    IirState* four = Make(scaled);
    const auto a = FilterInBlocks(one, x, {512});
    const auto b = FilterInBlocks(four, x, {512});
    EXPECT_EQ(0, std::memcmp(a.data(), b.data(), sizeof(double) * x.size()));
}

TEST_P(IirFilterTest, InPlaceEqualsSeparateBuffers)
{
    const auto taps = AllPassTaps(0.97);
    const auto x = Noise(3000, 4);
    IirState* separate = Make(taps);
    if (!separate)
        GTEST_SKIP() << "kernel not supported here";
    IirState* inPlace = Make(taps);
    const auto expected = FilterInBlocks(separate, x, {100, 700});
    std::vector<double> buffer = x;
    size_t at = 0;
    // Spells out the blocks that FilterInBlocks makes of 3000 samples, so the two runs differ only
    // in their buffers.
    for (int n : {100, 700, 100, 700, 100, 700, 600}) {
        IirFilter(buffer.data() + at, buffer.data() + at, n, inPlace);
        at += n;
    }
    ASSERT_EQ(at, x.size());
    EXPECT_EQ(0, std::memcmp(expected.data(), buffer.data(), sizeof(double) * x.size()));
}

TEST_P(IirFilterTest, NewCoefficientsKeepTheDelayLine)
{
    const auto first = AllPassTaps(0.97);
    const auto second = AllPassTaps(0.9);
    const auto x = Noise(4000, 5);
    IirState* state = Make(first);
    if (!state)
        GTEST_SKIP() << "kernel not supported here";
    std::vector<double> y(x.size());
    IirFilter(x.data(), y.data(), 1500, state);
    // Swapped between two calls, with the past samples kept. The reference changes taps at the
    // same index, 1500, so a cleared delay line would show from there on.
    IirSetCoefficients(second.data(), state);
    IirFilter(x.data() + 1500, y.data() + 1500, 2500, state);
    const auto plain = RecursionInDouble(first, ORDER, x, &second, 1500);
    EXPECT_LT(MaxDifference(y, plain), 1e-9 * Rms(plain));
}

TEST_P(IirFilterTest, ResetDelayLineForgetsThePast)
{
    const auto taps = AllPassTaps(0.97);
    const auto x = Noise(2000, 6);
    IirState* used = Make(taps);
    if (!used)
        GTEST_SKIP() << "kernel not supported here";
    IirState* fresh = Make(taps);
    std::vector<double> scratch(x.size());
    IirFilter(x.data(), scratch.data(), 1234, used);
    IirResetDelayLine(used, nullptr);
    const auto a = FilterInBlocks(used, x, {333});
    const auto b = FilterInBlocks(fresh, x, {333});
    EXPECT_EQ(0, std::memcmp(a.data(), b.data(), sizeof(double) * x.size()));
}

TEST_P(IirFilterTest, ZeroLengthAndNoAllocation)
{
    const auto taps = AllPassTaps(0.97);
    const auto x = Noise(5000, 7);
    IirState* state = Make(taps);
    if (!state)
        GTEST_SKIP() << "kernel not supported here";
    // Filled with 7 so that a write by the zero-length call shows.
    std::vector<double> y(x.size(), 7.0);
    // Opened after the state and buffers exist, so that their own allocations are not counted.
    AllocationScope scope;
    IirFilter(x.data(), y.data(), 0, state);
    EXPECT_EQ(7.0, y[0]);
    IirFilter(x.data(), y.data(), static_cast<int>(x.size()), state);
    EXPECT_EQ(0u, scope.Allocations());
}

// Orders around the kernels' group and padding sizes, with small random taps (a stable
// recursion): blocks do not change the result, which follows the recursion in long double.
TEST_P(IirFilterTest, OtherOrdersMatchTheRecursionInAnyBlocks)
{
    for (int order : {1, 2, 3, 4, 5, 7, 8, 9, 11, 12, 13, 16, 61}) {
        SCOPED_TRACE(order);
        std::mt19937 random(order);
        std::uniform_real_distribution<double> uniform(-1.0, 1.0);
        std::vector<double> taps(2 * order + 2);
        for (int k = 0; k <= order; ++k) {
            taps[k] = uniform(random);
            // The feedback taps add up to at most 0.7 against an a0 of 1.5, which keeps the
            // recursion stable: for order 7 each is at most 0.1.
            taps[order + 1 + k] = k == 0 ? 1.5 : 0.7 / order * uniform(random);
        }
        const auto x = Noise(3000, 8);
        std::vector<IirState*> made;
        for (int copy = 0; copy < 2; ++copy) {
            IirState* state = nullptr;
            ASSERT_EQ(0, IirCreate(&state, taps.data(), order, nullptr));
            // Registered before the kernel is tried, so that TearDown frees it when the test
            // skips.
            states.push_back(state);
            if (!IirUseKernel(state, GetParam()))
                GTEST_SKIP() << "kernel not supported here";
            made.push_back(state);
        }
        const auto once = FilterInBlocks(made[0], x, {static_cast<int>(x.size())});
        const auto uneven = FilterInBlocks(made[1], x, {1, 2, 3, 5, 7, 255, 6, 257});
        ASSERT_EQ(0, std::memcmp(once.data(), uneven.data(), sizeof(double) * x.size()));
        EXPECT_LT(MaxDifference(once, RecursionInLongDouble(taps, order, x)), 1e-12);
    }
}

INSTANTIATE_TEST_SUITE_P(Kernels, IirFilterTest, ::testing::Values(IirKernel::Sse2, IirKernel::Avx2Fma),
                         [](const ::testing::TestParamInfo<IirKernel>& info) {
                             // Test names must be unique in a suite: a third kernel would need a
                             // name of its own here.
                             return info.param == IirKernel::Sse2 ? "Sse2" : "Avx2Fma";
                         });

TEST(IirFilterChoice, CreatePicksTheWidestKernelThatRuns)
{
    const auto taps = AllPassTaps(0.97);
    IirState* state = nullptr;
    ASSERT_EQ(0, IirCreate(&state, taps.data(), ORDER, nullptr));
    // Read before IirUseKernel, which may change the kernel in use.
    const IirKernel chosen = IirCurrentKernel(state);
    const bool avx = IirUseKernel(state, IirKernel::Avx2Fma);
    EXPECT_EQ(avx ? IirKernel::Avx2Fma : IirKernel::Sse2, chosen);
    IirDestroy(state);
}

}  // namespace
