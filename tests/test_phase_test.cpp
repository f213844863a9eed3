// The phase test on denominators with known responses, and the phase convention it reads.
#include "ComplexPhase.h"
#include "LocalEffect.h"
#include "PhaseFall.h"
#include "PlugIn.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr double kFullPi = 3.141592653589793;

// First pair (i, i + 1), i >= 1, that rises within one sign of zero; -1 when none.
int FirstRisingPair(const double* phase)
{
    for (int i = 1; i + 1 < PHASE_BINS; ++i) {
        const bool bothPositive = phase[i] >= 0 && phase[i + 1] >= 0;
        const bool bothNegative = phase[i] < 0 && phase[i + 1] < 0;
        if (phase[i] < phase[i + 1] && (bothPositive || bothNegative))
            return i;
    }
    return -1;
}

std::vector<double> Denominator(double a60)
{
    std::vector<double> a(FILTER_ORDER + 1, 0.0);
    a[0] = 1.0;
    a[60] = a60;
    return a;
}

TEST(PhaseTest, KnownDenominators)
{
    struct Case {
        double a60;
        uint8_t passes;
        int firstRisingPair;
    } cases[] = {
        {0.0, 1, -1},   // numerator z^-60: a pure delay
        {0.5, 1, -1},   // poles inside the unit circle
        {2.0, 0, 1},    // poles outside
        {1.01, 0, 1},
    };
    LocalEffect effect(48000);
    for (const Case& c : cases) {
        const std::vector<double> a = Denominator(c.a60);
        EXPECT_EQ(c.passes, effect->CheckPhase(a.data())) << c.a60;
        EXPECT_EQ(c.firstRisingPair, FirstRisingPair(effect->numeratorSpectrum)) << c.a60;
    }
}

TEST(PhaseTest, PureDelayPhaseFallsBySixtyBinsWorth)
{
    LocalEffect effect(48000);
    const std::vector<double> a = Denominator(0.0);
    ASSERT_EQ(1, effect->CheckPhase(a.data()));
    const double* phase = effect->numeratorSpectrum;
    const double step = 60 * 2 * kFullPi / PHASE_FFT_POINTS;
    int jumps = 0;
    for (int k = 1; k < PHASE_BINS; ++k) {
        const double d = phase[k] - phase[k - 1];
        if (d > 0) {
            ++jumps;  // wraps up across -pi/2
            EXPECT_NEAR(2 * kFullPi - step, d, 1e-9) << k;
            EXPECT_LT(phase[k - 1], 0.0);
            EXPECT_GT(phase[k], 0.0);
        } else {
            EXPECT_NEAR(-step, d, 1e-9) << k;
        }
    }
    EXPECT_EQ(30, jumps);  // 60 turns over the full circle, 30 up to half the sample rate
}

TEST(PhaseTest, LeavesTheTimeArraysAsBuilt)
{
    LocalEffect effect(48000);
    std::vector<double> a(FILTER_ORDER + 1);
    for (int j = 0; j <= FILTER_ORDER; ++j)
        a[j] = j == 0 ? 1.0 : 0.01 * j;
    effect->CheckPhase(a.data());
    for (int j = 0; j <= FILTER_ORDER; ++j) {
        EXPECT_EQ(a[j], effect->denominatorTime[j]);
        EXPECT_EQ(a[60 - j], effect->numeratorTime[j]);
    }
    for (int j = FILTER_ORDER + 1; j < PHASE_FFT_POINTS; ++j) {
        ASSERT_EQ(0.0, effect->denominatorTime[j]) << j;
        ASSERT_EQ(0.0, effect->numeratorTime[j]) << j;
    }
}

TEST(PhaseTest, ZeroDenominatorBinsNeverFail)
{
    // An all-zero denominator has only zero bins: every response and phase is NaN, and a
    // comparison with NaN never fails a pair.
    LocalEffect effect(48000);
    std::vector<double> a(FILTER_ORDER + 1, 0.0);
    EXPECT_EQ(1, effect->CheckPhase(a.data()));
    EXPECT_TRUE(std::isnan(effect->numeratorSpectrum[5]));
}

// Phases that fall steadily below zero, with one change each; a 4097th value past the end
// would fail with the last phase if it were read.
TEST(PhaseFall, PairsFromOneToTheLastWithinOneSign)
{
    struct Case {
        const char* what;
        int index;
        double value;
        int index2;
        double value2;
        uint8_t falls;
    };
    const double base = -0.1, step = 1e-4;  // phase[i] = base - step * i
    auto at = [&](int i) { return base - step * i; };
    const Case cases[] = {
        {"steady fall", 0, at(0), 0, at(0), 1},
        {"rise from bin 0 to 1", 0, at(1) - 1.0, 0, at(1) - 1.0, 1},
        {"rise within the negatives", 2000, at(1999) + 0.01, 2000, at(1999) + 0.01, 0},
        {"rise at the first pair", 2, at(1) + 0.01, 2, at(1) + 0.01, 0},
        {"rise at the last pair", 4095, at(4094) + 0.01, 4095, at(4094) + 0.01, 0},
        {"equal neighbours", 1000, at(999), 4095, at(4094), 1},
        {"rise from negative to zero", 3000, 0.0, 3000, 0.0, 1},
        {"rise from zero to positive", 3000, 0.0, 3001, 0.25, 0},
        {"rise within the positives", 3000, 0.5, 3001, 0.75, 0},
        {"fall within the positives", 3000, 0.75, 3001, 0.5, 1},
        {"jump up across -pi/2 to a positive", 3500, 3 * HALF_PI - 0.01, 3500, 3 * HALF_PI - 0.01, 1},
        {"rise hidden behind a NaN", 100, NAN, 101, at(99) + 0.01, 1},
        {"last phase positive", 4095, 0.5, 4095, 0.5, 1},
    };
    for (const Case& c : cases) {
        std::vector<double> phases(PHASE_BINS + 1);
        for (int i = 0; i < PHASE_BINS; ++i)
            phases[i] = at(i);
        phases[PHASE_BINS] = 1.0;  // past the end
        phases[c.index] = c.value;
        phases[c.index2] = c.value2;
        EXPECT_EQ(c.falls, PhaseFallsWithinSign(phases.data())) << c.what;
    }
}

TEST(ComplexPhase, Convention)
{
    struct Case {
        double re, im, phase;
    } cases[] = {
        {0.0, 1.0, HALF_PI},
        {0.0, 0.0, -HALF_PI},
        {-0.0, 0.0, -HALF_PI},
        {-0.0, 2.0, HALF_PI},
        {0.0, -1.0, -HALF_PI},
        {0.0, NAN, -HALF_PI},
        {-1.0, 0.0, PI},
        {1.0, -1.0, std::atan(-1.0)},
        {-1.0, -1.0, PI + std::atan(1.0)},
        {-1.0, 1.0, PI + std::atan(-1.0)},
        {2.0, 0.0, 0.0},
        {2.0, -0.0, -0.0},  // atan(-0) is -0 and stays so
        {-3.0, 0.0, PI},    // atan(-0) + pi
    };
    std::vector<Complex64> values(PHASE_BINS, Complex64{1.0, 0.0});
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
        values[i] = {cases[i].re, cases[i].im};
    values[PHASE_BINS - 1] = {NAN, 1.0};
    std::vector<double> phases(PHASE_BINS + 1, 99.0);
    ComplexPhase(values.data(), phases.data());
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        EXPECT_DOUBLE_EQ(cases[i].phase, phases[i]) << cases[i].re << " " << cases[i].im;
        EXPECT_EQ(std::signbit(cases[i].phase), std::signbit(phases[i])) << cases[i].re << " " << cases[i].im;
    }
    EXPECT_TRUE(std::isnan(phases[PHASE_BINS - 1]));
    EXPECT_EQ(99.0, phases[PHASE_BINS]);  // exactly 4096 values
}

}  // namespace
