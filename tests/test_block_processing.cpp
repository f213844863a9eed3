// Block processing: the delayed pass-through and its history, the filter path against a plain
// recursion, the blow-up test and its fall-back, the pin records, the subnormal tail, blocks
// that break the host's rules, in-place blocks and allocations.
#include "AllocationCounter.h"
#include "BlowUpTest.h"
#include "HostCalls.h"
#include "LocalEffect.h"
#include "PanelMessages.h"
#include "ReferenceRecursion.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <xmmintrin.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int DELAY = PASS_THROUGH_DELAY;
constexpr int HOST_BLOCK = 512;

// Runs `input` through the started instance in blocks whose lengths cycle through `blocks`.
// Without `outputShift` input and output blocks lie in separate buffers. With it, each block
// is copied into one shared buffer and its output starts `outputShift` samples after (or, when
// negative, before) its input there: 0 is in place, any other shift shorter than the block an
// overlap in part.
std::vector<double> RunInBlocks(PlugIn& effect, const std::vector<double>& input, const std::vector<int>& blocks,
                                std::optional<int> outputShift = std::nullopt)
{
    std::vector<double> output(input.size(), -7.0);
    size_t at = 0;
    for (size_t b = 0; at < input.size(); ++b) {
        const int n = static_cast<int>(std::min<size_t>(blocks[b % blocks.size()], input.size() - at));
        if (outputShift) {
            const int shift = *outputShift;
            std::vector<double> shared(n + std::abs(shift), -9.0);
            double* in = shared.data() + std::max(0, -shift);
            double* out = in + shift;
            std::copy(input.begin() + at, input.begin() + at + n, in);
            EXPECT_EQ(ProcessBlock(effect, in, out, n), 1);
            std::copy(out, out + n, output.begin() + at);
        } else {
            EXPECT_EQ(ProcessBlock(effect, input.data() + at, output.data() + at, n), 1);
        }
        at += n;
    }
    return output;
}

std::vector<double> Delayed(const std::vector<double>& input, int delay)
{
    std::vector<double> output(input.size(), 0.0);
    for (size_t k = delay; k < input.size(); ++k)
        output[k] = input[k - delay];
    return output;
}

bool SameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Takes a posted unstable warning off this thread's queue, if there is one.
bool TakeWarning()
{
    MSG message;
    return PeekMessageA(&message, nullptr, WM_UNSTABLE_WARNING, WM_UNSTABLE_WARNING, PM_REMOVE) != 0;
}

// ---- The delayed pass-through. ----

enum class Closed { Bypass, Unstable, NotValid };

void ClosePath(PlugIn& effect, Closed how)
{
    switch (how) {
    case Closed::Bypass: effect.bypass = 1; break;
    case Closed::Unstable: effect.unstable = 1; break;
    case Closed::NotValid: effect.valid = 0; break;
    }
}

struct PassThroughCase {
    const char* name;
    Closed how;
    std::vector<int> blocks;
};

class PassThrough : public testing::TestWithParam<PassThroughCase> {};

TEST_P(PassThrough, OutputIsTheInputOfTheWholeRunDelayedBy59)
{
    LocalEffect effect;
    ClosePath(*effect, GetParam().how);
    effect->Start();
    const auto input = Noise(3000, 5);
    EXPECT_EQ(RunInBlocks(*effect, input, GetParam().blocks), Delayed(input, DELAY));
    effect->Stop();
}

INSTANTIATE_TEST_SUITE_P(
    BlockLengths, PassThrough,
    testing::Values(PassThroughCase{"Blocks1", Closed::Bypass, {1}}, PassThroughCase{"Blocks58", Closed::Bypass, {58}},
                    PassThroughCase{"Blocks59", Closed::Bypass, {59}}, PassThroughCase{"Blocks60", Closed::Bypass, {60}},
                    PassThroughCase{"Blocks512", Closed::Bypass, {512}},
                    PassThroughCase{"MixedWithEmpty", Closed::Bypass, {1, 58, 0, 59, 60, 512, 0, 3}},
                    PassThroughCase{"UnstableMixed", Closed::Unstable, {60, 1, 512, 58, 59}},
                    PassThroughCase{"NotValidMixed", Closed::NotValid, {512, 59, 2, 60}}),
    [](const testing::TestParamInfo<PassThroughCase>& info) { return info.param.name; });

TEST(PassThrough, RestartBeginsWithZeros)
{
    LocalEffect effect;
    effect->bypass = 1;
    effect->Start();
    const auto first = Noise(700, 6);
    RunInBlocks(*effect, first, {100});
    effect->Stop();
    effect->Start();
    const auto second = Noise(700, 7);
    EXPECT_EQ(RunInBlocks(*effect, second, {100}), Delayed(second, DELAY));
}

// A block of 0 samples writes nothing and leaves the history and the filter's memory alone.
TEST(EmptyBlock, ChangesNothingOnEitherPath)
{
    for (const bool bypass : {false, true}) {
        SCOPED_TRACE(bypass ? "pass-through" : "filter");
        LocalEffect whole, split;
        whole->bypass = split->bypass = bypass ? 1 : 0;
        whole->Start();
        split->Start();
        const auto input = Noise(400, 8);
        const auto expected = RunInBlocks(*whole, input, {200});

        std::vector<double> output(input.size());
        ProcessBlock(*split, input.data(), output.data(), 200);
        double untouched[4] = {-3.0, -3.0, -3.0, -3.0};
        EXPECT_EQ(ProcessBlock(*split, input.data() + 200, untouched + 1, 0), 1);
        EXPECT_TRUE(std::all_of(std::begin(untouched), std::end(untouched), [](double s) { return s == -3.0; }));
        ProcessBlock(*split, input.data() + 200, output.data() + 200, 200);
        EXPECT_EQ(output, expected);
    }
}

// Bypass switched between blocks: the history follows the input on the filter path too, and
// each return to the filter path re-primes the filter from the recent input, so with a pure
// 59-sample delay as the filter both paths give the input of the whole run delayed by 59.
TEST(BypassSwitch, KeepsTheSignalAligned)
{
    LocalEffect effect;
    InstallFilter(*effect, DelayTaps(DELAY));
    effect->Start();
    const auto input = Noise(2000, 9);
    const std::vector<int> blocks = {300, 41, 200, 7, 512, 59, 100, 60, 500, 221};
    std::vector<double> output(input.size());
    size_t at = 0;
    for (size_t b = 0; at < input.size(); ++b) {
        const int n = std::min<int>(blocks[b % blocks.size()], static_cast<int>(input.size() - at));
        effect->bypass = (b % 2 == 1) ? 1 : 0;
        ProcessBlock(*effect, input.data() + at, output.data() + at, n);
        at += n;
    }
    EXPECT_EQ(output, Delayed(input, DELAY));
    EXPECT_EQ(effect->unstable, 0);
}

// ---- The filter path. ----

TEST(FilterPath, MatchesThePlainRecursionWhateverTheBlocks)
{
    const auto taps = AllPassTaps(0.97);
    const auto input = Noise(4096, 10);
    const auto plain = RecursionInDouble(taps, FILTER_ORDER, input);
    const double rms = Rms(plain);
    ASSERT_GT(rms, 0.1);

    std::vector<double> once;
    const std::vector<std::vector<int>> blockings = {{4096}, {1}, {1, 7, 64, 59, 300, 512, 3, 58, 60}};
    for (const auto& blocks : blockings) {
        LocalEffect effect(LocalEffect::Settings{48000, 4096, nullptr, 0});
        InstallFilter(*effect, taps);
        effect->Start();
        const auto output = RunInBlocks(*effect, input, blocks);
        EXPECT_EQ(effect->unstable, 0);
        EXPECT_LT(MaxDifference(output, plain), 1e-9 * rms) << blocks.size();
        if (once.empty())
            once = output;
        else
            EXPECT_EQ(output, once) << "the cut into blocks changed the output";
    }
}

// ---- The blow-up test. ----

struct BlowUpCase {
    const char* name;
    double value;
    bool blownUp;
};

const double SMALLEST_SUBNORMAL = std::numeric_limits<double>::denorm_min();
const double ABOVE_LIMIT = std::nextafter(1e15, INFINITY);

std::vector<BlowUpCase> BlowUpValues()
{
    return {
        {"ExactLimit", 1e15, false},
        {"ExactNegativeLimit", -1e15, false},
        {"NextAboveLimit", ABOVE_LIMIT, true},
        {"NextBelowNegativeLimit", -ABOVE_LIMIT, true},
        {"PlusInfinity", INFINITY, true},
        {"MinusInfinity", -INFINITY, true},
        {"NaN", std::numeric_limits<double>::quiet_NaN(), true},
        {"NegativeNaN", -std::numeric_limits<double>::quiet_NaN(), true},
        {"SmallestPositiveSubnormal", SMALLEST_SUBNORMAL, true},
        {"LargestPositiveSubnormal", DBL_MIN - SMALLEST_SUBNORMAL, true},
        {"SmallestNegativeSubnormal", -SMALLEST_SUBNORMAL, false},
        {"SmallestPositiveNormal", DBL_MIN, false},
        {"PlusZero", 0.0, false},
        {"MinusZero", -0.0, false},
        {"One", 1.0, false},
    };
}

class BlowUpTest : public testing::TestWithParam<BlowUpCase> {};

// The classification on its own, whatever the denormals-are-zero mode.
TEST_P(BlowUpTest, ClassifiesTheValue)
{
    EXPECT_EQ(IsBlownUp(GetParam().value), GetParam().blownUp);
    const unsigned int saved = _mm_getcsr();
    _mm_setcsr(saved | 0x8040);
    const bool flushed = IsBlownUp(GetParam().value);
    _mm_setcsr(saved);
    EXPECT_EQ(flushed, GetParam().blownUp);
}

// The block scan agrees with the one-sample rule for the value at every place of blocks of
// several lengths, among ordinary samples, whatever the denormals-are-zero mode.
TEST_P(BlowUpTest, BlockScanFindsTheValueAnywhere)
{
    const unsigned int saved = _mm_getcsr();
    for (const unsigned int mode : {saved, saved | 0x8040}) {
        _mm_setcsr(mode);
        for (int length = 1; length <= 7; ++length) {
            for (int at = 0; at < length; ++at) {
                std::vector<double> block(length, -0.25);
                block[at] = GetParam().value;
                EXPECT_EQ(GetParam().blownUp, BlockBlowsUp(block.data(), length)) << length << " " << at;
            }
        }
        _mm_setcsr(saved);
    }
}

INSTANTIATE_TEST_SUITE_P(Values, BlowUpTest, testing::ValuesIn(BlowUpValues()),
                         [](const testing::TestParamInfo<BlowUpCase>& info) { return info.param.name; });

// The same values as filter outputs: taps b0 = value give the value at the one input sample
// of 1. The filter path runs with subnormals flushed to zero, so a subnormal gain reads as 0
// and a result that would be subnormal comes out as a zero: neither reaches the test, and the
// positive subnormal is covered by the classification above.
class FilterOutputBlowUp : public testing::TestWithParam<BlowUpCase> {};

TEST_P(FilterOutputBlowUp, DecidesTheBlock)
{
    const BlowUpCase& c = GetParam();
    const bool subnormal = c.value != 0.0 && std::fabs(c.value) < DBL_MIN;
    LocalEffect effect;
    InstallFilter(*effect, ScaleTaps(c.value));
    effect->Start();
    std::vector<double> input(64, 0.0), output(64, -7.0);
    input[20] = 1.0;
    ProcessBlock(*effect, input.data(), output.data(), 64);
    EXPECT_EQ(effect->unstable, c.blownUp && !subnormal ? 1 : 0);
    if (effect->unstable) {
        EXPECT_EQ(output, input);
    } else if (subnormal || c.value == 0.0) {
        EXPECT_EQ(output[20], 0.0);
    } else {
        EXPECT_TRUE(SameBits(output[20], c.value));
    }
    effect->Stop();
}

INSTANTIATE_TEST_SUITE_P(Values, FilterOutputBlowUp, testing::ValuesIn(BlowUpValues()),
                         [](const testing::TestParamInfo<BlowUpCase>& info) { return info.param.name; });

TEST(FilterOutputBlowUp, WouldBeSubnormalResultIsFlushedAndPasses)
{
    LocalEffect effect;
    InstallFilter(*effect, ScaleTaps(DBL_MIN));
    effect->Start();
    std::vector<double> input(16, 0.5), output(16, -7.0);
    ProcessBlock(*effect, input.data(), output.data(), 16);
    EXPECT_EQ(effect->unstable, 0);
    for (double s : output)
        EXPECT_TRUE(SameBits(s, 0.0));
}

// The block that blows up leaves as its input, undelayed; the next begins with the last 59
// input samples of that block. One warning goes to the panel's window, none when there is no
// window (its creation failed, or the user closed it); a restart keeps the instance unstable.
enum class Window { Panel, Closed, NeverMade };

struct BlowUpRunCase {
    const char* name;
    Window window;
    int length;
};

class BlowUpRun : public testing::TestWithParam<BlowUpRunCase> {};

TEST_P(BlowUpRun, FallsBackToThePassThrough)
{
    const BlowUpRunCase& c = GetParam();
    const int length = c.length;
    LocalEffect::Settings settings{48000, HOST_BLOCK, nullptr, 0};
    if (c.window == Window::NeverMade)
        settings.parent = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x7FFF0));  // no such window
    LocalEffect effect(settings);
    const HWND panel = effect->GetWindowHandle();
    if (c.window == Window::Closed) {
        ASSERT_NE(panel, nullptr);
        DestroyWindow(panel);
    }
    while (TakeWarning()) {
    }
    ASSERT_EQ(effect->GetWindowHandle() == nullptr, c.window != Window::Panel);

    InstallFilter(*effect, ScaleTaps(1e15));
    effect->Start();
    std::vector<double> first = Noise(length, 11), second = Noise(length, 12), third = Noise(length, 13);
    second[length / 2] = 2.0;  // 2e15 after the gain
    std::vector<double> output(length);

    ProcessBlock(*effect, first.data(), output.data(), length);
    ASSERT_EQ(effect->unstable, 0);
    for (int i = 0; i < length; ++i)
        ASSERT_EQ(output[i], 1e15 * first[i]);

    ProcessBlock(*effect, second.data(), output.data(), length);
    EXPECT_EQ(effect->unstable, 1);
    EXPECT_EQ(output, second);
    EXPECT_EQ(effect->valid, 1);
    EXPECT_EQ(effect->bypass, 0);
    EXPECT_EQ(effect->shownAngle, 0.0);
    EXPECT_EQ(effect->shownLow, 0.0);
    EXPECT_EQ(effect->shownHigh, 0.0);
    EXPECT_EQ(std::vector<double>(effect->coefficients, effect->coefficients + FILTER_COEFFICIENT_COUNT),
              ScaleTaps(1.0));

    ProcessBlock(*effect, third.data(), output.data(), length);
    std::vector<double> run(first);
    run.insert(run.end(), second.begin(), second.end());
    run.insert(run.end(), third.begin(), third.end());
    const auto delayed = Delayed(run, DELAY);
    EXPECT_EQ(output, std::vector<double>(delayed.begin() + 2 * length, delayed.end()));

    effect->Stop();
    effect->Start();
    EXPECT_EQ(effect->unstable, 1);
    ProcessBlock(*effect, first.data(), output.data(), length);
    EXPECT_EQ(output, std::vector<double>(Delayed(first, DELAY)));
    effect->Stop();

    int posted = 0;
    MSG message;
    while (PeekMessageA(&message, nullptr, WM_UNSTABLE_WARNING, WM_UNSTABLE_WARNING, PM_REMOVE)) {
        ++posted;
        EXPECT_EQ(message.hwnd, panel);
        EXPECT_EQ(message.wParam, 1u);
        EXPECT_EQ(message.lParam, 0);
    }
    EXPECT_EQ(posted, c.window == Window::Panel ? 1 : 0);
    EXPECT_EQ(StatusText(*effect), "WARNING: Unstable Coefficients!");
}

INSTANTIATE_TEST_SUITE_P(
    Windows, BlowUpRun,
    testing::Values(BlowUpRunCase{"Panel", Window::Panel, 512}, BlowUpRunCase{"PanelShortBlocks", Window::Panel, 40},
                    BlowUpRunCase{"WindowClosed", Window::Closed, 512},
                    BlowUpRunCase{"WindowNeverMade", Window::NeverMade, 40}),
    [](const testing::TestParamInfo<BlowUpRunCase>& info) { return info.param.name; });

// ---- Pin records. ----

struct PinInfoCase {
    int direction;
    int result;
};

class PinInfo : public testing::TestWithParam<PinInfoCase> {};

TEST_P(PinInfo, FillsTheRecordForInputAndOutputOnly)
{
    LocalEffect effect(LocalEffect::Settings{48000, 333, nullptr, 0});
    effect.requests.clear();
    unsigned char record[sizeof(PinBuffer) + 8];
    std::memset(record, 0xAB, sizeof record);
    unsigned char before[sizeof record];
    std::memcpy(before, record, sizeof record);

    EXPECT_EQ(effect->GetPinInfo(77, GetParam().direction, reinterpret_cast<PinBuffer*>(record)), GetParam().result);
    if (GetParam().result < 0) {
        EXPECT_EQ(std::memcmp(record, before, sizeof record), 0);
        EXPECT_TRUE(effect.requests.empty());
        return;
    }
    PinBuffer pin;
    std::memcpy(&pin, record, sizeof pin);
    EXPECT_EQ(pin.length, 333);
    EXPECT_EQ(pin.capacity, 333);
    EXPECT_EQ(pin.type, 2);
    EXPECT_EQ(pin.flag, 1);
    EXPECT_EQ(std::memcmp(record, before, 4), 0) << "data was written";
    EXPECT_EQ(std::memcmp(record + 9, before + 9, 3), 0) << "padding was written";
    EXPECT_EQ(std::memcmp(record + sizeof(PinBuffer), before + sizeof(PinBuffer), 8), 0);
    ASSERT_EQ(effect.requests.size(), 1u);
    EXPECT_EQ(effect.requests[0].code, HOST_GET_INFO);
    EXPECT_EQ(effect.requests[0].a, INFO_BLOCK_SIZE);
    EXPECT_EQ(effect.requests[0].b, 1);
}

INSTANTIATE_TEST_SUITE_P(Directions, PinInfo,
                         testing::Values(PinInfoCase{0, 0}, PinInfoCase{1, 1}, PinInfoCase{2, -1}, PinInfoCase{-1, -1},
                                         PinInfoCase{INT_MAX, -1}, PinInfoCase{INT_MIN, -1}));

struct PinNameCase {
    int index;
    int direction;
    const char* name;  // null: the buffer stays untouched
};

class PinName : public testing::TestWithParam<PinNameCase> {};

TEST_P(PinName, NamesPinZeroOfEachDirection)
{
    LocalEffect effect;
    char buffer[16];
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_TRUE(effect->GetPinName(GetParam().index, GetParam().direction, buffer));
    std::string expected(sizeof buffer, 'x');
    if (GetParam().name) {
        const size_t n = std::strlen(GetParam().name);
        expected.replace(0, n + 1, std::string(GetParam().name) + '\0');
    }
    EXPECT_EQ(std::string(buffer, sizeof buffer), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Pins, PinName,
    testing::Values(PinNameCase{0, 0, "In[0]"}, PinNameCase{0, 1, "Out[0]"}, PinNameCase{1, 0, nullptr},
                    PinNameCase{1, 1, nullptr}, PinNameCase{-1, 0, nullptr}, PinNameCase{0, 2, nullptr},
                    PinNameCase{0, -1, nullptr}, PinNameCase{INT_MAX, 1, nullptr}, PinNameCase{0, INT_MIN, nullptr}));

// ---- The subnormal tail. ----

// The default design rings down through the subnormal range after the signal stops. The filter
// path must stay open through the whole tail, end in exact zeros, and hand the caller's MXCSR
// back unchanged after every block.
TEST(SubnormalTail, FilterPathStaysOpenAndTheCallersMxcsrIsKept)
{
    LocalEffect effect;
    ASSERT_EQ(effect->unstable, 0);
    ASSERT_NE(effect->valid, 0);
    effect->Start();
    std::vector<double> input = Noise(48000, 14);
    input.resize(31 * 48000, 0.0);
    std::vector<double> output(input.size(), -7.0);

    const unsigned int original = _mm_getcsr();
    const unsigned int distinctive = (original & ~0x6000u) | 0x6000u;  // round toward zero
    bool mxcsrKept = true;
    for (size_t at = 0; at < input.size(); at += HOST_BLOCK) {
        const int n = static_cast<int>(std::min<size_t>(HOST_BLOCK, input.size() - at));
        _mm_setcsr(distinctive);
        ProcessBlock(*effect, input.data() + at, output.data() + at, n);
        const unsigned int after = _mm_getcsr();
        _mm_setcsr(original);
        mxcsrKept = mxcsrKept && after == distinctive;
        if (effect->unstable)
            break;
    }
    _mm_setcsr(original);
    EXPECT_TRUE(mxcsrKept);
    EXPECT_EQ(effect->unstable, 0);
    EXPECT_FALSE(TakeWarning());
    EXPECT_NE(output[48000 + 100], 0.0) << "the tail rings after the noise";
    const size_t lastSecond = output.size() - 48000;
    EXPECT_TRUE(std::all_of(output.begin() + lastSecond, output.end(), [](double s) { return s == 0.0; }));
    for (double s : output)
        ASSERT_FALSE(s != 0.0 && std::fabs(s) < DBL_MIN) << "a subnormal left the filter path";
    effect->Stop();
}

// ---- Blocks that break the host's rules. ----

constexpr int PAD = 16;
constexpr double CANARY = -12345.5;

// A block with canary samples on both sides of `length` samples, and further canaries up to
// `room` samples.
struct Padded {
    Padded(int length, int room, const std::vector<double>& content) : samples(PAD + std::max(length, room) + PAD, CANARY)
    {
        std::copy(content.begin(), content.end(), samples.begin() + PAD);
    }
    double* data() { return samples.data() + PAD; }
    std::vector<double> samples;
};

struct RuleCase {
    const char* name;
    bool start;          // Start before the block
    bool stopFirst;      // ...and Stop again before it
    int startBlock;      // the host's block length at Start
    int inLength;
    int outLength;
    int expectedLength;  // samples written, on the delayed pass-through
};

class RuleBreaking : public testing::TestWithParam<RuleCase> {};

// Starts (and stops) the instance as the case says, with one ordinary block before, whose
// tail the history then holds; gives the run's input so far.
std::vector<double> Prepare(PlugIn& effect, const RuleCase& c)
{
    const auto before = Noise(64, 15);
    std::vector<double> ignored(64);
    if (!c.start)
        return std::vector<double>(64, 0.0);
    effect.Start();
    ProcessBlock(effect, before.data(), ignored.data(), 64);
    if (c.stopFirst)
        effect.Stop();
    return before;
}

TEST_P(RuleBreaking, TakesThePassThroughWithinTheBuffers)
{
    const RuleCase& c = GetParam();
    LocalEffect effect(LocalEffect::Settings{48000, c.startBlock, nullptr, 0});
    std::vector<double> run = Prepare(*effect, c);
    const int room = std::max({c.inLength, c.outLength, 0});
    const auto content = Noise(std::max(c.inLength, 0), 16);
    Padded in(c.inLength, room, content), out(c.outLength, room, {});
    const auto inBefore = in.samples;
    EXPECT_EQ(ProcessBlock(*effect, in.data(), c.inLength, out.data(), c.outLength), 1);

    EXPECT_EQ(in.samples, inBefore);
    run.insert(run.end(), content.begin(), content.end());
    for (int i = -PAD; i < room + PAD; ++i) {
        const double expected = (i >= 0 && i < c.expectedLength) ? run[64 + i - DELAY] : CANARY;
        ASSERT_EQ(out.data()[i], expected) << i;
    }
    EXPECT_EQ(effect->unstable, 0);
    if (c.start && !c.stopFirst)
        effect->Stop();
}

// Samples against a no-access page, at the end of readable memory or at its start: a read or
// write past them faults.
class GuardedBlock {
public:
    GuardedBlock(const std::vector<double>& content, int length, bool againstTheEnd)
    {
        SYSTEM_INFO system;
        GetSystemInfo(&system);
        const size_t page = system.dwPageSize;
        const size_t bytes = (std::max(length, 0) * sizeof(double) + page - 1) / page * page;
        base = static_cast<char*>(VirtualAlloc(nullptr, bytes + 2 * page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        DWORD old;
        VirtualProtect(base, page, PAGE_NOACCESS, &old);
        VirtualProtect(base + page + bytes, page, PAGE_NOACCESS, &old);
        data = againstTheEnd ? reinterpret_cast<double*>(base + page + bytes) - std::max(length, 0)
                             : reinterpret_cast<double*>(base + page);
        std::copy(content.begin(), content.end(), data);
    }
    ~GuardedBlock() { VirtualFree(base, 0, MEM_RELEASE); }
    GuardedBlock(const GuardedBlock&) = delete;
    GuardedBlock& operator=(const GuardedBlock&) = delete;

    char* base;
    double* data;
};

TEST_P(RuleBreaking, TouchesNothingPastEitherPin)
{
    const RuleCase& c = GetParam();
    for (const bool againstTheEnd : {true, false}) {
        SCOPED_TRACE(againstTheEnd ? "guard after" : "guard before");
        LocalEffect effect(LocalEffect::Settings{48000, c.startBlock, nullptr, 0});
        std::vector<double> run = Prepare(*effect, c);
        const auto content = Noise(std::max(c.inLength, 0), 16);
        GuardedBlock in(content, c.inLength, againstTheEnd);
        GuardedBlock out({}, c.outLength, againstTheEnd);
        ASSERT_NE(in.base, nullptr);
        ASSERT_NE(out.base, nullptr);
        EXPECT_EQ(ProcessBlock(*effect, in.data, c.inLength, out.data, c.outLength), 1);
        run.insert(run.end(), content.begin(), content.end());
        for (int i = 0; i < c.expectedLength; ++i)
            ASSERT_EQ(out.data[i], run[64 + i - DELAY]) << i;
        if (c.start && !c.stopFirst)
            effect->Stop();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RuleBreaking,
    testing::Values(RuleCase{"NeverStarted", false, false, 128, 100, 100, 100},
                    RuleCase{"AfterStop", true, true, 128, 100, 100, 100},
                    RuleCase{"LongerThanTheBlock", true, false, 64, 200, 200, 200},
                    RuleCase{"NegativeLength", true, false, 128, -5, -5, 0},
                    RuleCase{"NegativeOutput", true, false, 128, 100, -1, 0},
                    RuleCase{"OutputShorter", true, false, 128, 100, 30, 30},
                    RuleCase{"InputShorter", true, false, 128, 30, 100, 30},
                    RuleCase{"MostNegative", true, false, 128, INT_MIN, INT_MIN, 0}),
    [](const testing::TestParamInfo<RuleCase>& info) { return info.param.name; });

// The block too long for the work buffer takes the pass-through; the next one re-primes the
// filter from the recent input, which holds that block, and goes on as an instance whose
// buffer was long enough to filter both.
TEST(RuleBreaking, RunGoesOnAfterAnOversizedBlock)
{
    LocalEffect whole(LocalEffect::Settings{48000, 200, nullptr, 0});
    LocalEffect broken(LocalEffect::Settings{48000, 64, nullptr, 0});
    whole->Start();
    broken->Start();
    const auto input = Noise(64, 17);
    std::vector<double> expected(64), output(64), big(200, 0.25), bigOut(200);
    ProcessBlock(*broken, big.data(), bigOut.data(), 200);
    EXPECT_EQ(bigOut, Delayed(big, DELAY));
    ProcessBlock(*whole, big.data(), bigOut.data(), 200);
    ProcessBlock(*whole, input.data(), expected.data(), 64);
    ProcessBlock(*broken, input.data(), output.data(), 64);
    EXPECT_EQ(broken->unstable, 0);
    EXPECT_EQ(output, expected) << "the filter did not resume from the oversized block";
}

// Missing pins or sample pointers: the output, when there is one, is silence; the history and
// the filter's memory are as if the block had not come.
struct MissingCase {
    const char* name;
    bool inputArray, inputPin, inputData, outputArray, outputPin, outputData;
    bool silenced;  // the output is zeroed
};

class MissingPointers : public testing::TestWithParam<MissingCase> {};

TEST_P(MissingPointers, SilenceAndNoTrace)
{
    const MissingCase& c = GetParam();
    for (const bool bypass : {false, true}) {
        SCOPED_TRACE(bypass ? "pass-through" : "filter");
        LocalEffect effect, reference;
        effect->bypass = reference->bypass = bypass ? 1 : 0;
        effect->Start();
        reference->Start();
        const auto first = Noise(100, 22), second = Noise(100, 23);
        std::vector<double> out(100), expected(100);
        ProcessBlock(*effect, first.data(), out.data(), 100);
        ProcessBlock(*reference, first.data(), expected.data(), 100);

        std::vector<double> badIn = Noise(100, 24), badOut(100, -3.0);
        PinBuffer inPin{c.inputData ? badIn.data() : nullptr, 2, 1, {}, 100, 100};
        PinBuffer outPin{c.outputData ? badOut.data() : nullptr, 2, 1, {}, 100, 100};
        PinBuffer* ins[1] = {c.inputPin ? &inPin : nullptr};
        PinBuffer* outs[1] = {c.outputPin ? &outPin : nullptr};
        EXPECT_EQ(effect->Process(c.inputArray ? ins : nullptr, c.outputArray ? outs : nullptr, 0), 1);
        EXPECT_EQ(badOut, std::vector<double>(100, c.silenced ? 0.0 : -3.0));

        ProcessBlock(*effect, second.data(), out.data(), 100);
        ProcessBlock(*reference, second.data(), expected.data(), 100);
        EXPECT_EQ(out, expected);
        effect->Stop();
        reference->Stop();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MissingPointers,
    testing::Values(MissingCase{"NoInputArray", false, true, true, true, true, true, true},
                    MissingCase{"NoInputPin", true, false, true, true, true, true, true},
                    MissingCase{"NoInputData", true, true, false, true, true, true, true},
                    MissingCase{"NoOutputArray", true, true, true, false, true, true, false},
                    MissingCase{"NoOutputPin", true, true, true, true, false, true, false},
                    MissingCase{"NoOutputData", true, true, true, true, true, false, false},
                    MissingCase{"NothingAtAll", false, false, false, false, false, false, false}),
    [](const testing::TestParamInfo<MissingCase>& info) { return info.param.name; });

// ---- Start and Stop pairs. ----

TEST(StartStop, SecondStartReleasesTheFirstBuffer)
{
    LocalEffect effect;
    const size_t idle = LiveAllocations();
    effect->Start();
    const size_t started = LiveAllocations();
    EXPECT_EQ(started, idle + 1);
    effect->Start();
    EXPECT_EQ(LiveAllocations(), started);
    effect->Stop();
    EXPECT_EQ(LiveAllocations(), idle);
    EXPECT_EQ(effect->workBuffer, nullptr);
}

TEST(StartStop, StopWithoutStartDoesNothing)
{
    LocalEffect effect;
    effect->bypass = 1;
    effect->Start();
    const auto input = Noise(100, 18);
    std::vector<double> output(100);
    ProcessBlock(*effect, input.data(), output.data(), 100);
    effect->Stop();
    double history[DELAY];
    std::memcpy(history, effect->history, sizeof history);
    const size_t live = LiveAllocations();
    effect->Stop();
    EXPECT_EQ(LiveAllocations(), live);
    EXPECT_EQ(effect->started, 0);
    EXPECT_EQ(effect->workBuffer, nullptr);
    EXPECT_EQ(std::memcmp(history, effect->history, sizeof history), 0);

    LocalEffect fresh;
    const size_t freshLive = LiveAllocations();
    fresh->Stop();
    EXPECT_EQ(LiveAllocations(), freshLive);
    EXPECT_EQ(fresh->started, 0);
}

TEST(StartStop, DestroyingAStartedInstanceReleasesEverything)
{
    for (const bool stop : {true, false}) {
        SCOPED_TRACE(stop ? "stopped" : "still started");
        const size_t before = LiveAllocations();
        {
            LocalEffect effect;
            effect->Start();
            if (stop)
                effect->Stop();
        }
        EXPECT_EQ(LiveAllocations(), before);
    }
}

// ---- In place, overlapping in part, and allocations. ----

// The roads through Process: the filter, the delayed pass-through, and a blow-up in the first
// block with the pass-through after it.
struct ProcessPath {
    const char* name;
    bool bypass;
    double blowUpGain;  // 0: the default design
};
const ProcessPath PROCESS_PATHS[] = {
    {"filter", false, 0.0}, {"pass-through", true, 0.0}, {"blow-up, then pass-through", false, 1e16}};

// A started instance on the path.
void StartOnPath(PlugIn& effect, const ProcessPath& path)
{
    effect.bypass = path.bypass ? 1 : 0;
    if (path.blowUpGain != 0.0)
        InstallFilter(effect, ScaleTaps(path.blowUpGain));
    effect.Start();
}

TEST(InPlace, SameOutputAsSeparateBuffersOnBothPaths)
{
    const std::vector<int> blocks = {512, 1, 58, 59, 60, 200, 17};
    const auto input = Noise(5000, 19);
    for (const bool bypass : {false, true}) {
        SCOPED_TRACE(bypass ? "pass-through" : "filter");
        LocalEffect separate, inPlace;
        separate->bypass = inPlace->bypass = bypass ? 1 : 0;
        separate->Start();
        inPlace->Start();
        const auto expected = RunInBlocks(*separate, input, blocks);
        EXPECT_EQ(RunInBlocks(*inPlace, input, blocks, 0), expected);
        if (bypass) {
            EXPECT_EQ(expected, Delayed(input, DELAY));
        }
        EXPECT_EQ(inPlace->unstable, 0);
    }
}

// Input and output blocks that overlap in part, within one buffer: the output a few samples
// after or before the input, by less than, just about and more than the 59-sample history.
// Every path gives what it gives through separate buffers.
TEST(PartOverlap, SameOutputAsSeparateBuffersOnEveryPath)
{
    const std::vector<int> blocks = {512, 1, 58, 59, 60, 200, 17};
    const auto input = Noise(3000, 25);
    for (const ProcessPath& c : PROCESS_PATHS) {
        SCOPED_TRACE(c.name);
        LocalEffect separate;
        StartOnPath(*separate, c);
        const auto expected = RunInBlocks(*separate, input, blocks);
        if (c.bypass) {
            EXPECT_EQ(expected, Delayed(input, DELAY));
        }
        for (const int shift : {1, 2, 3, 7, 58, 59, 60, 61, 100, -1, -2, -3, -7, -58, -59, -60, -61, -100}) {
            SCOPED_TRACE("output shifted by " + std::to_string(shift));
            LocalEffect shared;
            StartOnPath(*shared, c);
            ASSERT_EQ(RunInBlocks(*shared, input, blocks, shift), expected);
            EXPECT_EQ(shared->unstable, c.blowUpGain != 0.0 ? 1 : 0);
        }
    }
    while (TakeWarning()) {
    }
}

TEST(Allocations, NoneDuringProcess)
{
    const auto input = Noise(4096, 20);
    std::vector<double> output(input.size());
    for (const ProcessPath& c : PROCESS_PATHS) {
        SCOPED_TRACE(c.name);
        LocalEffect effect;
        StartOnPath(*effect, c);
        AllocationScope scope;
        for (const int n : {512, 1, 58, 59, 60, 300})
            for (size_t at = 0; at + n <= input.size(); at += 2048)
                ProcessBlock(*effect, input.data() + at, output.data() + at, n);
        EXPECT_EQ(scope.Allocations(), 0u);
        EXPECT_EQ(effect->unstable, c.blowUpGain != 0.0 ? 1 : 0);
        effect->Stop();
    }

    // Bypass switched every block: each return to the filter path re-primes the filter.
    LocalEffect switching;
    switching->Start();
    AllocationScope scope;
    for (size_t at = 0; at + HOST_BLOCK <= input.size(); at += HOST_BLOCK) {
        switching->bypass = switching->bypass ? 0 : 1;
        ProcessBlock(*switching, input.data() + at, output.data() + at, HOST_BLOCK);
    }
    EXPECT_EQ(scope.Allocations(), 0u);
    switching->Stop();
}

}  // namespace
