// Hosts that run with floating-point settings of their own, through Morv.dll: each call is made
// with the host's MXCSR, x87 control word and x87 status flags in force. The effect computes the
// same designs and output bit for bit as under Wine's default settings, hands every setting back
// as it found it, and raises no trap into a host that unmasks exceptions.
#include "EffectHost.h"
#include "LocalEffect.h"
#include "ModuleFixture.h"
#include "PlugIn.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <xmmintrin.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

using host::Bytes;
using host::HostedEffect;

constexpr int BLOCK = 512;
constexpr int COEFFICIENT_CHUNK = 4;  // the fifth saved chunk: b0..b60, a0..a60
// The x87 status bits a host sets and reads back: exception flags, stack fault, error summary,
// busy, and the stack top (empty on every call).
constexpr uint16_t STATUS_BITS = 0xB8FF;

// What a host has in force around a call. `status` is written into the x87 status word as it
// stands, so flags can be pending against unmasked exceptions.
struct HostSetting {
    const char* name;
    uint32_t csr;
    uint16_t control;
    uint16_t status;
};

const HostSetting DEFAULT_SETTING = {"default", 0x1F80, 0x037F, 0};
// As some hosts run: MXCSR and x87 with invalid, divide by zero and overflow unmasked.
const HostSetting UNMASKED_SETTING = {"invalid, divide by zero and overflow unmasked", 0x1900, 0x1332, 0};
const HostSetting X87_53_BIT_SETTING = {"x87 53-bit precision", 0x1F80, 0x027F, 0};

const HostSetting SETTINGS[] = {
    DEFAULT_SETTING,
    {"default with the inexact flags raised", 0x1F80 | 0x0020, 0x037F, 0x0020},
    X87_53_BIT_SETTING,
    {"SSE round toward zero", 0x7F80, 0x037F, 0},
    {"x87 round toward zero", 0x1F80, 0x0F7F, 0},
    {"SSE flush to zero and denormals are zero", 0x9FC0, 0x037F, 0},
    UNMASKED_SETTING,
    {"the same with those flags raised", 0x1900 | 0x000D, 0x1332, 0x808D},
    {"every exception unmasked, round down, x87 24-bit, flags raised", 0x2000 | 0x003F, 0x0440, 0x80BF},
};

struct FloatEnvironment {
    uint32_t csr;
    uint16_t control;
    uint16_t status;  // STATUS_BITS only
    bool operator==(const FloatEnvironment& other) const
    {
        return csr == other.csr && control == other.control && status == other.status;
    }
};

std::ostream& operator<<(std::ostream& out, const FloatEnvironment& e)
{
    char text[80];
    std::snprintf(text, sizeof text, "MXCSR %04X, x87 control %04X, status %04X", static_cast<unsigned>(e.csr),
                  e.control, e.status);
    return out << text;
}

// The environment as it stands, read with instructions that neither wait nor trap.
FloatEnvironment ReadEnvironment()
{
    FloatEnvironment e;
    e.csr = _mm_getcsr();
    __asm__ __volatile__("fnstcw %0" : "=m"(e.control)::"memory");
    uint16_t status;
    __asm__ __volatile__("fnstsw %0" : "=am"(status)::"memory");
    e.status = status & STATUS_BITS;
    return e;
}

struct X87Environment {
    uint16_t control, reserved0, status, reserved1;
    uint32_t rest[5];
};

void EnterSetting(const HostSetting& setting)
{
    X87Environment x87;
    __asm__ __volatile__("fnstenv %0" : "=m"(x87)::"memory");
    x87.control = setting.control;
    x87.status = static_cast<uint16_t>((x87.status & ~STATUS_BITS) | setting.status);
    __asm__ __volatile__("fldenv %0" ::"m"(x87) : "memory");
    _mm_setcsr(setting.csr);
}

// Back to the test program's own settings, Wine's defaults, without delivering a pending flag.
void LeaveSetting()
{
    _mm_setcsr(DEFAULT_SETTING.csr);
    const uint16_t control = DEFAULT_SETTING.control;
    __asm__ __volatile__("fnclex\n\tfldcw %0" ::"m"(control) : "memory");
}

// The call in progress and the host's setting, for the report of a trap.
const char* currentCall = "";
const char* currentSetting = "";

// A floating-point trap ends the process with one line naming the call and the exception:
// the test program's own exit code is then the exception's.
LONG CALLBACK ReportFloatTrap(EXCEPTION_POINTERS* info)
{
    const DWORD code = info->ExceptionRecord->ExceptionCode;
    const bool floating = (code >= EXCEPTION_FLT_DENORMAL_OPERAND && code <= EXCEPTION_FLT_UNDERFLOW) ||
                          code == STATUS_FLOAT_MULTIPLE_FAULTS || code == STATUS_FLOAT_MULTIPLE_TRAPS;
    if (!floating)
        return EXCEPTION_CONTINUE_SEARCH;
    std::fprintf(stderr, "floating-point trap 0x%08lX at %p in %s, host setting: %s\n",
                 static_cast<unsigned long>(code), info->ExceptionRecord->ExceptionAddress, currentCall,
                 currentSetting);
    std::fflush(stderr);
    TerminateProcess(GetCurrentProcess(), code);
    return EXCEPTION_CONTINUE_SEARCH;
}

class FloatTrapReport {
public:
    FloatTrapReport() : handler(AddVectoredExceptionHandler(1, &ReportFloatTrap)) {}
    ~FloatTrapReport() { RemoveVectoredExceptionHandler(handler); }
    FloatTrapReport(const FloatTrapReport&) = delete;
    FloatTrapReport& operator=(const FloatTrapReport&) = delete;

private:
    void* handler;
};

// Makes one call with the host's setting in force, as a host would, and says whether the
// setting was handed back unchanged. Between entering the setting and reading it back only the
// call runs: no test code that could trap on the host's behalf.
class HostCalls {
public:
    explicit HostCalls(const HostSetting& setting) : setting(setting) {}

    template <class Call>
    void operator()(const char* name, Call&& call)
    {
        currentCall = name;
        currentSetting = setting.name;
        EnterSetting(setting);
        const FloatEnvironment before = ReadEnvironment();
        call();
        const FloatEnvironment after = ReadEnvironment();
        LeaveSetting();
        currentCall = "";
        if (!(after == before)) {
            changed.push_back(std::string(name) + ": " + testing::PrintToString(before) + " came back as " +
                              testing::PrintToString(after));
        }
    }

    const HostSetting& setting;
    std::vector<std::string> changed;  // one line per call that did not hand the setting back
};

// One block through Process, with the pins made beforehand.
class Block {
public:
    explicit Block(const std::vector<double>& samples)
        : input(samples),
          output(samples.size(), -7.0),
          in{input.data(), 2, 1, {}, static_cast<int32_t>(samples.size()), BLOCK},
          out{output.data(), 2, 1, {}, static_cast<int32_t>(samples.size()), BLOCK}
    {
    }
    void Process(HostedEffect& effect)
    {
        host::Pin* ins[1] = {&in};
        host::Pin* outs[1] = {&out};
        effect.Process(ins, outs);
    }

    std::vector<double> input;
    std::vector<double> output;

private:
    host::Pin in, out;
};

Bytes CoefficientsSaved(HostedEffect& effect, HostCalls& calls)
{
    effect.savedChunks.clear();
    calls("SaveState", [&] { effect.SaveState(); });
    return effect.savedChunks.size() > COEFFICIENT_CHUNK ? effect.savedChunks[COEFFICIENT_CHUNK] : Bytes();
}

// One block of uniform noise of standard deviation 0.11.
std::vector<double> NoiseBlock(unsigned seed)
{
    std::vector<double> samples = Noise(BLOCK, seed);
    for (double& s : samples)
        s *= 0.11 * std::sqrt(3.0);
    return samples;
}

// What a host sees of one session, every figure kept to the bit.
struct Session {
    std::vector<Bytes> coefficients;       // after construction, the drag, the setters, the restore
    std::vector<std::vector<double>> outputs;
    std::vector<std::string> texts;        // Current Value
    std::vector<double> steps;             // StepParameter's proposals
    std::vector<std::string> changed;      // calls that did not hand the setting back
};

// LoadEffect, a drag on the panel, the three setters, Start, blocks, the status text, the step
// proposals, a save and a restore, and UnLoadEffect, each call in the host's setting.
Session RunSession(host::EffectModule& module, const HostSetting& setting)
{
    Session session;
    HostCalls calls(setting);
    std::unique_ptr<HostedEffect> effect;
    calls("LoadEffect", [&] { effect = std::make_unique<HostedEffect>(module); });
    session.coefficients.push_back(CoefficientsSaved(*effect, calls));

    const HWND panel = effect->GetWindowHandle();
    // The marker of the defaults (1000 Hz, 90 degrees) stands at (304, 74).
    calls("WM_LBUTTONDOWN", [&] { SendMessageA(panel, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(304, 74)); });
    calls("WM_MOUSEMOVE", [&] { SendMessageA(panel, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(331, 97)); });
    calls("WM_LBUTTONUP", [&] { SendMessageA(panel, WM_LBUTTONUP, 0, MAKELPARAM(331, 97)); });
    session.coefficients.push_back(CoefficientsSaved(*effect, calls));

    double angle = -120, hertz = 2500, q = 1.5;
    calls("SetParameter Angle", [&] { effect->SetParameter(host::kParamAngle, &angle); });
    calls("SetParameter Central Freq", [&] { effect->SetParameter(host::kParamCentralFreq, &hertz); });
    calls("SetParameter Q Factor", [&] { effect->SetParameter(host::kParamQFactor, &q); });
    session.coefficients.push_back(CoefficientsSaved(*effect, calls));

    calls("Start", [&] { effect->Start(); });
    for (unsigned b = 0; b < 3; ++b) {
        Block block(NoiseBlock(70 + b));
        calls("Process", [&] { block.Process(*effect); });
        session.outputs.push_back(block.output);
    }
    char text[513] = {};
    calls("GetParameter Current Value", [&] { effect->GetParameter(host::kParamCurrentValue, text); });
    session.texts.push_back(text);
    for (const int id : {host::kParamAngle, host::kParamCentralFreq, host::kParamQFactor}) {
        for (const double direction : {1.0, -1.0}) {
            double value = direction;
            calls("StepParameter", [&] { effect->StepParameter(2, 1, id, &value); });
            session.steps.push_back(value);
        }
    }

    // A state saved at other settings, restored: its filter is re-primed from the recent input.
    HostedEffect other(module);
    other.SetDouble(host::kParamAngle, 45);
    other.SetDouble(host::kParamQFactor, 3);
    other.SaveState();
    effect->chunksToLoad.assign(other.savedChunks.begin(), other.savedChunks.end());
    calls("LoadState", [&] { effect->LoadState(); });
    session.coefficients.push_back(CoefficientsSaved(*effect, calls));
    Block after(NoiseBlock(80));
    calls("Process after LoadState", [&] { after.Process(*effect); });
    session.outputs.push_back(after.output);

    calls("Stop", [&] { effect->Stop(); });
    calls("UnLoadEffect", [&] { effect.reset(); });
    session.changed = calls.changed;
    return session;
}

// How many of the doubles differ between two records of the same size, and the largest
// difference; empty when they are equal bit for bit.
std::string Differences(const void* expected, const void* actual, size_t count)
{
    size_t differing = 0;
    double largest = 0.0;
    for (size_t i = 0; i < count; ++i) {
        double e, a;
        std::memcpy(&e, static_cast<const char*>(expected) + i * sizeof e, sizeof e);
        std::memcpy(&a, static_cast<const char*>(actual) + i * sizeof a, sizeof a);
        if (std::memcmp(&e, &a, sizeof e) != 0) {
            ++differing;
            largest = std::max(largest, std::fabs(e - a));
        }
    }
    if (differing == 0)
        return "";
    return std::to_string(differing) + " of " + std::to_string(count) + " differ, by up to " +
           testing::PrintToString(largest);
}

class HostFloatEnvironment : public ModuleFixture {};

TEST_F(HostFloatEnvironment, EverySettingGivesTheDefaultResultsAndIsHandedBack)
{
    FloatTrapReport report;
    const Session reference = RunSession(*module, DEFAULT_SETTING);
    ASSERT_EQ(4u, reference.coefficients.size());
    for (const Bytes& chunk : reference.coefficients)
        ASSERT_EQ(FILTER_COEFFICIENT_COUNT * sizeof(double), chunk.size());
    EXPECT_NE(reference.coefficients[0], reference.coefficients[1]) << "the drag should redesign";
    EXPECT_TRUE(reference.changed.empty()) << testing::PrintToString(reference.changed);

    for (const HostSetting& setting : SETTINGS) {
        SCOPED_TRACE(setting.name);
        const Session session = RunSession(*module, setting);
        EXPECT_TRUE(session.changed.empty()) << testing::PrintToString(session.changed);
        ASSERT_EQ(reference.coefficients.size(), session.coefficients.size());
        for (size_t i = 0; i < reference.coefficients.size(); ++i) {
            ASSERT_EQ(reference.coefficients[i].size(), session.coefficients[i].size());
            EXPECT_EQ("", Differences(reference.coefficients[i].data(), session.coefficients[i].data(),
                                      FILTER_COEFFICIENT_COUNT))
                << "coefficients, save " << i;
        }
        ASSERT_EQ(reference.outputs.size(), session.outputs.size());
        for (size_t i = 0; i < reference.outputs.size(); ++i)
            EXPECT_EQ("", Differences(reference.outputs[i].data(), session.outputs[i].data(), BLOCK))
                << "output block " << i;
        EXPECT_EQ(reference.texts, session.texts);
        EXPECT_EQ(reference.steps, session.steps);
    }
}

// The module's own settings are Wine's defaults: the design it makes for a host at other
// settings is the one that the design routine, called here directly in this program's default
// settings, makes without any scope of the module's.
TEST_F(HostFloatEnvironment, DesignsAreThoseOfWinesDefaultSettings)
{
    FloatTrapReport report;
    for (const HostSetting& setting : {DEFAULT_SETTING, X87_53_BIT_SETTING}) {
        SCOPED_TRACE(setting.name);
        const Session session = RunSession(*module, setting);
        ASSERT_EQ(4u, session.coefficients.size());
        LocalEffect direct;
        direct->angleDeg = -120;
        direct->angleRad = -120 * PI / 180.0;
        direct->centralFreq = 2500;
        direct->qFactor = 1.5;
        direct->ComputeRange(2500, 1.5);
        direct->Redesign();
        ASSERT_EQ(FILTER_COEFFICIENT_COUNT * sizeof(double), session.coefficients[2].size());
        EXPECT_EQ("", Differences(direct->coefficients, session.coefficients[2].data(), FILTER_COEFFICIENT_COUNT));
    }
}

// A restored state holding b0 = 1, a0 = 1 and a1 = `a1` (all else 0) with the flags of a usable
// design, and the angle given.
std::vector<Bytes> SingleTapState(const std::vector<Bytes>& saved, double a1, double a0, double angleRad)
{
    std::vector<Bytes> chunks = saved;
    std::vector<double> taps(FILTER_COEFFICIENT_COUNT, 0.0);
    taps[0] = 1.0;
    taps[FILTER_ORDER + 1] = a0;
    taps[FILTER_ORDER + 2] = a1;
    std::memcpy(chunks[COEFFICIENT_CHUNK].data(), taps.data(), chunks[COEFFICIENT_CHUNK].size());
    std::memcpy(chunks[0].data(), &angleRad, sizeof angleRad);
    chunks[2] = {1};  // valid
    chunks[3] = {0};  // unstable
    return chunks;
}

// A long run with invalid, divide-by-zero and overflow unmasked, as some hosts run: random
// jumps through SetParameter, drags on the panel, blocks, saves and restores, among them states
// whose filter grows, divides by zero or holds an angle that overflows. Nothing may trap.
void RunUnmaskedHost(host::EffectModule& module)
{
    FloatTrapReport report;
    HostCalls calls(UNMASKED_SETTING);
    std::mt19937 random(20261231);
    auto uniform = [&](double low, double high) { return std::uniform_real_distribution<double>(low, high)(random); };

    HostedEffect effect(module);
    const HWND panel = effect.GetWindowHandle();
    effect.savedChunks.clear();
    effect.SaveState();
    const std::vector<Bytes> saved = effect.savedChunks;
    const double snan = std::numeric_limits<double>::signaling_NaN();
    const std::vector<std::vector<Bytes>> states = {
        SingleTapState(saved, -1.5, 1.0, 1.0),  // grows: the re-prime overflows
        SingleTapState(saved, 0.5, 0.0, 1.0),   // a0 = 0
        SingleTapState(saved, 0.5, 1.0, DBL_MAX),
        SingleTapState(saved, 0.5, 1.0, snan),
    };

    calls("Start", [&] { effect.Start(); });
    for (int step = 0; step < 700; ++step) {
        Block block(NoiseBlock(1000 + step));
        calls("Process", [&] { block.Process(effect); });
        const int what = std::uniform_int_distribution<int>(0, 9)(random);
        if (what < 7) {
            // Over the whole ranges, frequency and Q evenly on a log scale.
            double angle = uniform(-180, 180), hertz = std::pow(10.0, uniform(1, 4.3)),
                   q = std::pow(10.0, uniform(-0.301, 1));
            calls("SetParameter Angle", [&] { effect.SetParameter(host::kParamAngle, &angle); });
            calls("SetParameter Central Freq", [&] { effect.SetParameter(host::kParamCentralFreq, &hertz); });
            calls("SetParameter Q Factor", [&] { effect.SetParameter(host::kParamQFactor, &q); });
        } else if (what == 7) {
            const int x = std::uniform_int_distribution<int>(40, 470)(random);
            const int y = std::uniform_int_distribution<int>(50, 160)(random);
            double hertz = 1000, angle = 90;
            calls("SetParameter Central Freq", [&] { effect.SetParameter(host::kParamCentralFreq, &hertz); });
            calls("SetParameter Angle", [&] { effect.SetParameter(host::kParamAngle, &angle); });
            calls("WM_LBUTTONDOWN", [&] { SendMessageA(panel, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(304, 74)); });
            calls("WM_MOUSEMOVE", [&] { SendMessageA(panel, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, y)); });
            calls("WM_LBUTTONUP", [&] { SendMessageA(panel, WM_LBUTTONUP, 0, MAKELPARAM(x, y)); });
        } else {
            const std::vector<Bytes>& state = states[std::uniform_int_distribution<size_t>(0, states.size() - 1)(random)];
            effect.chunksToLoad.assign(state.begin(), state.end());
            calls("LoadState", [&] { effect.LoadState(); });
            char text[513];
            calls("GetParameter Current Value", [&] { effect.GetParameter(host::kParamCurrentValue, text); });
            double direction = 1.0;
            calls("StepParameter", [&] { effect.StepParameter(2, 1, host::kParamAngle, &direction); });
            effect.savedChunks.clear();
            calls("SaveState", [&] { effect.SaveState(); });
        }
    }
    calls("Stop", [&] { effect.Stop(); });
    for (const std::string& line : calls.changed)
        std::fprintf(stderr, "%s\n", line.c_str());
    std::exit(calls.changed.empty() ? 0 : 3);
}

TEST_F(HostFloatEnvironment, UnmaskedExceptionsNeverTrapIntoTheHost)
{
    // In a child process, so that a trap shows here as a failure with the child's report.
    EXPECT_EXIT(RunUnmaskedHost(*module), testing::ExitedWithCode(0), "");
}

}  // namespace
