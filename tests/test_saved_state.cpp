// Saving and restoring an instance's state: the seven chunks, the filter put in force, and
// damaged states that must leave the instance usable.
#include "DesignChecks.h"
#include "EffectHost.h"
#include "HostCalls.h"
#include "LocalEffect.h"
#include "ModulePath.h"
#include "ParameterRecords.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

using host::Bytes;
using Chunks = std::vector<Bytes>;

// Saves the state of one effect instance, loads it into another, and checks the fields, the status
// text, the requests made to the host and the output of the running filter. LocalEffect plays the
// host: it records requests and saved chunks and hands out the chunks queued for loading. Chunks
// are known only by position: angle, bypass, valid, unstable, coefficients, low edge, high edge;
// tests damage a state by overwriting an entry at its index. Running a filter moves its delay line
// on, so outputs can be compared only between filters with the same history.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr size_t kCoefficientBytes = FILTER_COEFFICIENT_COUNT * sizeof(double);
// Index of the first coefficient after the FILTER_ORDER + 1 entries at the front. The coefficient
// chunk of 976 bytes holds 122 doubles, so the last index is 121.
constexpr int kA0 = FILTER_ORDER + 1;

// Copies the raw bytes, so comparing chunks is a comparison of bits: 0.0 and -0.0 differ, and a
// NaN equals its own copy.
template <class T>
Bytes BytesOf(const T& value)
{
    const auto* at = reinterpret_cast<const uint8_t*>(&value);
    return Bytes(at, at + sizeof value);
}

Bytes BytesOf(const double* values, size_t count)
{
    const auto* at = reinterpret_cast<const uint8_t*>(values);
    return Bytes(at, at + count * sizeof(double));
}

// The bytes must number at least sizeof(T). They are copied out, so their alignment does not
// matter.
template <class T>
T Read(const Bytes& bytes)
{
    T value;
    std::memcpy(&value, bytes.data(), sizeof value);
    return value;
}

Chunks Save(LocalEffect& effect)
{
    // Chunks from an earlier save are dropped, so the result holds this save alone. The request
    // log is left as it is; a test that counts save requests clears it itself.
    effect.savedChunks.clear();
    effect->SaveState();
    return effect.savedChunks;
}

void Load(LocalEffect& effect, const Chunks& chunks)
{
    effect.chunksToLoad.assign(chunks.begin(), chunks.end());
    // Requests from construction and parameter changes are dropped, so later counts cover the load
    // alone.
    effect.requests.clear();
    effect->LoadState();
}

// The running filter's answer to a short signal; runs it, so its delay line moves on.
std::vector<double> RunningFilterOutput(LocalEffect& effect)
{
    std::vector<double> input(160, 0.0), output(160, 0.0);
    // The impulse shows the coefficients and the sine after it keeps the filter busy. The input is
    // the same on every call, so equal outputs mean that coefficients and starting delay line
    // agree.
    input[0] = 1.0;
    for (size_t i = 1; i < input.size(); ++i)
        input[i] = std::sin(0.37 * static_cast<double>(i)) * 0.5;
    IirFilter(input.data(), output.data(), static_cast<int>(input.size()), effect->iirState);
    return output;
}

size_t Count(const LocalEffect& effect, int code)
{
    return host::CountRequests(effect.requests, code);
}

TEST(SavedState, SaveHandsOverSevenChunksStraightFromTheFields)
{
    LocalEffect effect;
    SetDouble(*effect, PARAM_ANGLE, 45);
    SetByte(*effect, PARAM_BYPASS, 1);
    // Setting the parameters above may itself produce requests; only those of the save are to be
    // counted.
    effect.requests.clear();
    const Chunks chunks = Save(effect);

    const int sizes[] = {8, 1, 1, 1, 976, 8, 8};
    const void* fields[] = {&effect->angleRad, &effect->bypass,    &effect->valid,    &effect->unstable,
                            effect->coefficients, &effect->rangeLow, &effect->rangeHigh};
    ASSERT_EQ(7u, effect.requests.size());
    int total = 0;
    for (size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(HOST_SAVE_CHUNK, effect.requests[i].code);
        EXPECT_EQ(sizes[i], effect.requests[i].a) << "chunk " << i + 1;
        // The host is given the address of the live field, not of a temporary copy, so the pointer
        // is compared as well as the size.
        EXPECT_EQ(reinterpret_cast<intptr_t>(fields[i]), effect.requests[i].b) << "chunk " << i + 1;
        total += effect.requests[i].a;
    }
    // 8 + 3 * 1 + 976 + 2 * 8 = 1003 bytes.
    EXPECT_EQ(1003, total);
    EXPECT_EQ(BytesOf(effect->angleRad), chunks[0]);
    EXPECT_EQ(Bytes{1}, chunks[1]);
    EXPECT_EQ(BytesOf(effect->valid), chunks[2]);
    EXPECT_EQ(BytesOf(effect->unstable), chunks[3]);
    EXPECT_EQ(BytesOf(effect->coefficients, FILTER_COEFFICIENT_COUNT), chunks[4]);
    EXPECT_EQ(BytesOf(effect->rangeLow), chunks[5]);
    EXPECT_EQ(BytesOf(effect->rangeHigh), chunks[6]);
}

TEST(SavedState, LoadPutsTheSavedFilterInForceWithoutNotices)
{
    LocalEffect saver;
    SetDouble(*saver, PARAM_ANGLE, 45);
    SetByte(*saver, PARAM_BYPASS, 1);
    // The saved design must be usable, or the comparisons below would merely compare two
    // fallbacks.
    ASSERT_EQ(0, saver->unstable);
    ASSERT_NE(0, saver->valid);
    const Chunks chunks = Save(saver);

    LocalEffect loader;
    SetDouble(*loader, PARAM_ANGLE, -60);  // another filter in force before the restore
    Load(loader, chunks);

    const int sizes[] = {8, 1, 1, 1, 976, 8, 8};
    // Seven load requests and one message: a notice of a changed parameter would make the count
    // nine.
    ASSERT_EQ(8u, loader.requests.size());
    for (size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(HOST_LOAD_CHUNK, loader.requests[i].code);
        EXPECT_EQ(sizes[i], loader.requests[i].a);
    }
    EXPECT_EQ(HOST_MESSAGE, loader.requests[7].code);
    EXPECT_EQ("Delay (Sample): 59.014600", loader.requests[7].text);

    EXPECT_EQ(0, std::memcmp(saver->coefficients, loader->coefficients, kCoefficientBytes));
    // The test has sent no signal through either filter before, and each runs once here, so the
    // outputs must match to the last bit.
    EXPECT_EQ(RunningFilterOutput(saver), RunningFilterOutput(loader));
    EXPECT_EQ(saver->angleRad, loader->angleRad);
    // Degrees to radians and back may lose the last bit, so this check allows a few units of
    // rounding. The next one pins the exact order of the calculation, division before
    // multiplication.
    EXPECT_DOUBLE_EQ(45.0, loader->angleDeg);
    EXPECT_EQ(saver->angleRad / PI * 180.0, loader->angleDeg);
    EXPECT_EQ(1, loader->bypass);
    EXPECT_EQ(saver->valid, loader->valid);
    EXPECT_EQ(saver->unstable, loader->unstable);
    EXPECT_EQ(saver->angleRad, loader->shownAngle);
    EXPECT_EQ(saver->rangeLow, loader->shownLow);
    EXPECT_EQ(saver->rangeHigh, loader->shownHigh);
    EXPECT_EQ(StatusText(*saver), StatusText(*loader));
}

TEST(SavedState, DefaultAngleComesBackAsExactlyNinety)
{
    LocalEffect saver;
    const Chunks chunks = Save(saver);
    EXPECT_EQ(HALF_PI, Read<double>(chunks[0]));
    LocalEffect loader;
    // Moves the loader off its default, so that the 90 checked below can only come from the
    // chunks.
    SetDouble(*loader, PARAM_ANGLE, 10);
    Load(loader, chunks);
    // Exact equality is possible here: half of PI divided by PI is exactly 0.5, and 0.5 * 180 is
    // exactly 90.
    EXPECT_EQ(90.0, loader->angleDeg);
    EXPECT_EQ(HALF_PI, loader->angleRad);
}

TEST(SavedState, FlagsDecideWhetherTheRestoredFilterIsUsable)
{
    struct Case {
        uint8_t valid, unstable;
        bool usable;
    };
    // A filter is usable when valid is nonzero and unstable is zero. Values such as 5, 7 and 255
    // show that the flags are tested for nonzero, not for 1.
    const Case cases[] = {{1, 1, false}, {0, 0, false}, {0, 1, false}, {1, 7, false},
                          {5, 0, true},  {255, 0, true}, {1, 0, true}};
    LocalEffect saver;
    SetDouble(*saver, PARAM_ANGLE, 120);
    Chunks chunks = Save(saver);
    for (const Case& c : cases) {
        // Only the two flags change from case to case; the coefficients stay good, so a refusal
        // comes from the flags alone.
        chunks[2] = {c.valid};
        chunks[3] = {c.unstable};
        LocalEffect loader;
        Load(loader, chunks);
        SCOPED_TRACE(testing::Message() << "valid " << int(c.valid) << ", unstable " << int(c.unstable));
        // The flag bytes are kept as loaded, not reduced to 0 or 1.
        EXPECT_EQ(c.valid, loader->valid);
        EXPECT_EQ(c.unstable, loader->unstable);
        EXPECT_EQ(0u, Count(loader, HOST_PARAMETER_CHANGED));
        if (c.usable) {
            EXPECT_EQ(1u, Count(loader, HOST_MESSAGE));
            EXPECT_EQ(0, std::memcmp(saver->coefficients, loader->coefficients, kCoefficientBytes));
            EXPECT_EQ(saver->angleRad, loader->shownAngle);
            EXPECT_EQ(StatusText(*saver), StatusText(*loader));
        } else {
            EXPECT_EQ(0u, Count(loader, HOST_MESSAGE));
            EXPECT_TRUE(HoldsNoUsableDesign(*loader));
            EXPECT_EQ("WARNING: Unstable Coefficients!", StatusText(*loader));
            const std::vector<double> output = RunningFilterOutput(loader);
            EXPECT_EQ(1.0, output[0]);
            // With the identity, sample 5 leaves exactly as it entered.
            EXPECT_EQ(std::sin(0.37 * 5) * 0.5, output[5]) << "the identity runs";
        }
        // The angle is restored even when the filter is refused. Rounding absorbs a last-bit error
        // from the conversion to degrees.
        EXPECT_EQ(120.0, std::round(loader->angleDeg));
    }
}

TEST(SavedState, BandEdgesFollowTheCurrentFreqAndQButTheTextShowsTheRestoredOnes)
{
    LocalEffect saver;
    const Chunks chunks = Save(saver);
    LocalEffect loader;
    SetDouble(*loader, PARAM_CENTRAL_FREQ, 3000);
    SetDouble(*loader, PARAM_Q_FACTOR, 2);
    const double low = loader->rangeLow, high = loader->rangeHigh;
    // If both instances had the same edges, the checks below could not tell the current ones from
    // the restored ones.
    ASSERT_NE(saver->rangeLow, low);
    Load(loader, chunks);
    EXPECT_EQ(low, loader->rangeLow);
    EXPECT_EQ(high, loader->rangeHigh);
    EXPECT_EQ(3000.0, loader->centralFreq);
    EXPECT_EQ(2.0, loader->qFactor);
    EXPECT_EQ(saver->rangeLow, loader->shownLow);
    EXPECT_EQ(saver->rangeHigh, loader->shownHigh);
    // These are the saver's default edges; the loader's own setting of 3000 Hz does not show in
    // the text until it is redesigned.
    EXPECT_EQ("Angle 90.0 deg  -  Range [577.4 - 1732.1] Hz", StatusText(*loader));
}

TEST(SavedState, ChunksTheHostLeavesUnfilledKeepTheirFields)
{
    LocalEffect saver;
    SetDouble(*saver, PARAM_ANGLE, -30);
    SetByte(*saver, PARAM_BYPASS, 1);
    Chunks chunks = Save(saver);
    chunks[2] = {0};  // valid 0: not usable, if it arrives
    // Each round hands over one chunk more, from none to all seven, and the missing ones must
    // leave their fields alone.
    for (size_t given = 0; given <= 7; ++given) {
        LocalEffect loader;
        SetDouble(*loader, PARAM_ANGLE, 75);
        std::vector<double> before(loader->coefficients, loader->coefficients + FILTER_COEFFICIENT_COUNT);
        const double angleRad = loader->angleRad;
        Load(loader, Chunks(chunks.begin(), chunks.begin() + given));
        SCOPED_TRACE(testing::Message() << given << " chunks");
        // The effect asks for all seven chunks even when the host has run out.
        EXPECT_EQ(7u, Count(loader, HOST_LOAD_CHUNK));
        EXPECT_EQ(given >= 1 ? saver->angleRad : angleRad, loader->angleRad);
        EXPECT_EQ(given >= 2 ? 1 : 0, loader->bypass);
        // The zero in valid is the third chunk. With 0 to 2 chunks the loader's own flags still
        // hold and its filter stays; from 3 on the filter is refused.
        const bool usable = given < 3;
        EXPECT_EQ(usable ? 1u : 0u, Count(loader, HOST_MESSAGE));
        if (usable) {
            // With one or two chunks the angle is already the saver's while the coefficients are
            // still those of 75 degrees: loading does not design anew.
            EXPECT_EQ(before, std::vector<double>(loader->coefficients,
                                                  loader->coefficients + FILTER_COEFFICIENT_COUNT));
            EXPECT_EQ(loader->rangeLow, loader->shownLow) << "the current edges, loaded again";
        } else {
            EXPECT_TRUE(IsIdentity(loader->coefficients));
        }
    }
}

// A state that was never saved by the effect: every damaged value must leave the instance
// running, and the next redesign must put a usable filter in force again.
TEST(SavedState, DamagedStatesLeaveTheInstanceRecoverable)
{
    LocalEffect saver;
    const Chunks good = Save(saver);
    // Each helper changes a fresh copy of the good state, so a case carries just its own damage.
    auto withAngle = [&](double angle) {
        Chunks c = good;
        c[0] = BytesOf(angle);
        return c;
    };
    auto withEdges = [&](double low, double high) {
        Chunks c = good;
        c[5] = BytesOf(low);
        c[6] = BytesOf(high);
        return c;
    };
    auto withCoefficient = [&](int index, double value) {
        Chunks c = good;
        std::memcpy(c[4].data() + index * sizeof(double), &value, sizeof value);
        return c;
    };
    auto allCoefficients = [&](double value) {
        Chunks c = good;
        for (int i = 0; i < FILTER_COEFFICIENT_COUNT; ++i)
            std::memcpy(c[4].data() + i * sizeof(double), &value, sizeof value);
        return c;
    };
    // The values cover NaN, infinities, zero, huge and tiny numbers. DBL_MAX as an angle overflows
    // when it is turned into degrees, while -1e300 stays finite. The last case has five chunks of
    // odd lengths and lacks both edges.
    const Chunks cases[] = {
        withAngle(kNaN),
        withAngle(kInf),
        withAngle(-1e300),
        withAngle(DBL_MAX),
        withEdges(1e300, DBL_MAX),
        withEdges(kNaN, kInf),
        withEdges(-DBL_MAX, 0),
        withCoefficient(kA0, 0.0),
        withCoefficient(kA0, kNaN),
        withCoefficient(121, kNaN),
        withCoefficient(60, kInf),
        withCoefficient(100, 1e300),
        allCoefficients(kNaN),
        allCoefficients(1e300),
        allCoefficients(4.9e-324),
        Chunks{Bytes(3, 0xFF), Bytes(), Bytes{1}, Bytes{0}, Bytes(5, 0x7F)},
    };
    LocalEffect reference;
    SetDouble(*reference, PARAM_ANGLE, 30);
    // Taken once, before the loop, because running the reference moves its delay line; a second
    // run would give other values.
    const std::vector<double> expected = RunningFilterOutput(reference);
    int index = 0;
    for (const Chunks& state : cases) {
        SCOPED_TRACE(testing::Message() << "damaged state " << index++);
        LocalEffect effect;
        Load(effect, state);
        const std::string text = StatusText(*effect);
        // In plain decimal notation 1e300 has 301 digits and DBL_MAX 309, together more than 511,
        // so the text has to be cut to its limit.
        EXPECT_LE(text.size(), 511u);
        double angle = 0;
        // Only the success of the call is checked, as the restored angle itself may not be finite.
        EXPECT_EQ(1, effect->GetParameter(PARAM_ANGLE, &angle));

        // Setting the angle starts a redesign. From here on nothing of the damaged state may show:
        // coefficients, output and text must equal those of an instance that never loaded it.
        SetDouble(*effect, PARAM_ANGLE, 30);
        EXPECT_EQ(0, effect->unstable);
        EXPECT_NE(0, effect->valid);
        EXPECT_EQ(0, std::memcmp(reference->coefficients, effect->coefficients, kCoefficientBytes));
        EXPECT_EQ(expected, RunningFilterOutput(effect));
        EXPECT_EQ(StatusText(*reference), StatusText(*effect));
    }
}

// Taps that are not finite spoil the running filter's delay line within a few samples, even
// when every output of a short block still looks sound. The next redesign must not inherit it.
TEST(SavedState, RedesignAfterNonFiniteTapsRanStartsFromAClearDelayLine)
{
    LocalEffect saver;
    const Chunks good = Save(saver);
    struct Case {
        int index;
        double value;
    };
    const Case cases[] = {{121, kNaN}, {kA0 + 1, -kNaN}, {60, kInf}, {1, -kInf}, {kA0, 0.0}, {kA0, kNaN}};
    LocalEffect reference;
    SetDouble(*reference, PARAM_ANGLE, 30);
    const std::vector<double> expected = RunningFilterOutput(reference);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "coefficient " << c.index << " = " << c.value);
        Chunks state = good;
        std::memcpy(state[4].data() + c.index * sizeof(double), &c.value, sizeof c.value);
        LocalEffect effect;
        Load(effect, state);
        // One-sample blocks through the running filter, as the filter path runs them.
        const double in[3] = {0.25, -0.5, 1.0};
        // The outputs are not checked; these blocks only serve to carry the bad values into the
        // delay line.
        double out[3];
        for (int block = 0; block < 3; ++block)
            IirFilter(in + block, out + block, 1, effect->iirState);
        SetDouble(*effect, PARAM_ANGLE, 30);
        // A single NaN left in the delay line would fail this comparison, because NaN is unequal
        // even to itself.
        EXPECT_EQ(expected, RunningFilterOutput(effect));
    }
}

TEST(SavedState, StateSavedAfterABlowUpLoadsAsNotUsable)
{
    LocalEffect saver;
    InstallFilter(*saver, ScaleTaps(1e20));  // every nonzero input sample blows up
    saver->Start();
    ProcessBlock(*saver, std::vector<double>(64, 0.5));
    saver->Stop();
    // The flag must come from the processing above; without it the saved state would prove
    // nothing.
    ASSERT_EQ(1, saver->unstable);
    const Chunks chunks = Save(saver);
    EXPECT_EQ(Bytes{1}, chunks[3]);
    EXPECT_TRUE(IsIdentity(reinterpret_cast<const double*>(chunks[4].data())));

    LocalEffect loader;
    // Started before the load, so the state arrives while the instance is active.
    loader->Start();
    Load(loader, chunks);
    EXPECT_EQ(0u, Count(loader, HOST_MESSAGE));
    EXPECT_EQ(0u, Count(loader, HOST_PARAMETER_CHANGED));
    EXPECT_EQ(1, loader->unstable);
    EXPECT_TRUE(HoldsNoUsableDesign(*loader));
    EXPECT_EQ("WARNING: Unstable Coefficients!", StatusText(*loader));

    // The delayed pass-through runs: 59 samples of silence, then the input.
    std::vector<double> ramp(100);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = 1.0 + static_cast<double>(i);
    const std::vector<double> output = ProcessBlock(*loader, ramp);
    // The ramp starts at 1, so its first sample differs from silence: output 58 is 0 and output 59
    // is 1.
    for (size_t i = 0; i < ramp.size(); ++i)
        ASSERT_EQ(i < 59 ? 0.0 : ramp[i - 59], output[i]) << i;
    loader->Stop();
}

TEST(SavedState, SaveAndLoadThroughTheModule)
{
    // Declared before the two effects, so it is destroyed after them and the code they run is
    // still loaded when they go.
    host::EffectModule module(MorvModulePath());
    ASSERT_TRUE(module.Loaded());
    host::HostedEffect saver(module);
    saver.SetDouble(host::kParamAngle, -135);
    uint8_t on = 1;
    saver.SetParameter(host::kParamBypass, &on);
    saver.SaveState();
    ASSERT_EQ(7u, saver.savedChunks.size());

    host::HostedEffect loader(module);
    loader.chunksToLoad.assign(saver.savedChunks.begin(), saver.savedChunks.end());
    loader.requests.clear();
    loader.LoadState();
    EXPECT_EQ(7u, host::CountRequests(loader.requests, host::kLoadChunk));
    EXPECT_EQ(1u, host::CountRequests(loader.requests, host::kMessage));
    EXPECT_EQ(0u, host::CountRequests(loader.requests, host::kParameterChanged));
    EXPECT_DOUBLE_EQ(-135.0, loader.GetDouble(host::kParamAngle));
    uint8_t read = 0;
    loader.GetParameter(host::kParamBypass, &read);
    EXPECT_EQ(1, read);
    EXPECT_EQ(saver.GetText(host::kParamCurrentValue), loader.GetText(host::kParamCurrentValue));

    // Leaves only the chunks of the second save for the comparison.
    loader.savedChunks.clear();
    loader.SaveState();
    // The round trip is exact because both instances have the same frequency and Q. With different
    // ones the edge chunks would differ, since a load keeps the loader's current edges.
    EXPECT_EQ(saver.savedChunks, loader.savedChunks);
}

}  // namespace
