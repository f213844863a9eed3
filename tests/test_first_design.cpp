// The design that a new instance makes while it is built.
#include "DesignChecks.h"
#include "EffectHost.h"
#include "LocalEffect.h"
#include "ModulePath.h"
#include "PlugIn.h"
#include "ReferenceRecursion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Builds fresh instances at usable sample rates and at rate 0, then checks what the constructor
// told the host and which filter it left in force. Two views complement each other: a hosted
// module shows the requests as a host receives them, while instances built directly in the test
// expose coefficients, filter state and flags. A rate of 0 drives the failing path, which must
// still leave a working filter and send no message.
TEST(FirstDesign, ThroughTheModuleSendsTheDelayLine)
{
    host::EffectModule module(MorvModulePath());
    ASSERT_TRUE(module.Loaded());
    for (int rate : {44100, 48000, 96000}) {
        host::HostRecorder::Settings settings;
        settings.sampleRate = rate;
        host::HostedEffect effect(module, settings);
        ASSERT_NE(nullptr, effect.Effect());
        // Stops here with fewer than two requests, because the checks below index the first two.
        ASSERT_GE(effect.requests.size(), 2u);
        EXPECT_EQ(host::kGetInfo, effect.requests[0].code);
        EXPECT_EQ(host::kMessage, effect.requests[1].code) << rate;
        EXPECT_EQ("Delay (Sample): 59.014600", effect.requests[1].text) << rate;
        EXPECT_EQ(effect.Effect(), effect.requests[1].effect);
        EXPECT_EQ(1u, host::CountRequests(effect.requests, host::kMessage));
    }
}

// What the host hears while an instance is built, and that none of it reaches a panel yet.
struct ConstructionRequest {
    KYEffect* effect;
    int code, a;
    intptr_t b;
    // Sampled while the request is being handled; once the constructor has returned the panel
    // exists and the order could no longer be seen.
    bool panelExists;
};
// The host callback is a plain function without a context argument, so its log and its answer live
// at namespace scope; each case resets both before building an instance.
std::vector<ConstructionRequest> construction;
int constructionRate = 0;

int __cdecl ConstructionHost(KYEffect* effect, int code, int a, intptr_t b)
{
    construction.push_back({effect, code, a, b, static_cast<PlugIn*>(effect)->panel != nullptr});
    // Only the sample rate query gets a real answer; everything else gets 0.
    return code == HOST_GET_INFO && a == INFO_SAMPLE_RATE ? constructionRate : 0;
}

TEST(FirstDesign, RequestsOfConstructionInOrderBeforeThePanel)
{
    struct Case {
        int sampleRate;
        bool message;  // the first design succeeds
    };
    for (const Case& c : {Case{48000, true}, Case{44100, true}, Case{0, false}}) {
        construction.clear();
        constructionRate = c.sampleRate;
        PlugIn* effect = new PlugIn(&ConstructionHost, 0, nullptr);
        std::vector<std::vector<intptr_t>> expected = {{HOST_GET_INFO, INFO_SAMPLE_RATE, 1}};
        if (c.message)
            expected.push_back({HOST_MESSAGE, 0});
        // These three notifications are expected whether or not the design succeeded; a success
        // only puts the message ahead of them.
        expected.push_back({HOST_PARAMETER_CHANGED, PARAM_CURRENT_VALUE, 0});
        expected.push_back({HOST_PARAMETER_CHANGED, PARAM_ANGLE, 0});
        expected.push_back({HOST_PARAMETER_CHANGED, PARAM_BYPASS, 0});
        std::vector<std::vector<intptr_t>> heard;
        for (const ConstructionRequest& r : construction) {
            EXPECT_EQ(static_cast<KYEffect*>(effect), r.effect) << c.sampleRate;
            EXPECT_FALSE(r.panelExists) << "code " << r.code << " at " << c.sampleRate;
            // A message is compared without its b, so its entry has two elements where the others
            // have three.
            if (r.code == HOST_MESSAGE)
                heard.push_back({r.code, r.a});
            else
                heard.push_back({r.code, r.a, r.b});
        }
        EXPECT_EQ(expected, heard) << c.sampleRate;
        EXPECT_NE(nullptr, effect->panel);
        // Bit 0 of the argument asks for the memory to be freed as well as the object destroyed.
        effect->ScalarDeletingDestructor(1);
    }
}

TEST(FirstDesign, DefaultDesignIsInForce)
{
    LocalEffect effect(48000);
    EXPECT_EQ(0, effect->unstable);
    EXPECT_EQ(1, effect->valid);
    EXPECT_EQ(HALF_PI, effect->shownAngle);
    // The band edges lie a factor of the square root of 3 either side of 1000 Hz, about 577.35 and
    // 1732.05 Hz, so their ratio is 3.
    EXPECT_NEAR(1000 / std::sqrt(3.0), effect->shownLow, 1e-9);
    EXPECT_NEAR(1000 * std::sqrt(3.0), effect->shownHigh, 1e-9);
    EXPECT_EQ(effect->rangeLow, effect->shownLow);
    EXPECT_EQ(effect->rangeHigh, effect->shownHigh);
    const double* c = effect->coefficients;
    EXPECT_EQ(1.0, c[61]);
    EXPECT_EQ(1.0, c[60]);
    // The two halves mirror each other exactly, from c[0] with c[121] to c[60] with c[61], which
    // covers all 122 coefficients.
    for (int k = 0; k <= 60; ++k)
        EXPECT_EQ(c[k], c[121 - k]);
    ASSERT_NE(nullptr, effect->iirState);
    ASSERT_NE(nullptr, effect->fftSpec);
    // The workspace solves the largest system: 3 min(M,N) + max(2 min(M,N), max(M,N), 1).
    EXPECT_GE(effect->lsWorkSize, 421);

    // The running filter starts from a zero delay line with the designed coefficients.
    double impulse[200] = {1.0}, out[200];
    IirFilter(impulse, out, 200, effect->iirState);
    // The reference recursion runs on the same coefficients in higher precision, so a wrong state
    // or coefficient order shows up as a difference.
    const std::vector<double> expected = ImpulseResponseInLongDouble(c, FILTER_ORDER, 200);
    for (int n = 0; n < 200; ++n)
        EXPECT_NEAR(expected[n], out[n], 1e-9) << n;
}

TEST(FirstDesign, FailedDesignLeavesTheIdentityAndNoMessage)
{
    host::EffectModule module(MorvModulePath());
    ASSERT_TRUE(module.Loaded());
    host::HostRecorder::Settings settings;
    settings.sampleRate = 0;  // no usable band: the design fails
    host::HostedEffect hosted(module, settings);
    ASSERT_NE(nullptr, hosted.Effect());
    EXPECT_EQ(0u, host::CountRequests(hosted.requests, host::kMessage));

    LocalEffect effect(0);
    EXPECT_EQ(1, effect->unstable);
    EXPECT_TRUE(HoldsNoUsableDesign(*effect));
    double ramp[4] = {1, 2, 3, 4}, out[4];
    // An exact match from the first sample rules out both a gain and a delay: 1, 2, 3, 4 must come
    // out as 1, 2, 3, 4.
    IirFilter(ramp, out, 4, effect->iirState);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(ramp[i], out[i]);
    EXPECT_EQ(0u, host::CountRequests(effect.requests, HOST_MESSAGE));
}

}  // namespace
