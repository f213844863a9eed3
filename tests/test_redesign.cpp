// The redesign's hand-over to the running filter and what the host sees of it.
#include "DesignChecks.h"
#include "ModuleFloatEnvironment.h"
#include "HostCalls.h"
#include "LocalEffect.h"
#include "PlugIn.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// 60 degrees, 1000 Hz, Q 5 at 44.1 kHz: a design with a pole just outside the unit circle.
void SetUnstableSetting(PlugIn& effect)
{
    effect.sampleRate = 44100;
    effect.centralFreq = 1000;
    effect.qFactor = 5;
    effect.angleDeg = 60;
    effect.angleRad = 60 * PI / 180;
    effect.ComputeRange(1000, 5);
}

void SetSetting(PlugIn& effect, double frequency, double q, double degrees)
{
    effect.centralFreq = frequency;
    effect.qFactor = q;
    effect.angleDeg = degrees;
    effect.angleRad = degrees * PI / 180;
    effect.ComputeRange(frequency, q);
}

std::vector<double> Filter(PlugIn& effect, std::vector<double> input)
{
    std::vector<double> output(input.size());
    IirFilter(input.data(), output.data(), static_cast<int>(input.size()), effect.iirState);
    return output;
}

void ExpectRequestsOfOneRedesign(const LocalEffect& effect)
{
    ASSERT_EQ(3u, effect.requests.size());
    const int codes[3] = {HOST_BEGIN_UPDATE, HOST_PARAMETER_CHANGED, HOST_END_UPDATE};
    const int as[3] = {0, PARAM_CURRENT_VALUE, 0};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(codes[i], effect.requests[i].code) << i;
        EXPECT_EQ(as[i], effect.requests[i].a) << i;
        EXPECT_EQ(0, effect.requests[i].b) << i;
        EXPECT_EQ(static_cast<KYEffect*>(effect.get()), effect.requests[i].effect) << i;
    }
}

// The delay line that the filter before left is not kept: the new filter's is rebuilt from
// the recent input, as if it had been running over it.
TEST(Redesign, SuccessRePrimesTheDelayLineFromTheRecentInput)
{
    LocalEffect effect(48000);
    effect->Start();
    std::vector<double> recent(300);
    for (size_t i = 0; i < recent.size(); ++i)
        recent[i] = std::sin(0.37 * static_cast<double>(i)) * 0.5;
    ProcessBlock(*effect, recent);
    std::vector<double> impulse(64, 0.0);
    impulse[0] = 1.0;
    Filter(*effect, impulse);  // the delay line now holds more than the recent input
    effect.requests.clear();

    SetSetting(*effect, 2000, 2, -45);
    effect->Redesign();
    ExpectRequestsOfOneRedesign(effect);
    EXPECT_EQ(0, effect->unstable);
    EXPECT_EQ(1, effect->valid);
    EXPECT_EQ(effect->angleRad, effect->shownAngle);
    EXPECT_EQ(effect->rangeLow, effect->shownLow);
    EXPECT_EQ(effect->rangeHigh, effect->shownHigh);

    IirState* fresh = nullptr;
    IirCreate(&fresh, effect->coefficients, FILTER_ORDER, nullptr);
    std::vector<double> discarded(300);
    {
        ModuleFloatEnvironment environment(ModuleFloatEnvironment::FLUSH_SUBNORMALS);
        IirFilter(recent.data(), discarded.data(), 300, fresh);
    }
    std::vector<double> expectedTail(64);
    IirFilter(std::vector<double>(64, 0.0).data(), expectedTail.data(), 64, fresh);
    IirDestroy(fresh);
    const std::vector<double> tail = Filter(*effect, std::vector<double>(64, 0.0));
    EXPECT_EQ(expectedTail, tail);
    double energy = 0;
    for (double v : tail)
        energy += v * v;
    EXPECT_GT(energy, 1e-6);
    effect->Stop();
}

TEST(Redesign, FailureInstallsTheIdentityAndClearsTheDelayLine)
{
    LocalEffect effect(44100);
    std::vector<double> impulse(64, 0.0);
    impulse[0] = 1.0;
    Filter(*effect, impulse);
    effect.requests.clear();

    SetUnstableSetting(*effect);
    effect->Redesign();
    ExpectRequestsOfOneRedesign(effect);
    EXPECT_EQ(1, effect->unstable);
    EXPECT_TRUE(HoldsNoUsableDesign(*effect));

    for (double v : Filter(*effect, std::vector<double>(64, 0.0)))
        ASSERT_EQ(0.0, v);
    const std::vector<double> ramp = {1, 2, 3, 4, 5};
    EXPECT_EQ(ramp, Filter(*effect, ramp));

    // A later good design takes over again.
    SetSetting(*effect, 1000, 1, 90);
    effect->Redesign();
    EXPECT_EQ(0, effect->unstable);
    EXPECT_NE(0.0, effect->shownAngle);
}

TEST(Redesign, UsesTheStoredBandEdgesWithTheCurrentRate)
{
    LocalEffect effect(48000);
    const double low = effect->rangeLow, high = effect->rangeHigh;
    effect->OnInfoChanged(44100, INFO_SAMPLE_RATE);
    effect->Redesign();
    EXPECT_EQ(low, effect->rangeLow);
    EXPECT_EQ(high, effect->rangeHigh);
    EXPECT_EQ(6, effect->gridCount[0]);  // the 44.1 kHz grid of the default band
    EXPECT_EQ(12, effect->gridCount[1]);
}

// A host that looks at the instance when the update opens, and answers the update's close.
PlugIn* watched = nullptr;
struct AtBeginUpdate {
    double shownAngle = -1, coefficient0 = -1;
    uint8_t unstable = 9;
} atBegin;

int __cdecl WatchingHost(KYEffect*, int code, int a, intptr_t)
{
    if (code == HOST_GET_INFO && a == INFO_SAMPLE_RATE)
        return 44100;
    if (code == HOST_BEGIN_UPDATE && watched)
        atBegin = {watched->shownAngle, watched->coefficients[0], watched->unstable};
    return code == HOST_END_UPDATE ? 77 : 0;
}

TEST(Redesign, OutcomeIsWrittenBeforeTheUpdateOpens)
{
    PlugIn* effect = new PlugIn(&WatchingHost, 0, nullptr);
    watched = effect;
    SetUnstableSetting(*effect);
    EXPECT_EQ(77, effect->Redesign());
    EXPECT_EQ(0.0, atBegin.shownAngle);
    EXPECT_EQ(1.0, atBegin.coefficient0);
    EXPECT_EQ(1, atBegin.unstable);
    watched = nullptr;
    effect->ScalarDeletingDestructor(1);
}

}  // namespace
