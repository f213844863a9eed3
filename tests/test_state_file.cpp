// The host program's state file: round trip, the layout of both versions, every kind of
// damage, and the program's exit status for a damaged file.
#include "HostProgram.h"
#include "StateFile.h"
#include "StateFileVersion1.h"
#include "TempPath.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using host::SavedState;
using host::StateChunks;
using Bytes = std::vector<uint8_t>;

StateChunks SampleChunks()
{
    StateChunks chunks = {Bytes(8, 0x11), Bytes{1}, Bytes{1}, Bytes{0}, Bytes(976, 0x3F), Bytes(8, 0x22),
                          Bytes(8, 0x33)};
    for (size_t i = 0; i < chunks[4].size(); ++i)
        chunks[4][i] = static_cast<uint8_t>(i * 7);
    return chunks;
}

Bytes DoubleBytes(double value)
{
    Bytes bytes(sizeof value);
    std::memcpy(bytes.data(), &value, sizeof value);
    return bytes;
}

SavedState SampleState()
{
    SavedState state;
    state.parameters = {{6, DoubleBytes(1.5)}, {5, DoubleBytes(2500.0)}, {1, DoubleBytes(-120.0)}, {3, Bytes{1}}};
    state.chunks = SampleChunks();
    return state;
}

SavedState ChunksOnly(const StateChunks& chunks)
{
    SavedState state;
    state.chunks = chunks;
    return state;
}

void ExpectSame(const SavedState& expected, const SavedState& actual)
{
    EXPECT_EQ(expected.parameters, actual.parameters);
    EXPECT_EQ(expected.chunks, actual.chunks);
}

TEST(StateFile, RoundTripKeepsEveryValueAndChunk)
{
    for (const SavedState& state : {SampleState(), SavedState{}, ChunksOnly({Bytes{}, Bytes{9}})}) {
        SavedState back;
        std::string error;
        ASSERT_TRUE(host::DecodeStateFile(host::EncodeStateFile(state), &back, &error)) << error;
        EXPECT_EQ(host::STATE_FILE_VERSION, back.version);
        ExpectSame(state, back);
    }
    const std::string path = TempPath("morv-state-roundtrip.bin");
    std::string error;
    ASSERT_TRUE(host::WriteStateFile(path, SampleState(), &error)) << error;
    SavedState back;
    ASSERT_TRUE(host::ReadStateFile(path, &back, &error)) << error;
    ExpectSame(SampleState(), back);
    std::remove(path.c_str());
}

TEST(StateFile, LayoutIsHeaderValuesThenChunks)
{
    SavedState state;
    state.parameters = {{5, Bytes{0x01, 0x02}}, {-1, Bytes{}}};
    state.chunks = {Bytes{0xAA, 0xBB}, Bytes{}};
    const Bytes expected = {'M', 'O', 'R', 'V', 'S', 'T', 'A', 'T', 2, 0, 0, 0,     // magic, version
                            2,   0,   0,   0,                                     // two values
                            5,   0,   0,   0,   2,   0,   0,   0,   0x01, 0x02,   // id 5, 2 bytes
                            0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0,                   // id -1, none
                            2,   0,   0,   0,                                     // two chunks
                            2,   0,   0,   0,   0xAA, 0xBB, 0, 0, 0, 0};
    EXPECT_EQ(expected, host::EncodeStateFile(state));
}

// A file of the first format, as earlier versions of the program wrote it, still reads: its
// chunks, no parameter values, and its version for the caller to tell.
TEST(StateFile, AFileOfTheFirstFormatStillReads)
{
    const Bytes first = {'M', 'O', 'R', 'V', 'S', 'T', 'A', 'T', 1, 0, 0, 0, 2, 0, 0, 0,
                         2,   0,   0,   0,   0xAA, 0xBB, 0, 0, 0, 0};
    EXPECT_EQ(first, EncodeStateFileVersion1({Bytes{0xAA, 0xBB}, Bytes{}}));
    SavedState state;
    std::string error;
    ASSERT_TRUE(host::DecodeStateFile(first, &state, &error)) << error;
    EXPECT_EQ(1u, state.version);
    EXPECT_TRUE(state.parameters.empty());
    EXPECT_EQ((StateChunks{Bytes{0xAA, 0xBB}, Bytes{}}), state.chunks);
    ASSERT_TRUE(host::DecodeStateFile(EncodeStateFileVersion1(SampleChunks()), &state, &error)) << error;
    EXPECT_EQ(SampleChunks(), state.chunks);
}

TEST(StateFile, EveryTruncationIsRefused)
{
    for (const Bytes& whole : {host::EncodeStateFile(SampleState()), EncodeStateFileVersion1(SampleChunks())}) {
        for (size_t length = 0; length < whole.size(); ++length) {
            SavedState state = SampleState();
            std::string error;
            EXPECT_FALSE(host::DecodeStateFile(Bytes(whole.begin(), whole.begin() + length), &state, &error))
                << length;
            EXPECT_FALSE(error.empty());
            EXPECT_TRUE(state.chunks.empty());
            EXPECT_TRUE(state.parameters.empty());
        }
    }
}

struct Damage {
    size_t at;
    uint8_t byte;
};

void ExpectRefused(const Bytes& whole, std::initializer_list<Damage> damages)
{
    for (const Damage& damage : damages) {
        Bytes damaged = whole;
        damaged[damage.at] = damage.byte;
        SavedState state;
        std::string error;
        EXPECT_FALSE(host::DecodeStateFile(damaged, &state, &error)) << "byte " << damage.at;
    }
    Bytes longer = whole;
    longer.push_back(0);
    SavedState state;
    std::string error;
    EXPECT_FALSE(host::DecodeStateFile(longer, &state, &error));
}

TEST(StateFile, DamagedHeadersAndLengthsAreRefused)
{
    // Version 2: magic, version (unknown, zero), value count (too large, too small), the first
    // value's length (too large, too small), a second value with the first one's id, chunk
    // count (too large), the first chunk's length (too large).
    const Bytes whole = host::EncodeStateFile(SampleState());
    const size_t chunksAt = 16 + 3 * (8 + 8) + (8 + 1);
    ExpectRefused(whole, {{0, 'X'}, {7, 0}, {8, 3}, {8, 0}, {12, 9}, {15, 0x80}, {12, 3}, {20, 9}, {23, 0xFF},
                          {20, 7}, {32, 6}, {chunksAt, 8}, {chunksAt + 3, 0x80}, {chunksAt + 4, 9}});
    // Version 1: magic, version, count (too large and too small), first chunk length (too
    // large, too small).
    ExpectRefused(EncodeStateFileVersion1(SampleChunks()),
                  {{0, 'X'}, {7, 0}, {8, 3}, {12, 8}, {15, 0x80}, {12, 6}, {16, 9}, {19, 0xFF}, {16, 7}});
    SavedState state;
    std::string error;
    EXPECT_FALSE(host::ReadStateFile(TempPath("morv-state-missing.bin"), &state, &error));
    EXPECT_NE(std::string::npos, error.find("morv-state-missing.bin")) << error;
}

TEST(StateFile, HostProgramSavesLoadsAndRefusesDamage)
{
    const std::string saved = TempPath("morv-state-host.bin");
    std::remove(saved.c_str());
    ASSERT_EQ(0u, RunHostProgram("--angle 45 --bypass on --save-state " + Quoted(saved)).status);
    SavedState state;
    std::string error;
    ASSERT_TRUE(host::ReadStateFile(saved, &state, &error)) << error;
    ASSERT_EQ(7u, state.chunks.size());
    EXPECT_EQ(Bytes{1}, state.chunks[1]);
    EXPECT_EQ(0u, RunHostProgram("--load-state " + Quoted(saved) + " --q 3").status);

    // A state file that cannot be read is a bad argument, refused before any work.
    const Bytes whole = host::EncodeStateFile(state);
    const std::string damaged = TempPath("morv-state-damaged.bin");
    WriteBytes(damaged, Bytes(whole.begin(), whole.begin() + whole.size() / 2));
    EXPECT_EQ(2u, RunHostProgram("--load-state " + Quoted(damaged)).status);
    WriteBytes(damaged, Bytes{'n', 'o', 'p', 'e'});
    EXPECT_EQ(2u, RunHostProgram("--load-state " + Quoted(damaged)).status);
    EXPECT_EQ(2u, RunHostProgram("--load-state " + Quoted(TempPath("morv-state-missing.bin"))).status);
    EXPECT_EQ(2u, RunHostProgram("--bypass maybe").status);
    EXPECT_EQ(2u, RunHostProgram("--angle ten").status);

    // A well-formed file whose chunks are not a state the effect saved still loads cleanly,
    // and so do values for parameters the effect does not register or of the wrong size.
    SavedState odd = ChunksOnly({Bytes(3, 0xFF), Bytes(2000, 0x7F)});
    odd.parameters = {{9, DoubleBytes(1.0)}, {5, Bytes{1, 2, 3}}, {7, Bytes(512, 'x')}, {1, DoubleBytes(NAN)}};
    WriteBytes(damaged, host::EncodeStateFile(odd));
    const HostRun run = RunHostProgram("--load-state " + Quoted(damaged));
    EXPECT_EQ(0u, run.status) << run.err;
    EXPECT_NE(std::string::npos, run.err.find("parameter id 9, which the effect does not register")) << run.err;
    EXPECT_NE(std::string::npos, run.err.find("a value of 3 bytes for Central Freq")) << run.err;
    EXPECT_NE(std::string::npos, run.err.find("Current Value, which a host does not set")) << run.err;
    EXPECT_NE(std::string::npos, run.err.find("a value for Angle that is not a finite number")) << run.err;
    std::remove(saved.c_str());
    std::remove(damaged.c_str());
}

}  // namespace
