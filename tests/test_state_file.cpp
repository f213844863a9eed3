// The host program's state file: round trip, the layout of every version, every kind of
// damage, chunks that are not the effect's, and the program's exit status for a damaged file.
#include "EarlierStateFiles.h"
#include "EffectHost.h"
#include "HostProgram.h"
#include "ModulePath.h"
#include "StateFile.h"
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
    // Parentheses and braces differ here: Bytes(8, 0x11) is eight bytes of 0x11, while Bytes{1} is
    // a single byte of value 1. The lengths are 8, 1, 1, 1, 976, 8 and 8, those the effect takes.
    StateChunks chunks = {Bytes(8, 0x11), Bytes{1}, Bytes{1}, Bytes{0}, Bytes(976, 0x3F), Bytes(8, 0x22),
                          Bytes(8, 0x33)};
    // The pattern i * 7 modulo 256 runs through all 256 byte values before it repeats, so a lost
    // or shifted byte in the long chunk makes the comparison fail.
    for (size_t i = 0; i < chunks[4].size(); ++i)
        chunks[4][i] = static_cast<uint8_t>(i * 7);
    return chunks;
}

Bytes DoubleBytes(double value)
{
    Bytes bytes(sizeof value);
    // Copies the object's bytes in the machine's own order, which is how a double value sits
    // inside a parameter.
    std::memcpy(bytes.data(), &value, sizeof value);
    return bytes;
}

SavedState SampleState()
{
    SavedState state;
    state.sampleRate = 44100;
    // The ids are deliberately unsorted here, and a round trip has to keep their order. The damage
    // test computes its offsets from these sizes, three values of 8 bytes followed by one of 1
    // byte, so a change here must be carried over to chunksAt there.
    state.parameters = {{6, DoubleBytes(1.5)}, {5, DoubleBytes(2500.0)}, {1, DoubleBytes(-120.0)}, {3, Bytes{1}}};
    state.chunks = SampleChunks();
    return state;
}

SavedState ChunksOnly(const StateChunks& chunks)
{
    // The sample rate and the parameters keep their defaults.
    SavedState state;
    state.chunks = chunks;
    return state;
}

// The version is not compared; tests that depend on it check it themselves.
void ExpectSame(const SavedState& expected, const SavedState& actual)
{
    EXPECT_EQ(expected.sampleRate, actual.sampleRate);
    EXPECT_EQ(expected.parameters, actual.parameters);
    EXPECT_EQ(expected.chunks, actual.chunks);
}

TEST(StateFile, RoundTripKeepsEveryValueAndChunk)
{
    // A full state, a default one, and one with an empty chunk. The last does not have the
    // effect's chunk lengths, yet decoding accepts it: those lengths are checked by ReadStateFile,
    // not by DecodeStateFile.
    for (const SavedState& state : {SampleState(), SavedState{}, ChunksOnly({Bytes{}, Bytes{9}})}) {
        SavedState back;
        std::string error;
        ASSERT_TRUE(host::DecodeStateFile(host::EncodeStateFile(state), &back, &error)) << error;
        EXPECT_EQ(host::STATE_FILE_VERSION, back.version);
        ExpectSame(state, back);
    }
    const std::string path = TempPath("morv-state-roundtrip.bin");
    std::string error;
    // Only the full sample goes through a real file, because ReadStateFile also demands the
    // effect's seven chunks.
    ASSERT_TRUE(host::WriteStateFile(path, SampleState(), &error)) << error;
    SavedState back;
    ASSERT_TRUE(host::ReadStateFile(path, &back, &error)) << error;
    ExpectSame(SampleState(), back);
    std::remove(path.c_str());
}

TEST(StateFile, LayoutIsHeaderRateValuesThenChunks)
{
    SavedState state;
    state.sampleRate = 48000;
    state.parameters = {{5, Bytes{0x01, 0x02}}, {-1, Bytes{}}};
    state.chunks = {Bytes{0xAA, 0xBB}, Bytes{}};
    // Numbers are four bytes, lowest byte first: 48000 is 0xBB80 and so begins 0x80, 0xBB. Each
    // value is id, length and bytes, each chunk is length and bytes, and nothing is padded, which
    // makes 52 bytes in all. The id -1 is written in two's complement.
    const Bytes expected = {'M', 'O', 'R', 'V', 'S', 'T', 'A', 'T', 3, 0, 0, 0,     // magic, version
                            0x80, 0xBB, 0, 0,                                     // 48000 Hz
                            2,   0,   0,   0,                                     // two values
                            5,   0,   0,   0,   2,   0,   0,   0,   0x01, 0x02,   // id 5, 2 bytes
                            0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0,                   // id -1, none
                            2,   0,   0,   0,                                     // two chunks
                            2,   0,   0,   0,   0xAA, 0xBB, 0, 0, 0, 0};
    EXPECT_EQ(expected, host::EncodeStateFile(state));
}

// Files of the earlier formats, as earlier versions of the program wrote them, still read:
// what they hold, no sample rate, and their version for the caller to tell.
TEST(StateFile, FilesOfTheEarlierFormatsStillRead)
{
    // Version 1 has neither rate nor values, so the chunk count follows the version directly.
    const Bytes first = {'M', 'O', 'R', 'V', 'S', 'T', 'A', 'T', 1, 0, 0, 0, 2, 0, 0, 0,
                         2,   0,   0,   0,   0xAA, 0xBB, 0, 0, 0, 0};
    // The helper that writes the old format is first held against bytes written by hand, since
    // other tests build their damaged files with it.
    EXPECT_EQ(first, EncodeStateFileVersion1({Bytes{0xAA, 0xBB}, Bytes{}}));
    SavedState state;
    std::string error;
    ASSERT_TRUE(host::DecodeStateFile(first, &state, &error)) << error;
    EXPECT_EQ(1u, state.version);
    EXPECT_TRUE(state.parameters.empty());
    EXPECT_EQ((StateChunks{Bytes{0xAA, 0xBB}, Bytes{}}), state.chunks);
    // The same state object is decoded into again, so what it held from the file before must be
    // replaced, not added to.
    ASSERT_TRUE(host::DecodeStateFile(EncodeStateFileVersion1(SampleChunks()), &state, &error)) << error;
    EXPECT_EQ(SampleChunks(), state.chunks);

    const Bytes second = {'M', 'O', 'R', 'V', 'S', 'T', 'A', 'T', 2, 0, 0, 0, 1, 0, 0, 0,     // one value
                          5,   0,   0,   0,   1,    0,    0, 0, 0x07,                           // id 5, 1 byte
                          1,   0,   0,   0,   1,    0,    0, 0, 0xAA};                          // one chunk
    SavedState secondState;
    secondState.parameters = {{5, Bytes{0x07}}};
    secondState.chunks = {Bytes{0xAA}};
    // Version 2 has values but no sample rate, so the value count stands at byte 12, where version
    // 3 has the rate.
    EXPECT_EQ(second, EncodeStateFileVersion2(secondState));
    ASSERT_TRUE(host::DecodeStateFile(second, &state, &error)) << error;
    EXPECT_EQ(2u, state.version);
    secondState.version = 2;
    ExpectSame(secondState, state);
    EXPECT_EQ(0u, state.sampleRate);
}

TEST(StateFile, EveryTruncationIsRefused)
{
    for (const Bytes& whole : {host::EncodeStateFile(SampleState()), EncodeStateFileVersion2(SampleState()),
                               EncodeStateFileVersion1(SampleChunks())}) {
        // Each proper prefix is tried, from the empty file to one byte short. The version 3 sample
        // is 1112 bytes long, version 2 is 4 shorter without the rate, and version 1 is 1047.
        for (size_t length = 0; length < whole.size(); ++length) {
            // The state starts out full, so the empty lists checked below prove that a failed
            // decode clears it and leaves no half-read or stale content.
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

// One byte to overwrite, given by its offset in the file and its new value.
struct Damage {
    size_t at;
    uint8_t byte;
};

// Applies the damages one at a time and expects each to be refused, then does the same for one
// surplus byte at the end.
void ExpectRefused(const Bytes& whole, std::initializer_list<Damage> damages)
{
    for (const Damage& damage : damages) {
        // A fresh copy for each damage, so that no refusal can be owed to an earlier one.
        Bytes damaged = whole;
        damaged[damage.at] = damage.byte;
        SavedState state;
        std::string error;
        EXPECT_FALSE(host::DecodeStateFile(damaged, &state, &error)) << "byte " << damage.at;
    }
    // A file must end exactly with its last chunk; the undamaged content plus one zero byte is
    // already an error.
    Bytes longer = whole;
    longer.push_back(0);
    SavedState state;
    std::string error;
    EXPECT_FALSE(host::DecodeStateFile(longer, &state, &error));
}

TEST(StateFile, DamagedHeadersAndLengthsAreRefused)
{
    // Versions 3 and 2 (which has no sample rate, so all that follows comes 4 bytes earlier):
    // magic, version (unknown, zero), value count (too large, too small), the first value's
    // length (too large, too small), a second value with the first one's id, chunk count (too
    // large), the first chunk's length (too large).
    const size_t valuesAt = 16;  // of version 3
    // Value count (4), three values of id, length and 8 bytes (48), and one value with a single
    // byte (9): 16 + 4 + 48 + 9 = 77. In version 2 the chunk count stands at 73.
    const size_t chunksAt = valuesAt + 4 + 3 * (8 + 8) + (8 + 1);
    // Pairs an encoded file with the number of bytes its offsets lie before those of version 3.
    struct Layout {
        Bytes whole;
        size_t shift;
    };
    for (const Layout& layout : {Layout{host::EncodeStateFile(SampleState()), 0},
                                 Layout{EncodeStateFileVersion2(SampleState()), 4}}) {
        const size_t values = valuesAt - layout.shift, chunks = chunksAt - layout.shift;
        // Numbers are stored lowest byte first, so one changed byte is enough: 9 at the count
        // makes 4 into 9, and 0x80 three bytes on makes it huge. The first value's length is at
        // values + 8, after count and id. The second value starts 16 bytes after the first, so its
        // id is at values + 20, and 6 repeats the first id.
        ExpectRefused(layout.whole, {{0, 'X'}, {7, 0}, {8, 4}, {8, 0}, {values, 9}, {values + 3, 0x80},
                                     {values, 3}, {values + 8, 9}, {values + 11, 0xFF}, {values + 8, 7},
                                     {values + 20, 6}, {chunks, 8}, {chunks + 3, 0x80}, {chunks + 4, 9}});
    }
    // Version 1: magic, version, count (too large and too small), first chunk length (too
    // large, too small).
    ExpectRefused(EncodeStateFileVersion1(SampleChunks()),
                  {{0, 'X'}, {7, 0}, {8, 3}, {12, 8}, {15, 0x80}, {12, 6}, {16, 9}, {19, 0xFF}, {16, 7}});
    SavedState state;
    std::string error;
    // A missing file is reported as an ordinary failure, and the message has to name the path.
    EXPECT_FALSE(host::ReadStateFile(TempPath("morv-state-missing.bin"), &state, &error));
    EXPECT_NE(std::string::npos, error.find("morv-state-missing.bin")) << error;
}

TEST(StateFile, HostProgramSavesLoadsAndRefusesDamage)
{
    const std::string saved = TempPath("morv-state-host.bin");
    // Removes what an earlier run may have left, so the file read below can only come from this
    // run.
    std::remove(saved.c_str());
    ASSERT_EQ(0u, RunHostProgram("--angle 45 --bypass on --save-state " + Quoted(saved)).status);
    SavedState state;
    std::string error;
    ASSERT_TRUE(host::ReadStateFile(saved, &state, &error)) << error;
    // An assertion, because the next line indexes into the chunks.
    ASSERT_EQ(7u, state.chunks.size());
    // The second chunk carries the bypass switch, so "--bypass on" must be saved as a single byte
    // of 1.
    EXPECT_EQ(Bytes{1}, state.chunks[1]);
    EXPECT_EQ(0u, RunHostProgram("--load-state " + Quoted(saved) + " --q 3").status);

    // A state file that cannot be read is a bad argument, refused before any work.
    const Bytes whole = host::EncodeStateFile(state);
    const std::string damaged = TempPath("morv-state-damaged.bin");
    // The first half of a valid file: the header is right and the contents stop early.
    WriteBytes(damaged, Bytes(whole.begin(), whole.begin() + whole.size() / 2));
    EXPECT_EQ(2u, RunHostProgram("--load-state " + Quoted(damaged)).status);
    // Four bytes are fewer than the twelve that the magic and version take, so even the header
    // cannot be read.
    WriteBytes(damaged, Bytes{'n', 'o', 'p', 'e'});
    EXPECT_EQ(2u, RunHostProgram("--load-state " + Quoted(damaged)).status);
    EXPECT_EQ(2u, RunHostProgram("--load-state " + Quoted(TempPath("morv-state-missing.bin"))).status);
    EXPECT_EQ(2u, RunHostProgram("--bypass maybe").status);
    EXPECT_EQ(2u, RunHostProgram("--angle ten").status);

    // Values for parameters the effect does not register, or of the wrong size, are left out
    // with a note each, and the rest loads.
    SavedState odd = ChunksOnly(state.chunks);
    // Each value fails for its own reason: id 9 is not registered, id 5 has 3 bytes, id 7 is one a
    // host does not set, and id 1 has the right size but is not a finite number. The chunks come
    // from the saved file, so they pass the length check and only the values are at issue.
    odd.parameters = {{9, DoubleBytes(1.0)}, {5, Bytes{1, 2, 3}}, {7, Bytes(512, 'x')}, {1, DoubleBytes(NAN)}};
    WriteBytes(damaged, host::EncodeStateFile(odd));
    const HostRun run = RunHostProgram("--load-state " + Quoted(damaged));
    // Unusable values still end in status 0, unlike a malformed file, which ends in 2.
    EXPECT_EQ(0u, run.status) << run.err;
    EXPECT_NE(std::string::npos, run.err.find("parameter id 9, which the effect does not register")) << run.err;
    EXPECT_NE(std::string::npos, run.err.find("a value of 3 bytes for Central Freq")) << run.err;
    EXPECT_NE(std::string::npos, run.err.find("Current Value, which a host does not set")) << run.err;
    EXPECT_NE(std::string::npos, run.err.find("a value for Angle that is not a finite number")) << run.err;
    std::remove(saved.c_str());
    std::remove(damaged.c_str());
}

// The chunks must be the effect's, in count and in every length; the line names the fault.
TEST(StateFile, ChunksThatAreNotTheEffectsAreRefused)
{
    // An empty string means that no problem was found.
    EXPECT_EQ("", host::EffectChunksProblem(SampleChunks()));
    struct Case {
        const char* name;
        StateChunks chunks;
        const char* line;
    };
    // Each variant departs from the good sample in one respect, so the expected line can name
    // exactly that fault.
    StateChunks shortAngle = SampleChunks();
    shortAngle[0].resize(4);
    StateChunks longUpperEdge = SampleChunks();
    longUpperEdge[6].push_back(0);
    StateChunks noCoefficients = SampleChunks();
    noCoefficients[4].clear();
    StateChunks sixOnly = SampleChunks();
    sixOnly.pop_back();
    StateChunks eight = SampleChunks();
    eight.push_back(Bytes(8, 0));
    const Case cases[] = {
        {"short angle", shortAngle, "chunk 1 (the angle) has 4 bytes where the effect takes 8"},
        {"long upper edge", longUpperEdge, "chunk 7 (the upper band edge) has 9 bytes where the effect takes 8"},
        {"empty coefficients", noCoefficients, "chunk 5 (the coefficients) has 0 bytes where the effect takes 976"},
        {"six chunks", sixOnly, "6 chunks where the effect takes 7"},
        {"eight chunks", eight, "8 chunks where the effect takes 7"},
        {"none", StateChunks{}, "0 chunks where the effect takes 7"},
    };
    const std::string path = TempPath("morv-state-chunks.bin");
    for (const Case& c : cases) {
        // Messages number the chunks from 1, so chunks[0] is "chunk 1" and chunks[6] is "chunk 7".
        // A wrong count is reported as such, without naming a chunk.
        EXPECT_EQ(c.line, host::EffectChunksProblem(c.chunks)) << c.name;
        // Rate and values stay valid and the encoder accepts any chunks, so the file is well
        // formed and can only be refused for its chunks.
        SavedState state = SampleState();
        state.chunks = c.chunks;
        WriteBytes(path, host::EncodeStateFile(state));
        SavedState read;
        std::string error;
        EXPECT_FALSE(host::ReadStateFile(path, &read, &error)) << c.name;
        // ReadStateFile puts the path in front of the same line that EffectChunksProblem returns.
        EXPECT_EQ(path + ": " + c.line, error) << c.name;
        EXPECT_TRUE(read.chunks.empty()) << c.name;
        // The program refuses it before any work, in one line.
        const HostRun run = RunHostProgram("--load-state " + Quoted(path));
        EXPECT_EQ(2u, run.status) << c.name;
        // The whole error output is compared, so a second message or a missing line end would fail
        // too. The empty standard output below shows that nothing was processed first.
        EXPECT_EQ("morv-host: --load-state: " + path + ": " + c.line + "\n", run.err) << c.name;
        EXPECT_EQ("", run.out) << c.name;
    }
    std::remove(path.c_str());
}

// The lengths above are those the effect itself hands over and asks back.
TEST(StateFile, TheEffectsChunksAreTheOnesChecked)
{
    host::EffectModule module(MorvModulePath());
    ASSERT_TRUE(module.Loaded());
    host::HostedEffect effect(module);
    // Saving must come first, since it fills savedChunks, from which the chunks to load are
    // copied.
    effect.SaveState();
    effect.chunksToLoad.assign(effect.savedChunks.begin(), effect.savedChunks.end());
    effect.LoadState();
    std::vector<uint32_t> saved, asked;
    // The log holds the requests of both calls in order. The code tells saving from loading, and
    // the byte count is in the first argument.
    for (const host::Request& request : effect.requests) {
        if (request.code == host::kSaveChunk)
            saved.push_back(static_cast<uint32_t>(request.a));
        if (request.code == host::kLoadChunk)
            asked.push_back(static_cast<uint32_t>(request.a));
    }
    std::vector<uint32_t> checked;
    for (const host::EffectChunk& chunk : host::EFFECT_CHUNKS)
        checked.push_back(chunk.bytes);
    // Whole lists are compared, so the number and order of the chunks must agree with the table as
    // well as each length.
    EXPECT_EQ(checked, saved);
    EXPECT_EQ(checked, asked);
    EXPECT_EQ("", host::EffectChunksProblem(effect.savedChunks));
}

}  // namespace
