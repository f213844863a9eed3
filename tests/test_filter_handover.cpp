// A new filter taking over the running one, through Morv.dll as a host drives it: after a jump
// between settings, a failed design in between, a drag on the panel or a restored state, the
// output goes on as that of the new filter run over the same input all along; so does the
// filter path when it opens again after the pass-through. Also the recent input that this
// rests on (cleared by Start, wrapped, input that is not finite or huge) and Starts that
// cannot make a work buffer.
#include "EffectHost.h"
#include "ModuleFixture.h"
#include "PanelMessages.h"
#include "RecentInput.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <xmmintrin.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace {

using host::HostedEffect;

constexpr int BLOCK = 512;
constexpr int DELAY = 59;
constexpr int SETTLED = 4096;  // samples after a hand-over from which the output must match
const double NOISE_SCALE = 0.11 * std::sqrt(3.0);  // uniform noise of standard deviation 0.11

struct Setting {
    double angle;
    double hertz;
    double q;
};

// The example of a jump that left a tone at half the sample rate.
constexpr Setting JUMP_FROM = {-149.53, 9509.56, 1.2965};
constexpr Setting JUMP_TO = {11.84, 20.90, 0.834};

// As a host sets them between two blocks: Angle, Central Freq, then Q, one redesign each.
void Apply(HostedEffect& effect, const Setting& setting)
{
    effect.SetDouble(host::kParamAngle, setting.angle);
    effect.SetDouble(host::kParamCentralFreq, setting.hertz);
    effect.SetDouble(host::kParamQFactor, setting.q);
}

void SetBypass(HostedEffect& effect, bool on)
{
    uint8_t value = on ? 1 : 0;
    effect.SetParameter(host::kParamBypass, &value);
}

bool Usable(HostedEffect& effect)
{
    return effect.GetText(host::kParamCurrentValue).find("WARNING") == std::string::npos;
}

std::vector<double> ScaledNoise(size_t count, unsigned seed, double scale)
{
    std::vector<double> samples = Noise(count, seed);
    for (double& s : samples)
        s *= scale;
    return samples;
}

double Peak(const std::vector<double>& samples)
{
    double peak = 0.0;
    for (double s : samples)
        peak = std::max(peak, std::fabs(s));
    return peak;
}

// One instance fed a signal block by block, as a host runs it between Start and Stop.
class Stream {
public:
    // With `inPlace` each block is copied into the output first and processed there.
    Stream(HostedEffect& effect, const std::vector<double>& signal, bool inPlace = false)
        : effect(effect), input(signal), output(signal.size(), -7.0), inPlace(inPlace)
    {
    }

    void Start()
    {
        effect.Start();
        at = 0;
    }
    // Blocks of `block` samples until `end`; the last one may be shorter.
    void To(size_t end)
    {
        while (at < end) {
            const int n = static_cast<int>(std::min<size_t>(block, end - at));
            double* source = input.data() + at;
            if (inPlace) {
                std::copy(source, source + n, output.data() + at);
                source = output.data() + at;
            }
            host::Pin in{source, 2, 1, {}, n, block};
            host::Pin out{output.data() + at, 2, 1, {}, n, block};
            host::Pin* ins[1] = {&in};
            host::Pin* outs[1] = {&out};
            EXPECT_EQ(1, effect.Process(ins, outs));
            at += static_cast<size_t>(n);
        }
    }
    // From Start to `end`, then Stop.
    const std::vector<double>& RunTo(size_t end)
    {
        Start();
        To(end);
        effect.Stop();
        return output;
    }

    HostedEffect& effect;
    std::vector<double> input;
    std::vector<double> output;
    bool inPlace;
    int block = BLOCK;  // the host's block length, unless a test breaks the host's rules
    size_t at = 0;
};

// Takes the panel's posted unstable warnings off this thread's queue; how many there were.
int TakeWarnings()
{
    MSG message;
    int count = 0;
    while (PeekMessageA(&message, nullptr, WM_UNSTABLE_WARNING, WM_UNSTABLE_WARNING, PM_REMOVE))
        ++count;
    return count;
}

class HandOver : public ModuleFixture {
protected:
    // The output of an instance at `setting` that ran `signal` through the filter since Start.
    static std::vector<double> FilteredAllAlong(const Setting& setting, const std::vector<double>& signal,
                                                int block = BLOCK)
    {
        HostedEffect direct(*module, {48000, block});
        Apply(direct, setting);
        Stream ideal(direct, signal);
        ideal.block = block;
        return ideal.RunTo(signal.size());
    }
};

std::vector<double> From(const std::vector<double>& samples, size_t from)
{
    return std::vector<double>(samples.begin() + from, samples.end());
}

enum class TakeOver { Redesign, BypassOff };

// A new filter taking over between blocks: a redesign to `to`, or, with `to` in force all
// along, Bypass turned off. Bypass is off afterwards either way.
void TakeOverBy(HostedEffect& effect, TakeOver how, const Setting& to)
{
    if (how == TakeOver::Redesign)
        Apply(effect, to);
    SetBypass(effect, false);
}

// ---- Jumps between settings. ----

TEST_F(HandOver, ExampleJumpMatchesTheFinalSettingFrom4096SamplesOn)
{
    const size_t change = 94 * BLOCK;  // about 1 s at 48 kHz
    const size_t end = change + 188 * BLOCK;
    const std::vector<double> signal = ScaledNoise(end, 41, NOISE_SCALE);

    HostedEffect jumping(*module);
    Apply(jumping, JUMP_FROM);
    ASSERT_TRUE(Usable(jumping));
    Stream run(jumping, signal);
    run.Start();
    run.To(change);
    Apply(jumping, JUMP_TO);
    ASSERT_TRUE(Usable(jumping));
    run.To(end);
    jumping.Stop();

    HostedEffect direct(*module);
    Apply(direct, JUMP_TO);
    Stream ideal(direct, signal);
    ideal.RunTo(end);

    // A tone left by the filter before would last to the end of the run.
    EXPECT_LE(MaxDifference(run.output, ideal.output, change + SETTLED, end), 1e-3 * Peak(signal));
}

// Angle -30 fails at 1 kHz with Q 1 (48 kHz); Central Freq then moves to where it is usable.
TEST_F(HandOver, FailedDesignInBetweenLeavesNoRestart)
{
    const size_t change = 40 * BLOCK;
    const size_t end = change + 24 * BLOCK;
    const std::vector<double> signal = ScaledNoise(end, 42, NOISE_SCALE);
    const Setting to = {-30.0, 3000.0, 1.0};

    HostedEffect changing(*module);
    ASSERT_TRUE(Usable(changing));
    Stream run(changing, signal);
    run.Start();
    run.To(change);
    changing.SetDouble(host::kParamAngle, to.angle);
    ASSERT_FALSE(Usable(changing)) << "the design in between must fail";
    changing.SetDouble(host::kParamCentralFreq, to.hertz);
    ASSERT_TRUE(Usable(changing));
    run.To(end);
    changing.Stop();

    HostedEffect direct(*module);
    Apply(direct, to);
    Stream ideal(direct, signal);
    ideal.RunTo(end);

    // From the first sample after the change on: a restart from silence would be off by about
    // the signal itself for a few hundred samples.
    const double peak = Peak(signal);
    EXPECT_LE(MaxDifference(run.output, ideal.output, change, change + SETTLED), 5e-3 * peak);
    EXPECT_LE(MaxDifference(run.output, ideal.output, change + SETTLED, end), 1e-3 * peak);
}

// The marker dragged down and to the left, one mouse move per block, through angles whose
// designs fail. At every step the block that follows is the new design's own output, and the
// step between the blocks is no larger than that between the two designs' own outputs.
TEST_F(HandOver, DragKeepsTheOutputContinuous)
{
    constexpr int STEPS = 24;
    const size_t lead = 32 * BLOCK;
    const size_t end = lead + (STEPS + 1) * BLOCK;
    const std::vector<double> signal = ScaledNoise(end, 43, NOISE_SCALE);
    const double peak = Peak(signal);

    HostedEffect dragged(*module);
    const HWND panel = dragged.GetWindowHandle();
    ASSERT_NE(nullptr, panel);
    Stream run(dragged, signal);
    run.Start();
    run.To(lead);
    // The marker of the defaults (1000 Hz, 90 degrees) stands at (304, 74).
    const int x = 304, y = 74;
    SendMessageA(panel, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    std::vector<Setting> steps;
    int failed = 0;
    for (int s = 0; s < STEPS; ++s) {
        SendMessageA(panel, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x - 2 * (s + 1), y + 3 * (s + 1)));
        steps.push_back({dragged.GetDouble(host::kParamAngle), dragged.GetDouble(host::kParamCentralFreq), 1.0});
        failed += Usable(dragged) ? 0 : 1;
        run.To(lead + (s + 1) * BLOCK);
    }
    SendMessageA(panel, WM_LBUTTONUP, 0, MAKELPARAM(x - 2 * STEPS, y + 3 * STEPS));
    run.To(end);
    dragged.Stop();
    ASSERT_NE(steps.front().angle, steps.back().angle);
    EXPECT_GT(failed, 0) << "the drag should cross designs that fail";
    EXPECT_LT(failed, STEPS);

    // Each setting's own output over the same input, from one instance restarted per setting.
    HostedEffect direct(*module);
    Stream ideal(direct, signal);
    std::vector<double> before = ideal.RunTo(lead);  // the defaults
    for (int s = 0; s < STEPS; ++s) {
        SCOPED_TRACE(testing::Message() << "step " << s << ": " << steps[s].hertz << " Hz, " << steps[s].angle
                                        << " degrees");
        direct.SetDouble(host::kParamCentralFreq, steps[s].hertz);
        direct.SetDouble(host::kParamAngle, steps[s].angle);
        const size_t t = lead + s * BLOCK;
        const std::vector<double> own = ideal.RunTo(t + BLOCK);
        EXPECT_LE(MaxDifference(run.output, own, t, t + BLOCK), 5e-3 * peak);
        const double step = std::fabs(run.output[t] - run.output[t - 1]);
        EXPECT_LE(step, std::fabs(own[t] - before[t - 1]) + 5e-3 * peak);
        before = own;
    }
    TakeWarnings();
}

// ---- Exactly the running filter's state. ----

enum class Kind { Redesign, Restore };

struct ExactCase {
    const char* name;
    Kind kind;
    double level;     // of the noise
    bool earlierRun;  // a run of other input, stopped, before the Start that counts
    bool inPlace;     // the host hands each block in the output buffer
};

void PrintTo(const ExactCase& c, std::ostream* out) { *out << c.name; }

class ExactHandOver : public HandOver, public testing::WithParamInterface<ExactCase> {};

// With fewer samples since Start than the recent input holds, a filter that takes over must
// go on exactly as one that ran the input since Start: the delay line is rebuilt from the
// input since Start alone (Start clears what came before), in the filter path's
// floating-point mode (the faint noise runs through subnormal products, which that mode
// flushes), and the caller's MXCSR is given back. Blocks handed in place reach the recent
// input before the output overwrites them.
TEST_P(ExactHandOver, OutputIsThatOfTheNewFilterRunSinceStart)
{
    const ExactCase& c = GetParam();
    const size_t change = 6 * BLOCK;
    const size_t end = change + 12 * BLOCK;
    const std::vector<double> signal = ScaledNoise(end, 44, c.level);

    HostedEffect direct(*module);
    Apply(direct, JUMP_TO);
    ASSERT_TRUE(Usable(direct));
    direct.savedChunks.clear();
    direct.SaveState();

    HostedEffect changing(*module);
    Apply(changing, JUMP_FROM);
    Stream run(changing, signal, c.inPlace);
    if (c.earlierRun) {
        Stream other(changing, ScaledNoise(3 * 8192, 45, NOISE_SCALE));
        other.RunTo(other.input.size());
    }
    run.Start();
    run.To(change);
    const unsigned int callerMxcsr = _mm_getcsr();
    if (c.kind == Kind::Redesign) {
        Apply(changing, JUMP_TO);
    } else {
        changing.chunksToLoad.assign(direct.savedChunks.begin(), direct.savedChunks.end());
        changing.LoadState();
    }
    EXPECT_EQ(callerMxcsr, _mm_getcsr());
    ASSERT_TRUE(Usable(changing));
    run.To(end);
    changing.Stop();

    Stream ideal(direct, signal);
    ideal.RunTo(end);
    const std::vector<double> after(run.output.begin() + change, run.output.end());
    const std::vector<double> expected(ideal.output.begin() + change, ideal.output.end());
    EXPECT_EQ(expected, after);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExactHandOver,
    testing::Values(ExactCase{"Redesign", Kind::Redesign, NOISE_SCALE, false, false},
                    ExactCase{"RedesignAfterAnEarlierRun", Kind::Redesign, NOISE_SCALE, true, false},
                    ExactCase{"RedesignOfFaintNoise", Kind::Redesign, 1e-305, false, false},
                    ExactCase{"RedesignInPlace", Kind::Redesign, NOISE_SCALE, false, true},
                    ExactCase{"Restore", Kind::Restore, NOISE_SCALE, false, false},
                    ExactCase{"RestoreAfterAnEarlierRun", Kind::Restore, NOISE_SCALE, true, false},
                    ExactCase{"RestoreOfFaintNoise", Kind::Restore, 1e-305, false, false}),
    [](const testing::TestParamInfo<ExactCase>& info) { return info.param.name; });

// ---- Recent input that is not finite. ----

struct NonFiniteCase {
    const char* name;
    double value;
};

void PrintTo(const NonFiniteCase& c, std::ostream* out) { *out << c.name; }

class NonFiniteRecentInput : public HandOver, public testing::WithParamInterface<NonFiniteCase> {};

// A NaN or an infinity from the host blows the running filter up; the pass-through follows and
// the value stays in the recent input. A filter that takes over then starts from silence, and
// the instance works on as soon as good audio comes again.
TEST_P(NonFiniteRecentInput, NewFilterStartsFromSilence)
{
    const size_t bad = 4 * BLOCK + 100;
    const size_t change = 8 * BLOCK;
    const size_t end = change + 8 * BLOCK;
    std::vector<double> signal = ScaledNoise(end, 46, NOISE_SCALE);
    signal[bad] = GetParam().value;

    HostedEffect changing(*module);
    Stream run(changing, signal);
    TakeWarnings();
    run.Start();
    run.To(change);
    EXPECT_EQ(1, TakeWarnings());
    ASSERT_FALSE(Usable(changing));
    Apply(changing, JUMP_TO);
    ASSERT_TRUE(Usable(changing));
    run.To(end);
    changing.Stop();
    EXPECT_EQ(0, TakeWarnings());
    EXPECT_TRUE(Usable(changing));

    // Silence before the change, then the same input after it.
    std::vector<double> fromSilence(signal);
    std::fill(fromSilence.begin(), fromSilence.begin() + change, 0.0);
    EXPECT_EQ(From(FilteredAllAlong(JUMP_TO, fromSilence), change), From(run.output, change));
}

INSTANTIATE_TEST_SUITE_P(Values, NonFiniteRecentInput,
                         testing::Values(NonFiniteCase{"NaN", std::numeric_limits<double>::quiet_NaN()},
                                         NonFiniteCase{"PlusInfinity", std::numeric_limits<double>::infinity()},
                                         NonFiniteCase{"MinusInfinity", -std::numeric_limits<double>::infinity()}),
                         [](const testing::TestParamInfo<NonFiniteCase>& info) { return info.param.name; });

// ---- Back on the filter path after the pass-through. ----

// Angles of both signs, centre frequencies from 400 Hz to 6 kHz, Q from 1 to 2.
constexpr Setting RESUME_SETTINGS[] = {
    {90.0, 1000.0, 1.0}, {-120.0, 2500.0, 1.5}, {150.0, 400.0, 1.0}, {-60.0, 6000.0, 2.0}};

enum class Closed { Bypass, OversizedBlocks };

struct ResumeCase {
    const char* name;
    Setting setting;
    Closed closed;
    size_t filteredBefore;  // samples filtered since Start before the path closes
};

void PrintTo(const ResumeCase& c, std::ostream* out) { *out << c.name; }

class ResumeAfterPassThrough : public HandOver, public testing::WithParamInterface<ResumeCase> {};

// Bypass on for a while, or blocks longer than Start's block length (which take the
// pass-through), then the filter path again: from the first sample on, the output is that of
// an instance that filtered all along. The running filter is re-primed from the recent input
// on the way back, so it is exact while that input holds everything since Start; after longer
// runs it differs by what the filter still remembers of the input before the recent input,
// which has died away to far below the signal.
TEST_P(ResumeAfterPassThrough, OutputIsThatOfAnInstanceThatFilteredAllAlong)
{
    const ResumeCase& c = GetParam();
    const size_t close = c.filteredBefore;
    const size_t resume = close + 6 * BLOCK;
    const size_t end = resume + 16 * BLOCK;
    const std::vector<double> signal = ScaledNoise(end, 49, NOISE_SCALE);

    HostedEffect resuming(*module);
    Apply(resuming, c.setting);
    ASSERT_TRUE(Usable(resuming));
    Stream run(resuming, signal);
    run.Start();
    run.To(close);
    if (c.closed == Closed::Bypass)
        SetBypass(resuming, true);
    else
        run.block = 2 * BLOCK;
    run.To(resume);
    SetBypass(resuming, false);
    run.block = BLOCK;
    run.To(end);
    resuming.Stop();
    for (size_t i = close; i < resume; ++i)
        ASSERT_EQ(signal[i - DELAY], run.output[i]) << "the path should be closed at " << i;

    const std::vector<double> ideal = FilteredAllAlong(c.setting, signal);
    if (resume <= RECENT_INPUT_LENGTH) {
        EXPECT_EQ(From(ideal, resume), From(run.output, resume));
    } else {
        // A stale delay line is off by more than the signal's peak for over a thousand samples.
        EXPECT_LE(MaxDifference(run.output, ideal, resume, end), 1e-3 * Peak(signal));
    }
    EXPECT_EQ(0, TakeWarnings());
}

constexpr size_t SHORT_RUN = 4 * BLOCK;  // with the pass-through, less than the recent input
constexpr size_t LONG_RUN = 40 * BLOCK;

INSTANTIATE_TEST_SUITE_P(
    Cases, ResumeAfterPassThrough,
    testing::Values(ResumeCase{"Bypass90At1kHz", RESUME_SETTINGS[0], Closed::Bypass, LONG_RUN},
                    ResumeCase{"BypassMinus120At2500Hz", RESUME_SETTINGS[1], Closed::Bypass, LONG_RUN},
                    ResumeCase{"Bypass150At400Hz", RESUME_SETTINGS[2], Closed::Bypass, LONG_RUN},
                    ResumeCase{"BypassMinus60At6kHz", RESUME_SETTINGS[3], Closed::Bypass, LONG_RUN},
                    ResumeCase{"ShortBypass90At1kHz", RESUME_SETTINGS[0], Closed::Bypass, SHORT_RUN},
                    ResumeCase{"ShortBypassMinus120At2500Hz", RESUME_SETTINGS[1], Closed::Bypass, SHORT_RUN},
                    ResumeCase{"ShortBypass150At400Hz", RESUME_SETTINGS[2], Closed::Bypass, SHORT_RUN},
                    ResumeCase{"ShortBypassMinus60At6kHz", RESUME_SETTINGS[3], Closed::Bypass, SHORT_RUN},
                    ResumeCase{"OversizedBlocks", RESUME_SETTINGS[1], Closed::OversizedBlocks, LONG_RUN},
                    ResumeCase{"ShortOversizedBlocks", RESUME_SETTINGS[3], Closed::OversizedBlocks, SHORT_RUN}),
    [](const testing::TestParamInfo<ResumeCase>& info) { return info.param.name; });

// ---- A hand-over after the recent input has wrapped. ----

struct WrappedCase {
    const char* name;
    int block;           // the host's block length
    int blocksBefore;    // blocks since Start before the hand-over
    int blocksBypassed;  // the last of them on the pass-through
    TakeOver takeOver;
};

void PrintTo(const WrappedCase& c, std::ostream* out) { *out << c.name; }

class WrappedHandOver : public HandOver, public testing::WithParamInterface<WrappedCase> {};

// Blocks that do not divide the recent input, or are longer than it, many times round the
// ring: the filter taking over goes on exactly as the same filter run from silence over the
// last RECENT_INPUT_LENGTH samples before the hand-over, and over nothing earlier.
TEST_P(WrappedHandOver, FilterStartsFromTheLastRecentSamples)
{
    const WrappedCase& c = GetParam();
    const Setting to = RESUME_SETTINGS[2];
    const size_t change = static_cast<size_t>(c.blocksBefore) * c.block;
    const size_t end = change + 20 * BLOCK;
    ASSERT_GT(change, 2 * static_cast<size_t>(RECENT_INPUT_LENGTH));
    const std::vector<double> signal = ScaledNoise(end, 50, NOISE_SCALE);

    HostedEffect changing(*module, {48000, c.block});
    if (c.takeOver == TakeOver::BypassOff)
        Apply(changing, to);
    Stream run(changing, signal);
    run.block = c.block;
    run.Start();
    run.To(change - static_cast<size_t>(c.blocksBypassed) * c.block);
    SetBypass(changing, c.blocksBypassed > 0);
    run.To(change);
    TakeOverBy(changing, c.takeOver, to);
    ASSERT_TRUE(Usable(changing));
    run.To(end);
    changing.Stop();

    std::vector<double> recentOnly(signal);
    std::fill(recentOnly.begin(), recentOnly.begin() + (change - RECENT_INPUT_LENGTH), 0.0);
    EXPECT_EQ(From(FilteredAllAlong(to, recentOnly, c.block), change), From(run.output, change));
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, WrappedHandOver,
    testing::Values(WrappedCase{"Redesign441", 441, 40, 0, TakeOver::Redesign},
                    WrappedCase{"BypassOff441", 441, 40, 20, TakeOver::BypassOff},
                    WrappedCase{"Redesign8193", 8193, 3, 0, TakeOver::Redesign},
                    WrappedCase{"BypassOff8193", 8193, 3, 1, TakeOver::BypassOff}),
    [](const testing::TestParamInfo<WrappedCase>& info) { return info.param.name; });

// ---- A huge sample in the recent input. ----

struct HugeCase {
    const char* name;
    double value;
    size_t before;  // samples between it and the hand-over
    TakeOver takeOver;
};

void PrintTo(const HugeCase& c, std::ostream* out) { *out << c.name; }

class HugeRecentSample : public HandOver, public testing::WithParamInterface<HugeCase> {};

// A finite sample far beyond any audio, heard while bypassed: re-priming over it would give the
// filter a delay line whose first block blows up. The filter that takes over, by a redesign or
// at Bypass off, starts from silence instead: no warning, and the filter path stays open.
TEST_P(HugeRecentSample, FilterStartsFromSilence)
{
    const HugeCase& c = GetParam();
    const Setting to = RESUME_SETTINGS[1];
    const size_t change = 20 * BLOCK;
    const size_t end = change + 12 * BLOCK;
    std::vector<double> signal = ScaledNoise(end, 51, NOISE_SCALE);
    signal[change - c.before] = c.value;

    HostedEffect changing(*module);
    if (c.takeOver == TakeOver::BypassOff)
        Apply(changing, to);
    SetBypass(changing, true);
    Stream run(changing, signal);
    TakeWarnings();
    run.Start();
    run.To(change);
    TakeOverBy(changing, c.takeOver, to);
    run.To(end);
    changing.Stop();
    EXPECT_EQ(0, TakeWarnings());
    EXPECT_TRUE(Usable(changing));

    std::vector<double> fromSilence(signal);
    std::fill(fromSilence.begin(), fromSilence.begin() + change, 0.0);
    EXPECT_EQ(From(FilteredAllAlong(to, fromSilence), change), From(run.output, change));
}

INSTANTIATE_TEST_SUITE_P(
    Values, HugeRecentSample,
    testing::Values(HugeCase{"RedesignAfter1e20", 1e20, 2000, TakeOver::Redesign},
                    HugeCase{"RedesignAfter1e18", 1e18, 100, TakeOver::Redesign},
                    HugeCase{"RedesignAfter1e30", 1e30, 8000, TakeOver::Redesign},
                    HugeCase{"BypassOffAfter1e20", 1e20, 2000, TakeOver::BypassOff},
                    HugeCase{"BypassOffAfter1e18", 1e18, 100, TakeOver::BypassOff},
                    HugeCase{"BypassOffAfter1e30", 1e30, 8000, TakeOver::BypassOff}),
    [](const testing::TestParamInfo<HugeCase>& info) { return info.param.name; });

// ---- Starts that make no work buffer. ----

struct StartCase {
    const char* name;
    int blockLength;  // the host's answer at Start
    bool resets;      // whether Start still clears the history
};

void PrintTo(const StartCase& c, std::ostream* out) { *out << c.name; }

class StartWithoutBuffer : public HandOver, public testing::WithParamInterface<StartCase> {};

// After a run of 512-sample blocks, a Start whose block length is below 1 or whose buffer
// cannot be allocated throws nothing, and every block of the next run takes the delayed
// pass-through, although the design in force is usable. A length below 1 is still a Start
// (the history begins with silence); a failed allocation leaves the instance as it was (the
// history goes on from the run before). A good Start opens the filter path again.
TEST_P(StartWithoutBuffer, EveryBlockTakesTheDelayedPassThrough)
{
    const StartCase& c = GetParam();
    const size_t length = 6 * BLOCK;
    const std::vector<double> first = ScaledNoise(length, 47, NOISE_SCALE);
    const std::vector<double> second = ScaledNoise(length, 48, NOISE_SCALE);

    HostedEffect effect(*module);
    ASSERT_TRUE(Usable(effect));
    Stream earlier(effect, first);
    earlier.RunTo(length);

    effect.settings.blockSize = c.blockLength;
    Stream run(effect, second);
    run.RunTo(length);
    for (size_t i = 0; i < length; ++i) {
        const double expected = i >= DELAY ? second[i - DELAY] : c.resets ? 0.0 : first[length - DELAY + i];
        ASSERT_EQ(expected, run.output[i]) << i;
    }
    EXPECT_TRUE(Usable(effect));

    effect.settings.blockSize = BLOCK;
    Stream again(effect, second);
    again.RunTo(length);
    EXPECT_NE(second[100], again.output[100 + DELAY]);  // filtered, not delayed
    EXPECT_EQ(0, TakeWarnings());
}

INSTANTIATE_TEST_SUITE_P(Lengths, StartWithoutBuffer,
                         testing::Values(StartCase{"Zero", 0, true}, StartCase{"MinusOne", -1, true},
                                         StartCase{"Lowest", INT_MIN, true},
                                         StartCase{"SizeOverflows", INT_MAX, false},
                                         StartCase{"TwoGigabytes", 1 << 28, false}),
                         [](const testing::TestParamInfo<StartCase>& info) { return info.param.name; });

}  // namespace
