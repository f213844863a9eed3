// A host that sends nonsense: random ids, odd values and damaged saved states, from a fixed
// seed. The instance must never write outside what it was given, and must come back to a
// sound filter once the host sets sound values.
#include "HostCalls.h"
#include "LocalEffect.h"
#include "ParameterRecords.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using host::Bytes;

// Draws a reproducible stream of ids, doubles and damaged chunk lists from one seeded generator
// and feeds it to a single instance for 1500 steps. A state saved before the first step serves as
// the undamaged original for every load. Each step picks one kind of host call and checks its
// outcome, and then that the instance still holds the same buffers. At the end the battered
// instance and a fresh one get the same sound values, and must agree in coefficients, status text
// and output.
class Nonsense {
public:
    explicit Nonsense(uint32_t seed) : random(seed) {}

    // Gives 0 to count - 1. The count must be at least 1, because the distribution needs a lower
    // bound no greater than its upper one.
    int Pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(random); }

    double Value()
    {
        static const double specials[] = {
            std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN(),
            std::numeric_limits<double>::infinity(),  -std::numeric_limits<double>::infinity(),
            0.0, -0.0, 1e300, -1e300, DBL_MAX, -DBL_MAX, 4.9e-324, -4.9e-324, DBL_MIN, 0.5, 10, 20000,
            180, -180, 1e-7, 1000000,
        };
        switch (Pick(3)) {
        case 0:
            return specials[Pick(sizeof specials / sizeof specials[0])];
        case 1:
            return std::uniform_real_distribution<double>(-30000, 30000)(random);
        default: {
            // Two 32-bit draws fill all 64 bits, so this branch can also reach NaN payloads,
            // subnormals and extreme exponents that the uniform range practically never gives.
            uint64_t bits = (static_cast<uint64_t>(random()) << 32) | random();
            double value;
            std::memcpy(&value, &bits, sizeof value);
            return value;
        }
        }
    }

    int Id()
    {
        static const int ids[] = {-1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 100};
        return ids[Pick(sizeof ids / sizeof ids[0])];
    }

    // A saved state bent out of shape: chunks lost, added, resized, or overwritten.
    std::vector<Bytes> Damage(std::vector<Bytes> chunks)
    {
        // One to four rounds work on the same list, so damage adds up: a chunk resized in one
        // round can be overwritten in the next.
        const int rounds = 1 + Pick(4);
        for (int r = 0; r < rounds; ++r) {
            switch (Pick(5)) {
            case 0:
                // Leaves 0 to 9 chunks. The undamaged state has 7, so 4 drops the last three, 9
                // appends two empty ones and 7 changes nothing.
                chunks.resize(Pick(10));
                break;
            case 1:
                // An earlier round may have emptied the list, and Pick must not be called with 0.
                if (!chunks.empty())
                    chunks[Pick(static_cast<int>(chunks.size()))].resize(Pick(1200), static_cast<uint8_t>(random()));
                break;
            case 2:
                for (Bytes& chunk : chunks)
                    for (uint8_t& byte : chunk)
                        if (Pick(50) == 0)
                            byte = static_cast<uint8_t>(random());
                break;
            // Takes picks 3 and 4, so this kind of damage comes up twice as often as each of the
            // others.
            default:
                for (Bytes& chunk : chunks) {
                    if (chunk.size() >= sizeof(double) && Pick(2) == 0) {
                        const double value = Value();
                        // Lands on a multiple of 8 so that a whole stored double is replaced. A
                        // chunk of 20 bytes has two places, 0 and 8, and its last 4 bytes stay as
                        // they are.
                        const size_t at = Pick(static_cast<int>(chunk.size() / sizeof(double))) * sizeof(double);
                        std::memcpy(chunk.data() + at, &value, sizeof value);
                    } else if (!chunk.empty() && Pick(3) == 0) {
                        chunk[0] = static_cast<uint8_t>(random());
                    }
                }
                break;
            }
        }
        return chunks;
    }

    std::mt19937 random;
};

// Runs one block through Start, Process and Stop and returns the output.
std::vector<double> OneBlock(LocalEffect& effect, const std::vector<double>& input)
{
    // Every call is a run of its own. The closing comparison relies on Start dropping what earlier
    // blocks left behind, since the fresh instance has no such past.
    effect->Start();
    std::vector<double> output = ProcessBlock(*effect, input);
    effect->Stop();
    return output;
}

// Sound values, each set so that it counts as a change.
void SetSoundValues(LocalEffect& effect)
{
    // Whatever value is held, at least one call of each pair differs from it: with 1 held both
    // calls are changes, with 2 held only the second is.
    SetDouble(*effect, PARAM_Q_FACTOR, 2);
    SetDouble(*effect, PARAM_Q_FACTOR, 1);
    SetDouble(*effect, PARAM_CENTRAL_FREQ, 500);
    SetDouble(*effect, PARAM_CENTRAL_FREQ, 1000);
    SetDouble(*effect, PARAM_ANGLE, 44);
    SetDouble(*effect, PARAM_ANGLE, 45);
    SetByte(*effect, PARAM_BYPASS, 0);
}

TEST(BadHostInput, RandomStreamLeavesTheEffectUsable)
{
    Nonsense nonsense(20261231);
    LocalEffect effect;
    effect.savedChunks.clear();
    effect->SaveState();
    const std::vector<Bytes> good = effect.savedChunks;
    double* const coefficients = effect->coefficients;
    IirState* const running = effect->iirState;

    for (int step = 0; step < 1500; ++step) {
        SCOPED_TRACE(testing::Message() << "step " << step);
        effect.requests.clear();
        switch (nonsense.Pick(8)) {
        case 0:
        case 1: {
            const int id = nonsense.Id();
            struct {
                double value;
                unsigned char guard[16];
            } field;
            std::memset(&field, 0xC3, sizeof field);
            field.value = nonsense.Value();
            // Bypass is set as a byte elsewhere, so all eight bytes get the same random value from
            // 0 to 255.
            if (id == PARAM_BYPASS)
                std::memset(&field.value, nonsense.Pick(256), sizeof field.value);
            effect->SetParameter(id, &field.value, 0);
            for (unsigned char byte : field.guard)
                ASSERT_EQ(0xC3, byte);
            break;
        }
        case 2: {
            struct {
                char text[PARAM_TEXT_SIZE];
                unsigned char guard[64];
            } field;
            std::memset(&field, 0xC3, sizeof field);
            const int id = nonsense.Id();
            const int known = effect->GetParameter(id, field.text);
            for (unsigned char byte : field.guard)
                ASSERT_EQ(0xC3, byte);
            if (id == PARAM_CURRENT_VALUE) {
                ASSERT_NE(nullptr, std::memchr(field.text, 0, sizeof field.text));
            }
            ASSERT_EQ(id == 1 || id == 3 || id == 5 || id == 6 || id == 7 || id == 8 ? 1 : 0, known);
            break;
        }
        case 3: {
            double value = nonsense.Value();
            effect->StepParameter(nonsense.Pick(4), nonsense.Pick(3), nonsense.Id(), &value);
            ASSERT_TRUE(effect.requests.empty());
            break;
        }
        case 4:
        case 5:
            effect.chunksToLoad.clear();
            for (Bytes& chunk : nonsense.Damage(good))
                effect.chunksToLoad.push_back(std::move(chunk));
            effect->LoadState();
            // The count stays at 7 however many chunks the damaged list offers, from none to nine.
            ASSERT_EQ(7u, host::CountRequests(effect.requests, HOST_LOAD_CHUNK));
            ASSERT_EQ(0u, host::CountRequests(effect.requests, HOST_PARAMETER_CHANGED));
            break;
        case 6:
            effect.savedChunks.clear();
            effect->SaveState();
            ASSERT_EQ(7u, effect.savedChunks.size());
            break;
        default: {
            std::vector<double> input(1 + nonsense.Pick(512));
            for (double& sample : input)
                sample = std::uniform_real_distribution<double>(-1, 1)(nonsense.random);
            OneBlock(effect, input);
            break;
        }
        }
        // No step may replace these buffers, so the pointers taken before the loop must still
        // match.
        ASSERT_EQ(coefficients, effect->coefficients);
        ASSERT_EQ(running, effect->iirState);
        ASSERT_LE(StatusText(*effect).size(), 511u);
    }

    SetSoundValues(effect);
    LocalEffect fresh;
    SetSoundValues(fresh);
    EXPECT_EQ(0, effect->unstable);
    EXPECT_NE(0, effect->valid);
    // Compares bits, so even 0.0 against -0.0 would count as a difference.
    EXPECT_EQ(0, std::memcmp(fresh->coefficients, effect->coefficients, FILTER_COEFFICIENT_COUNT * sizeof(double)));
    EXPECT_EQ(StatusText(*fresh), StatusText(*effect));
    std::vector<double> input(512);
    for (size_t i = 0; i < input.size(); ++i)
        input[i] = std::sin(0.05 * static_cast<double>(i));
    // Exact equality also rules out NaN in the output, as a NaN never equals itself.
    EXPECT_EQ(OneBlock(fresh, input), OneBlock(effect, input));
}

}  // namespace
