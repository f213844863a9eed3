// Band edges, the design grid, the coefficient layout and the designed filter itself, checked
// against an independent evaluation of its frequency response.
#include "AllocationCounter.h"
#include "DesignChecks.h"
#include "LocalEffect.h"
#include "PlugIn.h"
#include "ReferenceRecursion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

namespace {

struct Setting {
    int sampleRate;
    double frequency;
    double q;
    double degrees;
};

// Puts the setting in the instance's fields as the setters would, then redesigns.
void Design(PlugIn& effect, const Setting& s)
{
    effect.sampleRate = s.sampleRate;
    effect.centralFreq = s.frequency;
    effect.qFactor = s.q;
    effect.angleDeg = s.degrees;
    effect.angleRad = s.degrees * PI / 180.0;
    effect.ComputeRange(s.frequency, s.q);
    effect.Redesign();
}

// H(e^{jw}) straight from the 122 coefficients, in long double.
std::complex<long double> Response(const double* c, long double w)
{
    std::complex<long double> numerator = 0, denominator = 0;
    for (int k = 0; k <= FILTER_ORDER; ++k) {
        const std::complex<long double> e = std::polar(1.0L, -w * k);
        numerator += static_cast<long double>(c[k]) * e;
        denominator += static_cast<long double>(c[FILTER_ORDER + 1 + k]) * e;
    }
    return numerator / denominator;
}

long double Wrap(long double phase)
{
    while (phase > PI)
        phase -= 2 * PI;
    while (phase <= -PI)
        phase += 2 * PI;
    return phase;
}

TEST(BandEdges, FollowCentreAndQ)
{
    const double r3 = std::sqrt(3.0), r11 = std::sqrt(11.0);
    struct Case {
        int sampleRate;
        double frequency, q, low, high;
    } cases[] = {
        {48000, 1000, 1, 1000 / r3, 1000 * r3},
        {44100, 1000, 1, 1000 / r3, 1000 * r3},
        {4000, 1000, 1, 1000 / r3, 1000 * r3},   // 2000 sqrt(3) is the lowest rate unclamped
        {48000, 1000, 0.5, 5, 24000},
        {44100, 15000, 0.5, 5, 22050},
        {48000, 10, 0.6, 5, 10 * r11},          // the raised lower edge leaves the upper alone
        {48000, 10000, 0.6, 10000 / r11, 24000},
    };
    for (const Case& c : cases) {
        LocalEffect effect(c.sampleRate);
        effect->ComputeRange(c.frequency, c.q);
        EXPECT_NEAR(c.low, effect->rangeLow, 1e-12 * c.low) << c.frequency << " Hz, Q " << c.q;
        EXPECT_NEAR(c.high, effect->rangeHigh, 1e-12 * c.high) << c.frequency << " Hz, Q " << c.q;
    }
}

TEST(BandEdges, SampleRateChangeWaitsForTheNextComputation)
{
    LocalEffect effect(48000);
    effect->OnInfoChanged(8000, INFO_SAMPLE_RATE);
    EXPECT_NEAR(1000 * std::sqrt(3.0), effect->rangeHigh, 1e-9);
    effect->ComputeRange(20000, 0.5);
    EXPECT_EQ(4000.0, effect->rangeHigh);
}

TEST(DesignGrid, CountsPerBand)
{
    struct Case {
        Setting setting;
        int counts[3];
    } cases[] = {
        {{48000, 1000, 1, 90}, {5, 11, 222}},
        {{44100, 1000, 1, 90}, {6, 12, 221}},
        {{48000, 1000, 0.5, 90}, {0, 239, 0}},
        {{44100, 1000, 0.5, 90}, {0, 239, 0}},
        {{48000, 100, 10, 90}, {0, 0, 238}},
    };
    for (const Case& c : cases) {
        LocalEffect effect(c.setting.sampleRate);
        Design(*effect, c.setting);
        const int m = 1 + effect->gridCount[0] + effect->gridCount[1] + effect->gridCount[2];
        EXPECT_EQ(c.counts[0], effect->gridCount[0]) << c.setting.frequency << " Hz at " << c.setting.sampleRate;
        EXPECT_EQ(c.counts[1], effect->gridCount[1]) << c.setting.frequency << " Hz at " << c.setting.sampleRate;
        EXPECT_EQ(c.counts[2], effect->gridCount[2]) << c.setting.frequency << " Hz at " << c.setting.sampleRate;
        EXPECT_EQ(1 + c.counts[0] + c.counts[1] + c.counts[2], m);
        // Band edges on the grid: each band reaches both of its edges.
        const double w2 = effect->rangeHigh * 2 * PI / c.setting.sampleRate;
        if (c.counts[2] >= 2) {
            const int last = m - 1, first = last - c.counts[2] + 1;
            EXPECT_DOUBLE_EQ(w2, effect->gridOmega[first]);
            EXPECT_NEAR(PI, effect->gridOmega[last], 1e-15);
            EXPECT_DOUBLE_EQ(-59 * PI, effect->gridPhase[last]);
        }
    }
}

TEST(DesignGrid, NarrowBandWithoutPointsStillTakesThePhaseTest)
{
    LocalEffect effect(48000);
    std::fill(std::begin(effect->numeratorSpectrum), std::end(effect->numeratorSpectrum), 7.0);
    Design(*effect, {48000, 100, 10, 90});
    EXPECT_NE(7.0, effect->numeratorSpectrum[100]);  // the phase test wrote its phases
    EXPECT_EQ(1, effect->valid);
}

TEST(DesignLayout, NumeratorIsTheDenominatorReversed)
{
    for (const Setting& s : {Setting{48000, 1000, 1, 90}, Setting{44100, 250, 3, -60},
                             Setting{48000, 8000, 0.7, 150}, Setting{48000, 1000, 1, 0}}) {
        LocalEffect effect(s.sampleRate);
        Design(*effect, s);
        ASSERT_EQ(0, effect->unstable) << s.frequency;
        ASSERT_EQ(1, effect->valid) << s.frequency;
        const double* c = effect->coefficients;
        EXPECT_EQ(1.0, c[61]);
        EXPECT_EQ(1.0, c[60]);
        for (int k = 0; k <= 60; ++k)
            EXPECT_EQ(c[k], c[121 - k]) << k;
    }
}

TEST(DesignLayout, AngleZeroSkipsThePhaseTest)
{
    LocalEffect effect(48000);
    std::fill(std::begin(effect->numeratorSpectrum), std::end(effect->numeratorSpectrum), 7.0);
    Design(*effect, {48000, 1000, 1, 0});
    EXPECT_EQ(1, effect->valid);
    EXPECT_EQ(0, effect->unstable);
    for (double v : effect->numeratorSpectrum)
        ASSERT_EQ(7.0, v);
}

// The filter does what it is for: all-pass, a 59-sample delay outside the band and the angle
// less inside it. The order-60 fit leaves a residual set by the order, not by rounding: for
// these settings up to 0.21 rad beyond 0.15 rad from the band edges (ω up to 0.9π) and up to
// 0.25 rad over the middle half of the band. A delay off by one sample (error ω, at least
// 0.37 rad where checked), a lost or halved angle (at least 0.39 rad here) or a wrong sign
// exceed the tolerances below.
TEST(DesignResponse, AllPassWithDelayAndAngle)
{
    const long double outsideTolerance = 0.25, centreTolerance = 0.35, transition = 0.15;
    for (const Setting& s : {Setting{48000, 1000, 1, 90}, Setting{44100, 1000, 1, -90},
                             Setting{48000, 5000, 2, 45}, Setting{48000, 3000, 1, -45},
                             Setting{8000, 1000, 1, 90}}) {
        LocalEffect effect(s.sampleRate);
        Design(*effect, s);
        ASSERT_EQ(0, effect->unstable) << s.frequency;
        ASSERT_EQ(1, effect->valid) << s.frequency;
        const long double w1 = effect->rangeLow * 2 * PI / s.sampleRate;
        const long double w2 = effect->rangeHigh * 2 * PI / s.sampleRate;
        const long double angle = s.degrees * PI / 180;
        int outside = 0, centre = 0;
        for (int i = 1; i < 4000; ++i) {
            const long double w = PI * i / 4000;
            const std::complex<long double> h = Response(effect->coefficients, w);
            ASSERT_NEAR(1.0L, std::abs(h), 1e-12L) << w;
            const long double beyondDelay = Wrap(std::arg(h) + 59 * w);
            if ((w < w1 - transition || w > w2 + transition) && w < 0.9 * PI) {
                ++outside;
                ASSERT_NEAR(0.0L, beyondDelay, outsideTolerance) << s.frequency << " Hz, w " << w;
            }
            if (std::fabs(w - (w1 + w2) / 2) <= (w2 - w1) / 4) {
                ++centre;
                ASSERT_NEAR(0.0L, Wrap(beyondDelay + angle), centreTolerance) << s.frequency << " Hz, w " << w;
            }
        }
        EXPECT_GT(outside, 1000);
        EXPECT_GT(centre, 10);
    }
}

// Impulse response of the coefficients, in long double: largest magnitude over each window.
std::vector<double> WindowPeaks(const double* c, int windows, int windowLength)
{
    const std::vector<double> y = ImpulseResponseInLongDouble(c, FILTER_ORDER, size_t(windows) * windowLength);
    std::vector<double> peaks(windows, 0.0);
    for (size_t i = 0; i < y.size(); ++i)
        peaks[i / windowLength] = std::max(peaks[i / windowLength], std::fabs(y[i]));
    return peaks;
}

// 60 degrees, 1000 Hz, Q 5 at 44.1 kHz passes both tests at a zero-modulus limit of 0.997:
// its smallest zero lies at 0.99997, a pole at 1.0000275, and the filter grows without end.
TEST(DesignStability, ZeroInsideTheUnitCircleIsUnstable)
{
    LocalEffect effect(44100);
    const Setting s{44100, 1000, 5, 60};
    Design(*effect, s);
    EXPECT_EQ(1, effect->unstable);
    EXPECT_TRUE(HoldsNoUsableDesign(*effect));

    // The rejected coefficients themselves: their impulse response keeps growing.
    double raw[FILTER_COEFFICIENT_COUNT];
    TargetBand target[3] = {{0, effect->rangeLow * 2 * PI / 44100, 0},
                            {effect->rangeLow * 2 * PI / 44100, effect->rangeHigh * 2 * PI / 44100, effect->angleRad},
                            {effect->rangeHigh * 2 * PI / 44100, PI, 0}};
    uint8_t valid = 0;
    EXPECT_EQ(1, effect->DesignAllPass(target, raw, &valid));
    EXPECT_EQ(1, valid);
    const std::vector<double> peaks = WindowPeaks(raw, 8, 50000);
    for (int w = 2; w < 8; ++w)
        EXPECT_GT(peaks[w], 3 * peaks[w - 1]) << w;
}

// Accepted designs decay, including those whose zeros at z = ±1 sit on the circle, cancelled.
TEST(DesignStability, AcceptedDesignsDecay)
{
    for (const Setting& s : {Setting{48000, 1000, 1, 90}, Setting{48000, 100, 10, 90},
                             Setting{48000, 1000, 1, 0}, Setting{44100, 1000, 1, -90}}) {
        LocalEffect effect(s.sampleRate);
        Design(*effect, s);
        ASSERT_EQ(0, effect->unstable) << s.frequency;
        ASSERT_EQ(1, effect->valid) << s.frequency;
        const std::vector<double> peaks = WindowPeaks(effect->coefficients, 4, 20000);
        EXPECT_LT(peaks[3], 1e-6) << s.frequency;
    }
}

int __cdecl QuietHost(KYEffect*, int code, int a, intptr_t)
{
    return code == HOST_GET_INFO && a == INFO_SAMPLE_RATE ? 48000 : 0;
}

TEST(DesignResources, RedesignAllocatesNothing)
{
    PlugIn* effect = new PlugIn(&QuietHost, 0, nullptr);
    for (const Setting& s : {Setting{48000, 1000, 1, 90}, Setting{48000, 200, 10, -30},
                             Setting{48000, 1000, 0.5, 0}}) {
        effect->centralFreq = s.frequency;
        effect->qFactor = s.q;
        effect->angleRad = s.degrees * PI / 180;
        effect->ComputeRange(s.frequency, s.q);
        AllocationScope scope;
        effect->Redesign();
        EXPECT_EQ(0u, scope.Allocations()) << s.frequency;
    }
    effect->ScalarDeletingDestructor(1);
}

// Targets no setter produces (a sample rate that dropped before the band edges were
// recomputed, damaged state): no crash, at most 241 points, nothing written past the arrays.
TEST(DesignSafety, HostileTargetsStayInTheirArrays)
{
    const double nan = NAN, inf = INFINITY;
    struct Case {
        double w1, w2, angle;
    } cases[] = {
        {nan, nan, 1},     {inf, inf, 1},      {-inf, inf, 1},      {0.5, 0.2, 1},
        {-1, 2, 1},        {0, 10, 1},         {4, 5, 1},           {2, 100, 1},
        {1e300, -1e300, 1}, {1e-300, 2e-300, 1}, {0.1, 0.3, nan},   {0.1, 0.3, inf},
        {0, PI, 1e300},    {0, 0, 1},          {PI, PI, 1},         {-5, -4, 1},
    };
    for (const Case& c : cases) {
        LocalEffect effect(48000);
        const TargetBand target[3] = {{0, c.w1, 0}, {c.w1, c.w2, c.angle}, {c.w2, PI, 0}};
        constexpr int guard = 16;
        double out[guard + FILTER_COEFFICIENT_COUNT + guard];
        std::fill(std::begin(out), std::end(out), 42.0);
        RealFftSpec* spec = effect->fftSpec;
        double* work = effect->lsWork;
        const int workSize = effect->lsWorkSize;
        uint8_t valid = 9;
        const uint8_t unstable = effect->DesignAllPass(target, out + guard, &valid);
        EXPECT_LE(effect->gridCount[0] + effect->gridCount[1] + effect->gridCount[2], 240)
            << c.w1 << " " << c.w2;
        EXPECT_LE(unstable, 1);
        EXPECT_LE(valid, 1);
        for (int i = 0; i < guard; ++i) {
            ASSERT_EQ(42.0, out[i]) << c.w1 << " " << c.w2;
            ASSERT_EQ(42.0, out[guard + FILTER_COEFFICIENT_COUNT + i]) << c.w1 << " " << c.w2;
        }
        EXPECT_EQ(spec, effect->fftSpec);
        EXPECT_EQ(work, effect->lsWork);
        EXPECT_EQ(workSize, effect->lsWorkSize);
        // A target that is not a number is never put in force.
        if (std::isnan(c.w1) || std::isnan(c.angle) || std::isinf(c.w1)) {
            EXPECT_EQ(1, unstable) << c.w1 << " " << c.w2;
        }
        // The instance is still whole: the defaults design as before.
        Design(*effect, {48000, 1000, 1, 90});
        EXPECT_EQ(0, effect->unstable);
        EXPECT_EQ(1, effect->valid);
    }
}

TEST(DesignSafety, OddSampleRatesThroughRedesign)
{
    for (int rate : {0, -1, -48000, 1, 2, 100, 1000000000}) {
        LocalEffect effect(48000);
        effect->OnInfoChanged(rate, INFO_SAMPLE_RATE);
        effect->Redesign();  // stale band edges with the new rate
        EXPECT_LE(effect->gridCount[0] + effect->gridCount[1] + effect->gridCount[2], 240) << rate;
        effect->ComputeRange(effect->centralFreq, effect->qFactor);
        effect->Redesign();
        EXPECT_LE(effect->gridCount[0] + effect->gridCount[1] + effect->gridCount[2], 240) << rate;
        if (effect->unstable || !effect->valid) {
            EXPECT_EQ(0.0, effect->shownLow) << rate;
            EXPECT_EQ(1.0, effect->coefficients[0]) << rate;
        }
    }
    LocalEffect zero(0);
    EXPECT_EQ(1, zero->unstable);
    EXPECT_EQ(0.0, zero->shownAngle);
}

}  // namespace
