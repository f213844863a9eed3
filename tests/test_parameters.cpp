// Setting, reading and stepping parameters in-process: the clamps, what the host hears, the
// status text and the step proposals.
#include "HostCalls.h"
#include "LocalEffect.h"
#include "ParameterRecords.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

using Heard = std::vector<std::pair<int, int>>;  // (code, a) of each request

// Keeps only code and a, in order, so one comparison checks the number, order and targets of the
// requests. Tests clear the list first to leave out those of construction.
Heard HeardSince(const LocalEffect& effect, size_t from = 0)
{
    Heard heard;
    for (size_t i = from; i < effect.requests.size(); ++i)
        heard.emplace_back(effect.requests[i].code, effect.requests[i].a);
    return heard;
}

// What one accepted change of a numeric parameter sends: its notice, then the redesign's three.
Heard ChangeOf(int id)
{
    // The status text's notice stands between the begin and end of an update. A setter called
    // directly sends only the first of these four.
    return {{HOST_PARAMETER_CHANGED, id},
            {HOST_BEGIN_UPDATE, 0},
            {HOST_PARAMETER_CHANGED, PARAM_CURRENT_VALUE},
            {HOST_END_UPDATE, 0}};
}

// Builds the uncut text for comparison. The 4096 bytes hold even three values of DBL_MAX size,
// about 312 characters each.
std::string Formatted(double angleRad, double low, double high)
{
    std::vector<char> text(4096);
    std::snprintf(text.data(), text.size(), "Angle %.1f deg  -  Range [%.1f - %.1f] Hz", angleRad / PI * 180.0,
                  low, high);
    return text.data();
}

TEST(Parameters, CentralFreqClampsToTheRateBoundThenToTen)
{
    struct Case {
        int rate;
        double value;
        double stored;
    };
    // The stored 15920 and 3980 are 0.4975 of their rates. At 44100 that would be 21939.75, so the
    // fixed 20000 wins. At 20 Hz it is 9.95, and because the floor of ten is applied last, even 15
    // ends up as 10.
    const Case cases[] = {
        {44100, 25000, 20000}, {32000, 25000, 15920}, {8000, 25000, 3980}, {44100, 5, 10},
        {44100, 1500, 1500},   {44100, kInf, 20000},  {44100, -kInf, 10},  {20, 25000, 10},
        {20, 5, 10},           {20, 15, 10},          {20, -3, 10},        {20, kInf, 10},
        {10, 500, 10},
    };
    for (const Case& c : cases) {
        LocalEffect effect(c.rate);
        effect.requests.clear();
        EXPECT_EQ(1, effect->SetCentralFreq(c.value)) << c.rate << " Hz, " << c.value;
        EXPECT_DOUBLE_EQ(c.stored, effect->centralFreq) << c.rate << " Hz, " << c.value;
        // A direct setter call sends its own notice and nothing of the redesign.
        EXPECT_EQ((Heard{{HOST_PARAMETER_CHANGED, PARAM_CENTRAL_FREQ}}), HeardSince(effect));
    }
}

TEST(Parameters, AngleAndQClampToTheirRanges)
{
    struct Case {
        int id;
        double value;
        double stored;
    };
    // The limits themselves are allowed, as -180 shows. Infinities are clamped like other values
    // out of range.
    const Case cases[] = {
        {PARAM_ANGLE, 200, 180},   {PARAM_ANGLE, -200, -180},   {PARAM_ANGLE, 45, 45},
        {PARAM_ANGLE, kInf, 180},  {PARAM_ANGLE, -kInf, -180},  {PARAM_ANGLE, -180, -180},
        {PARAM_Q_FACTOR, 0.2, 0.5}, {PARAM_Q_FACTOR, 12, 10},   {PARAM_Q_FACTOR, 3, 3},
        {PARAM_Q_FACTOR, kInf, 10}, {PARAM_Q_FACTOR, -kInf, 0.5}, {PARAM_Q_FACTOR, 0, 0.5},
    };
    for (const Case& c : cases) {
        LocalEffect effect;
        effect.requests.clear();
        const int taken = c.id == PARAM_ANGLE ? effect->SetAngle(c.value) : effect->SetQFactor(c.value);
        EXPECT_EQ(1, taken) << c.id << ": " << c.value;
        const double stored = c.id == PARAM_ANGLE ? effect->angleDeg : effect->qFactor;
        EXPECT_EQ(c.stored, stored) << c.id << ": " << c.value;
        EXPECT_EQ((Heard{{HOST_PARAMETER_CHANGED, c.id}}), HeardSince(effect));
        if (c.id == PARAM_ANGLE) {
            // Compared exactly, so the order counts: multiplying by PI first and then dividing by
            // 180 may round differently from multiplying by a ready-made factor.
            EXPECT_EQ(c.stored * PI / 180.0, effect->angleRad);
        }
    }
}

TEST(Parameters, AngleAtTheLimitIsThePiOfTheSystem)
{
    LocalEffect effect;
    effect->SetAngle(200);
    // This literal has fewer digits than the double nearest to pi, 3.141592653589793. The
    // comparison is exact, so a full-precision pi in the conversion would fail here.
    EXPECT_EQ(3.14159265358979, effect->angleRad);
    effect->SetAngle(-200);
    EXPECT_EQ(-3.14159265358979, effect->angleRad);
}

TEST(Parameters, SetterStoresBeforeItNotifies)
{
    // A host that reads the parameter back while the notice runs sees the new value and edges.
    struct Probe {
        PlugIn* effect = nullptr;
        std::vector<double> seen;
    };
    // Static because the callback is passed as a plain function pointer: its lambda can't capture,
    // but it can use a static local.
    static Probe probe;
    auto callback = [](KYEffect*, int code, int a, intptr_t) -> int {
        // The callback must answer these queries with usable values, a rate and a block size,
        // since the effect may ask while it is being built.
        if (code == HOST_GET_INFO)
            return a == INFO_SAMPLE_RATE ? 48000 : 512;
        // The pointer is null until construction has returned, so earlier notices are not followed
        // into a half-built object.
        if (code == HOST_PARAMETER_CHANGED && probe.effect) {
            double value = 0;
            probe.effect->GetParameter(a, &value);
            probe.seen = {value, probe.effect->rangeLow, probe.effect->rangeHigh, probe.effect->angleRad};
        }
        return 0;
    };
    PlugIn* effect = new PlugIn(callback, 0, nullptr);
    probe.effect = effect;
    struct Case {
        int id;
        double value;
    };
    // All three values are out of range, so a notice sent before clamping would show the raw
    // value, for example 25000 instead of 20000.
    for (const Case& c : {Case{PARAM_CENTRAL_FREQ, 25000}, Case{PARAM_Q_FACTOR, 0.1}, Case{PARAM_ANGLE, -300}}) {
        probe.seen.clear();
        if (c.id == PARAM_CENTRAL_FREQ)
            effect->SetCentralFreq(c.value);
        else if (c.id == PARAM_Q_FACTOR)
            effect->SetQFactor(c.value);
        else
            effect->SetAngle(c.value);
        double now = 0;
        effect->GetParameter(c.id, &now);
        // State after the setter has returned must equal what the callback saw. A range edge or
        // radian value computed after the notice would differ.
        EXPECT_EQ((std::vector<double>{now, effect->rangeLow, effect->rangeHigh, effect->angleRad}), probe.seen)
            << "id " << c.id;
    }
    // Cleared first, so that a notice during destruction would not reach the dying object through
    // the probe.
    probe.effect = nullptr;
    // The argument 1 asks the destructor to free the memory as well, which is why no delete
    // follows.
    effect->ScalarDeletingDestructor(1);
}

TEST(Parameters, ValueEqualToTheStoredOneDoesNothing)
{
    LocalEffect effect;
    effect.requests.clear();
    // 90, 1000 and 1 are the defaults. Equality makes the setter return 0, and SetDouble then
    // triggers no redesign either.
    EXPECT_EQ(0, effect->SetAngle(90));
    EXPECT_EQ(0, effect->SetCentralFreq(1000));
    EXPECT_EQ(0, effect->SetQFactor(1));
    SetDouble(*effect, PARAM_ANGLE, 90);
    SetDouble(*effect, PARAM_CENTRAL_FREQ, 1000);
    SetDouble(*effect, PARAM_Q_FACTOR, 1);
    EXPECT_TRUE(effect.requests.empty());
    EXPECT_EQ(90.0, effect->angleDeg);
    EXPECT_EQ(HALF_PI, effect->angleRad);
}

TEST(Parameters, NaNIsIgnoredBySettersAndSetParameter)
{
    LocalEffect effect;
    const double low = effect->rangeLow, high = effect->rangeHigh;
    effect.requests.clear();
    EXPECT_EQ(0, effect->SetAngle(kNaN));
    EXPECT_EQ(0, effect->SetCentralFreq(kNaN));
    EXPECT_EQ(0, effect->SetQFactor(kNaN));
    // The negated NaN has the other sign bit, so both signs are covered. NaN compares unequal even
    // to itself, so the test for an unchanged value alone would not stop it.
    for (int id : {PARAM_ANGLE, PARAM_CENTRAL_FREQ, PARAM_Q_FACTOR})
        SetDouble(*effect, id, -kNaN);
    EXPECT_TRUE(effect.requests.empty());
    EXPECT_EQ(90.0, effect->angleDeg);
    EXPECT_EQ(HALF_PI, effect->angleRad);
    EXPECT_EQ(1000.0, effect->centralFreq);
    EXPECT_EQ(1.0, effect->qFactor);
    // A NaN that slipped into the design would spread to the edges, so they are checked besides
    // the parameters.
    EXPECT_EQ(low, effect->rangeLow);
    EXPECT_EQ(high, effect->rangeHigh);
}

TEST(Parameters, ChangedValueNotifiesThenRedesigns)
{
    struct Case {
        int id;
        double value;
    };
    for (const Case& c : {Case{PARAM_ANGLE, 30}, Case{PARAM_CENTRAL_FREQ, 2500}, Case{PARAM_Q_FACTOR, 2}}) {
        LocalEffect effect;
        effect.requests.clear();
        // Set through SetDouble rather than the setter, which brings the redesign's three requests
        // after the notice.
        SetDouble(*effect, c.id, c.value);
        EXPECT_EQ(ChangeOf(c.id), HeardSince(effect)) << "id " << c.id;
    }
}

TEST(Parameters, OutOfRangeValueThatClampsToTheStoredOneStillCounts)
{
    LocalEffect effect(44100);
    effect.requests.clear();
    SetDouble(*effect, PARAM_CENTRAL_FREQ, 25000);
    // The unchanged test looks at the incoming value, not the clamped one. 25000 differs from the
    // stored 20000, so the second call sends all four requests again.
    SetDouble(*effect, PARAM_CENTRAL_FREQ, 25000);
    Heard twice = ChangeOf(PARAM_CENTRAL_FREQ);
    const Heard once = twice;
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(twice, HeardSince(effect));
    EXPECT_EQ(20000.0, effect->centralFreq);
}

TEST(Parameters, BypassIsOnOnlyForTheByteOneAndAlwaysNotified)
{
    struct Case {
        uint8_t byte;
        uint8_t stored;
    };
    LocalEffect effect;
    // Repeated values are deliberate: the second 1 and the second 0 must notify again. 2 and 255
    // store 0, so this is not a test for nonzero.
    for (const Case& c : {Case{1, 1}, Case{1, 1}, Case{2, 0}, Case{0, 0}, Case{0, 0}, Case{255, 0}, Case{1, 1}}) {
        effect.requests.clear();
        SetByte(*effect, PARAM_BYPASS, c.byte);
        EXPECT_EQ(c.stored, effect->bypass) << int(c.byte);
        EXPECT_EQ((Heard{{HOST_PARAMETER_CHANGED, PARAM_BYPASS}}), HeardSince(effect)) << int(c.byte);
        // Two bytes, to show that the read writes exactly one and leaves its neighbour at 0xEE.
        uint8_t read[2] = {0xEE, 0xEE};
        EXPECT_EQ(1, effect->GetParameter(PARAM_BYPASS, read));
        EXPECT_EQ(c.stored, read[0]);
        EXPECT_EQ(0xEE, read[1]);
    }
}

TEST(Parameters, BypassReadsZeroForAnyByteButOne)
{
    LocalEffect effect;
    // Written straight to the field because SetParameter would turn the 2 into 0. The read must do
    // the same conversion by itself.
    effect->bypass = 2;  // as a restored state may leave it
    uint8_t read = 0xEE;
    EXPECT_EQ(1, effect->GetParameter(PARAM_BYPASS, &read));
    EXPECT_EQ(0, read);
}

TEST(Parameters, HiddenValueIsStoredAndNotifiedEvenWhenUnchanged)
{
    LocalEffect effect;
    // Unlike the other numeric parameters, this one accepts NaN and repeated values, and it causes
    // no redesign.
    for (double value : {3.5, 3.5, 0.0, kNaN}) {
        effect.requests.clear();
        SetDouble(*effect, PARAM_HIDDEN_VALUE, value);
        EXPECT_EQ((Heard{{HOST_PARAMETER_CHANGED, PARAM_HIDDEN_VALUE}}), HeardSince(effect));
        double read = -1;
        EXPECT_EQ(1, effect->GetParameter(PARAM_HIDDEN_VALUE, &read));
        // Compared as bytes, since a NaN read back correctly would still fail an equality test.
        EXPECT_EQ(0, std::memcmp(&value, &read, sizeof read));
    }
}

TEST(Parameters, UnknownIdsAndCurrentValueAreNotSet)
{
    LocalEffect effect;
    effect.requests.clear();
    for (int id : {int(PARAM_CURRENT_VALUE), 0, 2, 4, 9, -1, 100}) {
        // 123 differs from every default, so a value stored under a wrong id would show in the
        // checks below.
        double value = 123.0;
        effect->SetParameter(id, &value, 0);
    }
    EXPECT_TRUE(effect.requests.empty());
    EXPECT_EQ(90.0, effect->angleDeg);
    EXPECT_EQ(1000.0, effect->centralFreq);
    EXPECT_EQ(1.0, effect->qFactor);
    EXPECT_EQ(0, effect->bypass);
    EXPECT_EQ(0.0, effect->hiddenValue);
}

TEST(Parameters, GetParameterWritesKnownIdsAndLeavesOthersAlone)
{
    LocalEffect effect;
    effect->SetAngle(-45.5);
    effect->SetCentralFreq(440);
    effect->SetQFactor(4);
    effect->hiddenValue = 7.25;
    const std::pair<int, double> known[] = {
        {PARAM_ANGLE, -45.5}, {PARAM_CENTRAL_FREQ, 440}, {PARAM_Q_FACTOR, 4}, {PARAM_HIDDEN_VALUE, 7.25}};
    for (const auto& k : known) {
        double read = 0;
        EXPECT_EQ(1, effect->GetParameter(k.first, &read));
        EXPECT_EQ(k.second, read);
    }
    // Current Value is absent from this list because it can be read: it yields text, not a double.
    for (int id : {2, 4, 0, 9, -1, 100}) {
        // Large enough for the status text, so that an id wrongly answered with text would be
        // caught by the pattern instead of running past the buffer.
        unsigned char buffer[PARAM_TEXT_SIZE];
        std::memset(buffer, 0xA5, sizeof buffer);
        EXPECT_EQ(0, effect->GetParameter(id, buffer)) << id;
        for (unsigned char byte : buffer)
            ASSERT_EQ(0xA5, byte) << "id " << id;
    }
}

TEST(Parameters, StatusTextOfTheDefaultDesign)
{
    LocalEffect effect;
    EXPECT_EQ("Angle 90.0 deg  -  Range [577.4 - 1732.1] Hz", StatusText(*effect));
}

TEST(Parameters, StatusTextFollowsTheShownValues)
{
    struct Case {
        double angle, low, high;
        std::string text;
    };
    // The warning depends on the edges alone: it appears when both are zero, negative zero
    // included, whatever the angle. One nonzero edge is enough for the normal text.
    const Case cases[] = {
        {HALF_PI, 0, 0, "WARNING: Unstable Coefficients!"},
        {0, 0, 0, "WARNING: Unstable Coefficients!"},
        {1.0, -0.0, 0.0, "WARNING: Unstable Coefficients!"},
        {HALF_PI, 0, 1732.0508, "Angle 90.0 deg  -  Range [0.0 - 1732.1] Hz"},
        {-PI, 577.35, 0, "Angle -180.0 deg  -  Range [577.4 - 0.0] Hz"},
        {0, 100, 200, "Angle 0.0 deg  -  Range [100.0 - 200.0] Hz"},
    };
    LocalEffect effect;
    for (const Case& c : cases) {
        // The text is made from the shown values, which are separate from the parameters, so the
        // test sets them directly without a redesign.
        effect->shownAngle = c.angle;
        effect->shownLow = c.low;
        effect->shownHigh = c.high;
        EXPECT_EQ(c.text, StatusText(*effect));
    }
}

TEST(Parameters, StatusTextTooLongForItsFieldIsCutAt511Characters)
{
    struct Case {
        double angle, low, high;
    };
    // The first two rows exceed the field: at -DBL_MAX each edge alone takes 312 characters. The
    // others fit, for example 439 characters for the two edges of 1e200.
    const Case cases[] = {
        {1e300, 1e300, DBL_MAX}, {-DBL_MAX, -DBL_MAX, -DBL_MAX}, {1.0, 1e200, 1e200},
        {kNaN, kInf, -kInf},     {1e160, 1e160, 1},
    };
    LocalEffect effect;
    for (const Case& c : cases) {
        effect->shownAngle = c.angle;
        effect->shownLow = c.low;
        effect->shownHigh = c.high;
        // The guard directly follows the text, so a write past the field's 512 bytes would change
        // it.
        struct {
            char text[PARAM_TEXT_SIZE];
            unsigned char guard[64];
        } field;
        // Filled with a nonzero pattern, so a terminating zero can only come from GetParameter.
        // The length check below fails if it is missing.
        std::memset(&field, 0x5A, sizeof field);
        EXPECT_EQ(1, effect->GetParameter(PARAM_CURRENT_VALUE, field.text));
        for (unsigned char byte : field.guard)
            ASSERT_EQ(0x5A, byte);
        const std::string text(field.text, strnlen(field.text, sizeof field.text));
        ASSERT_LT(text.size(), sizeof field.text);
        const std::string full = Formatted(c.angle, c.low, c.high);
        if (full.size() > 511) {
            EXPECT_EQ(511u, text.size());
            EXPECT_EQ(full.substr(0, 511), text);
        } else {
            EXPECT_EQ(full, text);
        }
    }
}

TEST(Parameters, StepRequiresTwoAndOne)
{
    LocalEffect effect;
    for (int id : {PARAM_ANGLE, PARAM_CENTRAL_FREQ, PARAM_Q_FACTOR, PARAM_BYPASS}) {
        // Only the pair 2 and 1 is accepted. Each row has at least one of them wrong, and {1, 2}
        // has them swapped.
        for (auto ab : {std::pair<int, int>{1, 1}, {2, 0}, {0, 0}, {1, 2}, {3, 1}}) {
            double value = 1.0;
            EXPECT_EQ(0, effect->StepParameter(ab.first, ab.second, id, &value));
            EXPECT_EQ(1.0, value);
        }
    }
}

TEST(Parameters, StepProposesTheNextValueBySignOnly)
{
    struct Case {
        int id;
        double stored;
        double direction;
        double proposed;
    };
    // Only the sign of the direction counts, so +5 moves an angle by one degree. Proposals are not
    // clamped: 180 gives 181, and Q 0.5 gives 0.4. Q moves by 0.1 below one and 0.5 above; at one
    // it goes up to 1.5 but down to 0.9. 0.9999995 is close enough to count as one and rises by
    // 0.5. A zero direction is left as it is.
    const Case cases[] = {
        {PARAM_ANGLE, 180, +5, 181},        {PARAM_ANGLE, 90, -3, 89},
        {PARAM_ANGLE, -180, -0.001, -181},  {PARAM_ANGLE, 90, 0, 0},
        {PARAM_CENTRAL_FREQ, 1000, +1, 1010}, {PARAM_CENTRAL_FREQ, 1000, -7, 990},
        {PARAM_CENTRAL_FREQ, 10, -1, 0},    {PARAM_CENTRAL_FREQ, 1000, -0.0, -0.0},
        {PARAM_Q_FACTOR, 0.9, +1, 1.0},     {PARAM_Q_FACTOR, 1, +1, 1.5},
        {PARAM_Q_FACTOR, 1, -1, 0.9},       {PARAM_Q_FACTOR, 2, -1, 1.5},
        {PARAM_Q_FACTOR, 10, +2, 10.5},     {PARAM_Q_FACTOR, 0.5, -1, 0.4},
        {PARAM_Q_FACTOR, 0.9999995, +1, 0.9999995 + 0.5}, {PARAM_Q_FACTOR, 2, 0, 0},
    };
    for (const Case& c : cases) {
        LocalEffect effect;
        // The fields are assigned directly, so the stored values reach the step without clamping
        // or notices.
        if (c.id == PARAM_ANGLE)
            effect->angleDeg = c.stored;
        else if (c.id == PARAM_CENTRAL_FREQ)
            effect->centralFreq = c.stored;
        else
            effect->qFactor = c.stored;
        effect.requests.clear();
        double value = c.direction;
        EXPECT_EQ(1, effect->StepParameter(2, 1, c.id, &value));
        EXPECT_EQ(c.proposed, value) << "id " << c.id << " from " << c.stored << " by " << c.direction;
        EXPECT_TRUE(effect.requests.empty());
        double stored = 0;
        effect->GetParameter(c.id, &stored);
        EXPECT_EQ(c.stored, stored) << "the proposal is not stored";
    }
}

TEST(Parameters, StepOfOtherIdsWritesNothing)
{
    LocalEffect effect;
    // Bypass and the hidden value can be set, yet neither can be stepped.
    for (int id : {int(PARAM_BYPASS), int(PARAM_CURRENT_VALUE), int(PARAM_HIDDEN_VALUE), 0, 2, 4, 9}) {
        double value = 1.0;
        EXPECT_EQ(0, effect->StepParameter(2, 1, id, &value)) << id;
        EXPECT_EQ(1.0, value);
    }
}

TEST(Parameters, QStepsUpFromHalfThroughTheHost)
{
    LocalEffect effect;
    SetDouble(*effect, PARAM_Q_FACTOR, 0.5);
    // Adding 0.1 repeatedly gathers rounding error, so the fifth value is just under one. It still
    // counts as one, and the next step is 0.5, giving 1.5 rather than about 1.1.
    const double expected[] = {0.6, 0.7, 0.7999999999999999, 0.8999999999999999, 0.9999999999999999, 1.5, 2.0};
    for (double next : expected) {
        double value = 1.0;
        ASSERT_EQ(1, effect->StepParameter(2, 1, PARAM_Q_FACTOR, &value));
        EXPECT_EQ(next, value);
        // The step only proposes. Without storing the value here, every round would propose 0.6
        // again.
        SetDouble(*effect, PARAM_Q_FACTOR, value);
        EXPECT_EQ(next, effect->qFactor);
    }
}

TEST(Parameters, TinyAngleIsZeroedAfterTheProposal)
{
    struct Case {
        double stored;
        double direction;
        double proposed;
        double after;
    };
    // A stored angle smaller than 1e-6 in magnitude becomes zero, but only after the proposal has
    // used it: 5e-7 proposes 1.0000005, not 1. Exactly 1e-6 is kept. The zeroing happens with a
    // zero direction too.
    const Case cases[] = {
        {5e-7, +1, 1.0000005, 0},
        {-5e-7, -1, -1.0000005, 0},
        {5e-7, 0, 0, 0},
        {1e-6, +1, 1.000001, 1e-6},
        {-1e-6, -1, -1.000001, -1e-6},
    };
    for (const Case& c : cases) {
        LocalEffect effect;
        effect->angleDeg = c.stored;
        const double radians = effect->angleRad;
        effect.requests.clear();
        double value = c.direction;
        EXPECT_EQ(1, effect->StepParameter(2, 1, PARAM_ANGLE, &value));
        EXPECT_EQ(c.proposed, value);
        EXPECT_EQ(c.after, effect->angleDeg);
        // Only the degrees are zeroed. The radians keep the value of the default 90, and nothing
        // is sent.
        EXPECT_EQ(radians, effect->angleRad);
        EXPECT_TRUE(effect.requests.empty());
    }
}

TEST(Parameters, EveryRegistrationSendsAllFive)
{
    LocalEffect effect;
    effect.requests.clear();
    effect->RegisterParameters();
    effect->RegisterParameters();
    ASSERT_EQ(10u, effect.requests.size());
    const char* names[] = {"Current Value", "Q Factor", "Central Freq", "Angle", "Bypass"};
    const int ids[] = {PARAM_CURRENT_VALUE, PARAM_Q_FACTOR, PARAM_CENTRAL_FREQ, PARAM_ANGLE, PARAM_BYPASS};
    // i % 5 folds the second round onto the first. Each round starts with Current Value, the only
    // one sent with a as 1.
    for (size_t i = 0; i < 10; ++i) {
        const host::Request& r = effect.requests[i];
        EXPECT_EQ(HOST_ADD_PARAMETER, r.code);
        EXPECT_EQ(i % 5 == 0 ? 1 : 0, r.a) << i;
        // The size must match before the bytes are copied into a ParamDesc, or the copy could read
        // past the recorded data.
        ASSERT_EQ(sizeof(ParamDesc), r.paramDesc.size());
        ParamDesc desc;
        std::memcpy(&desc, r.paramDesc.data(), sizeof desc);
        EXPECT_STREQ(names[i % 5], desc.name);
        EXPECT_EQ(ids[i % 5], desc.id);
    }
}

}  // namespace
