// The signal primitives against their common definitions.
#include "AllocationCounter.h"
#include "ReferenceRecursion.h"
#include "SignalPrimitives.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr long double kPi = 3.141592653589793238462643383279502884L;

// Deterministic values in [-1, 1).
std::vector<double> Noise(int count, uint32_t seed)
{
    std::vector<double> values(count);
    for (double& v : values) {
        // Unsigned arithmetic wraps modulo 2^32, so the sequence is the same on each run and
        // platform and depends only on the seed passed in.
        seed = seed * 1664525u + 1013904223u;
        // The shift keeps the top 24 bits, 0 to 2^24 - 1. Dividing by 2^23 gives 0 up to just
        // under 2, and subtracting 1 moves that to [-1, 1): a shifted seed of 2^23 becomes exactly
        // 0.0.
        v = static_cast<double>(seed >> 8) / (1 << 23) - 1.0;
    }
    return values;
}

// The expected spectrum is summed directly from the definition in long double, so it shares no
// code with the transform. That costs n/2 + 1 bins times n samples, about 33.5 million steps at
// order 13.
TEST(RealFft, PackedUnscaledSpectrumMatchesTheDft)
{
    for (int order : {4, 13}) {
        const int n = 1 << order;
        RealFftSpec* spec = nullptr;
        ASSERT_EQ(0, RealFftCreate(&spec, order, 2, 0));
        ASSERT_NE(nullptr, spec);
        const std::vector<double> x = Noise(n, 7u + order);
        const std::vector<double> source = x;
        // The spectrum takes n + 2 doubles. The two extra slots hold a marker value, so a write
        // past the end shows up as a changed marker.
        std::vector<double> packed(n + 4, 1234.5);
        RealFftForward(x.data(), packed.data(), spec, nullptr);
        EXPECT_EQ(source, x);  // the source is left alone

        // One period of cosine and sine is tabulated once, and the double loop below only looks
        // values up.
        std::vector<long double> cosine(n), sine(n);
        for (int i = 0; i < n; ++i) {
            cosine[i] = std::cos(2 * kPi * i / n);
            sine[i] = std::sin(2 * kPi * i / n);
        }
        for (int k = 0; k <= n / 2; ++k) {
            long double re = 0, im = 0;
            for (int t = 0; t < n; ++t) {
                // The angle 2 pi k t / n repeats every n steps, so k * t may be reduced modulo n:
                // with n = 16, k = 3 and t = 7, 21 becomes index 5. The product is formed in 64
                // bits, so it cannot overflow int if larger orders are added.
                const int index = static_cast<int>((static_cast<int64_t>(k) * t) % n);
                re += x[t] * cosine[index];
                im -= x[t] * sine[index];
            }
            // Bin k lies at 2k (real) and 2k + 1 (imaginary). The assertion ends the test at the
            // first bad bin, which avoids thousands of repeated failures.
            ASSERT_NEAR(static_cast<double>(re), packed[2 * k], 1e-9) << "order " << order << " bin " << k;
            ASSERT_NEAR(static_cast<double>(im), packed[2 * k + 1], 1e-9) << "order " << order << " bin " << k;
        }
        EXPECT_EQ(0.0, packed[1]);      // bin 0 has no imaginary part
        EXPECT_EQ(0.0, packed[n + 1]);  // nor has bin N/2
        EXPECT_EQ(1234.5, packed[n + 2]);  // N + 2 values, no more
        RealFftDestroy(spec);
    }
}

TEST(RealFft, ImpulseAndConstant)
{
    RealFftSpec* spec = nullptr;
    RealFftCreate(&spec, 13, 2, 0);
    std::vector<double> x(8192, 0.0), packed(8194);
    // A one at index 1 turns bin k into that phase factor alone. Bin 0 is 1, and bin 4096, stored
    // from packed[8192], is e^{-pi i} = -1.
    x[1] = 1.0;  // e^{-2 pi i k / N}
    RealFftForward(x.data(), packed.data(), spec, nullptr);
    EXPECT_NEAR(1.0, packed[0], 1e-15);
    EXPECT_NEAR(std::cos(2 * kPi / 8192), packed[2], 1e-15);
    EXPECT_NEAR(-std::sin(2 * kPi / 8192), packed[3], 1e-15);
    EXPECT_NEAR(-1.0, packed[8192], 1e-15);
    std::fill(x.begin(), x.end(), 1.0);
    RealFftForward(x.data(), packed.data(), spec, nullptr);
    EXPECT_NEAR(8192.0, packed[0], 1e-9);  // unscaled
    // A constant input has energy in bin 0 only, so both parts of each bin from 1 to 4096 must
    // vanish.
    for (int i = 2; i < 8194; ++i)
        ASSERT_NEAR(0.0, packed[i], 1e-9) << i;
    RealFftDestroy(spec);
}

TEST(RealFft, ForwardAllocatesNothing)
{
    RealFftSpec* spec = nullptr;
    RealFftCreate(&spec, 13, 2, 0);
    std::vector<double> x = Noise(8192, 3), packed(8194);
    // Opened after the spec and both buffers exist, so their allocations stay out of the count.
    AllocationScope scope;
    RealFftForward(x.data(), packed.data(), spec, nullptr);
    EXPECT_EQ(0u, scope.Allocations());
    RealFftDestroy(spec);
}

TEST(VectorOps, CopyReverseZero)
{
    const std::vector<double> source = {1, 2, 3, 4, 5};
    // Two slots more than the copy needs: the trailing -1 values reveal a write beyond the count.
    std::vector<double> destination(7, -1.0);
    VecCopy(source.data(), destination.data(), 5);
    EXPECT_EQ((std::vector<double>{1, 2, 3, 4, 5, -1, -1}), destination);
    // Writing from slot 1 leaves a known value on both sides, the 1 of the earlier copy in front
    // and the last -1 behind.
    VecReverse(source.data(), destination.data() + 1, 5);
    EXPECT_EQ((std::vector<double>{1, 5, 4, 3, 2, 1, -1}), destination);
    VecZero(destination.data() + 2, 4);
    EXPECT_EQ((std::vector<double>{1, 5, 0, 0, 0, 0, -1}), destination);
}

TEST(VectorOps, ScaleAndAddInPlace)
{
    std::vector<double> values = {1, -2, 0.5, 8};
    // The count is 3 of 4 values, so the final 8 must stay as it is.
    VecScaleInPlace(-0.5, values.data(), 3);
    EXPECT_EQ((std::vector<double>{-0.5, 1, -0.25, 8}), values);
    const std::vector<double> addend = {10, 20, 30, 40};
    // The sums, such as -0.25 + 30 = 29.75, are exact in binary, which is why plain equality is
    // used.
    VecAddInPlace(addend.data(), values.data(), 4);
    EXPECT_EQ((std::vector<double>{9.5, 21, 29.75, 48}), values);
}

TEST(VectorOps, DivideComplex)
{
    // The quotient is the dividend times the conjugate of the divisor, over the divisor's squared
    // modulus. For the first case (1 + 2i)(3 - 4i) = 11 + 2i, and 3*3 + 4*4 = 25.
    struct Case {
        Complex64 dividend, divisor, quotient;
    } cases[] = {
        {{1, 2}, {3, 4}, {11.0 / 25, 2.0 / 25}},
        {{1, 0}, {0, 1}, {0, -1}},
        {{-4, 6}, {2, 0}, {-2, 3}},
        {{0, 0}, {5, -5}, {0, 0}},
        {{1, 1}, {1e-160, 1e-160}, {1e160, 0}},    // tiny divisor: no underflow to 0 / 0
        {{1e300, 1e300}, {1e300, 1e300}, {1, 0}},  // large divisor: no overflow
        {{3, 4}, {1e200, 0}, {3e-200, 4e-200}},
    };
    for (const Case& c : cases) {
        Complex64 out{99, 99};
        // The divisor is the first argument and the dividend the second; swapping them compiles
        // just as well.
        VecDivideComplex(&c.divisor, &c.dividend, &out, 1);
        // The tolerance is relative, since quotients range from 3e-200 to 1e160. The added 1e-300
        // matters where the expected part is zero and the relative term vanishes.
        EXPECT_NEAR(c.quotient.re, out.re, 1e-15 * std::fabs(c.quotient.re) + 1e-300)
            << c.dividend.re << "," << c.dividend.im << " / " << c.divisor.re << "," << c.divisor.im;
        EXPECT_NEAR(c.quotient.im, out.im, 1e-15 * std::fabs(c.quotient.im) + 1e-300)
            << c.dividend.re << "," << c.dividend.im << " / " << c.divisor.re << "," << c.divisor.im;
    }
    // A zero divisor gives values that are not numbers, whatever the dividend.
    for (Complex64 dividend : {Complex64{1, 2}, Complex64{0, 0}, Complex64{-3, 0}}) {
        // Negative zero compares equal to zero but flips the sign of an infinity on division, so
        // each sign pattern is tried separately.
        for (Complex64 zero : {Complex64{0, 0}, Complex64{-0.0, 0}, Complex64{0, -0.0}}) {
            Complex64 out{1, 1};
            VecDivideComplex(&zero, &dividend, &out, 1);
            EXPECT_TRUE(std::isnan(out.re));
            EXPECT_TRUE(std::isnan(out.im));
        }
    }
}

TEST(VectorOps, DivideComplexInPlace)
{
    std::vector<Complex64> values = {{2, 2}, {0, 3}, {1, 0}};
    const std::vector<Complex64> divisors = {{1, 1}, {0, 1}, {0, 0}};
    // Dividend and destination are the same array, so both parts of an element must be read before
    // either is overwritten. For the first, (2 + 2i)/(1 + i) is 2 + 0i.
    VecDivideComplex(divisors.data(), values.data(), values.data(), 3);
    EXPECT_DOUBLE_EQ(2.0, values[0].re);
    EXPECT_DOUBLE_EQ(0.0, values[0].im);
    EXPECT_DOUBLE_EQ(3.0, values[1].re);
    EXPECT_DOUBLE_EQ(0.0, values[1].im);
    EXPECT_TRUE(std::isnan(values[2].re));
}

TEST(Iir, FollowsTheDifferenceEquationAcrossBlocks)
{
    const int order = 4;
    // b0..b4, then a0..a4 with a0 = 2: the filter divides by a0.
    const std::vector<double> taps = {0.2, 0.1, -0.3, 0.05, 0.4, 2.0, -0.6, 0.3, -0.1, 0.02};
    IirState* state = nullptr;
    ASSERT_EQ(0, IirCreate(&state, taps.data(), order, nullptr));
    const std::vector<double> x = Noise(300, 11);
    std::vector<double> y(300);
    // Blocks of 100, 1 and 199 samples share one state. The single-sample block is shorter than
    // the order of 4, so the delay line must keep older samples as well as take the new one.
    IirFilter(x.data(), y.data(), 100, state);
    IirFilter(x.data() + 100, y.data() + 100, 1, state);
    IirFilter(x.data() + 101, y.data() + 101, 199, state);
    const std::vector<double> expected = RecursionInLongDouble(taps, order, x);
    for (int n = 0; n < 300; ++n)
        ASSERT_NEAR(expected[n], y[n], 1e-13) << n;

    // New coefficients keep the delay line; a reset clears it. A one-sample delay shows it.
    std::vector<double> delay(2 * (order + 1), 0.0);
    // Index 1 is b1 and index order + 1 = 5 is a0. With the other taps zero, the filter becomes
    // y[n] = x[n - 1].
    delay[1] = delay[order + 1] = 1.0;
    IirSetCoefficients(delay.data(), state);
    double zero = 0.0, out = 0.0;
    IirFilter(&zero, &out, 1, state);
    // The exact match needs raw past inputs in the state. Sums already weighted by the old taps
    // would give another value here.
    EXPECT_EQ(x[299], out);  // the last input before the change comes out
    // After the reset the 5 goes in and 0 comes out, which shows the old x[299] is gone. The next
    // call returns the 5, so the filter still works with the new taps.
    IirResetDelayLine(state, nullptr);
    double five = 5.0;
    IirFilter(&five, &out, 1, state);
    EXPECT_EQ(0.0, out);
    IirFilter(&zero, &out, 1, state);
    EXPECT_EQ(5.0, out);
    IirDestroy(state);
}

}  // namespace
