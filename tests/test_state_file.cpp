// The host program's state file: round trip, every kind of damage, and the program's exit
// status for a damaged file.
#include "ModulePath.h"
#include "StateFile.h"
#include "TempPath.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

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

void WriteBytes(const std::string& path, const Bytes& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(nullptr, file);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

TEST(StateFile, RoundTripKeepsEveryChunk)
{
    for (const StateChunks& chunks : {SampleChunks(), StateChunks{}, StateChunks{Bytes{}, Bytes{9}}}) {
        StateChunks back;
        std::string error;
        ASSERT_TRUE(host::DecodeStateFile(host::EncodeStateFile(chunks), &back, &error)) << error;
        EXPECT_EQ(chunks, back);
    }
    const std::string path = TempPath("morv-state-roundtrip.bin");
    std::string error;
    ASSERT_TRUE(host::WriteStateFile(path, SampleChunks(), &error)) << error;
    StateChunks back;
    ASSERT_TRUE(host::ReadStateFile(path, &back, &error)) << error;
    EXPECT_EQ(SampleChunks(), back);
    std::remove(path.c_str());
}

TEST(StateFile, LayoutIsHeaderCountAndLengthPrefixedChunks)
{
    const Bytes data = host::EncodeStateFile({Bytes{0xAA, 0xBB}, Bytes{}});
    const Bytes expected = {'M', 'O', 'R', 'V', 'S', 'T', 'A', 'T', 1, 0, 0, 0, 2, 0, 0, 0,
                            2,   0,   0,   0,   0xAA, 0xBB, 0, 0, 0, 0};
    EXPECT_EQ(expected, data);
}

TEST(StateFile, EveryTruncationIsRefused)
{
    const Bytes whole = host::EncodeStateFile(SampleChunks());
    for (size_t length = 0; length < whole.size(); ++length) {
        StateChunks chunks = {Bytes{5}};
        std::string error;
        EXPECT_FALSE(host::DecodeStateFile(Bytes(whole.begin(), whole.begin() + length), &chunks, &error))
            << length;
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(chunks.empty());
    }
}

TEST(StateFile, DamagedHeadersAndLengthsAreRefused)
{
    const Bytes whole = host::EncodeStateFile(SampleChunks());
    struct Case {
        size_t at;
        uint8_t byte;
    };
    // Magic, version, count (too large and too small), first chunk length (too large, too small).
    for (const Case& c : {Case{0, 'X'}, Case{7, 0}, Case{8, 2}, Case{12, 8}, Case{15, 0x80}, Case{12, 6},
                          Case{16, 9}, Case{19, 0xFF}, Case{16, 7}}) {
        Bytes damaged = whole;
        damaged[c.at] = c.byte;
        StateChunks chunks;
        std::string error;
        EXPECT_FALSE(host::DecodeStateFile(damaged, &chunks, &error)) << "byte " << c.at;
    }
    Bytes longer = whole;
    longer.push_back(0);
    StateChunks chunks;
    std::string error;
    EXPECT_FALSE(host::DecodeStateFile(longer, &chunks, &error));
    EXPECT_FALSE(host::ReadStateFile(TempPath("morv-state-missing.bin"), &chunks, &error));
}

// The host program beside the module, run with the given arguments; its exit status.
DWORD RunHost(const std::string& arguments)
{
    std::string module = MorvModulePath();
    const std::string folder = module.substr(0, module.find_last_of("\\/") + 1);
    std::string command = "\"" + folder + "host\\morv-host.exe\" --module \"" + module + "\" " + arguments;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    HANDLE nul = CreateFileA("NUL", GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    startup.hStdOutput = nul;
    startup.hStdError = nul;
    startup.hStdInput = nullptr;
    PROCESS_INFORMATION process = {};
    std::vector<char> line(command.begin(), command.end());
    line.push_back('\0');
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
        CloseHandle(nul);
        return 0xFFFFFFFF;
    }
    WaitForSingleObject(process.hProcess, 60000);
    DWORD status = 0xFFFFFFFF;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    CloseHandle(nul);
    return status;
}

TEST(StateFile, HostProgramSavesLoadsAndRefusesDamage)
{
    const std::string saved = TempPath("morv-state-host.bin");
    std::remove(saved.c_str());
    ASSERT_EQ(0u, RunHost("--angle 45 --bypass on --save-state \"" + saved + "\""));
    StateChunks chunks;
    std::string error;
    ASSERT_TRUE(host::ReadStateFile(saved, &chunks, &error)) << error;
    ASSERT_EQ(7u, chunks.size());
    EXPECT_EQ(Bytes{1}, chunks[1]);
    EXPECT_EQ(0u, RunHost("--load-state \"" + saved + "\" --q 3"));

    const Bytes whole = host::EncodeStateFile(chunks);
    const std::string damaged = TempPath("morv-state-damaged.bin");
    WriteBytes(damaged, Bytes(whole.begin(), whole.begin() + whole.size() / 2));
    EXPECT_EQ(1u, RunHost("--load-state \"" + damaged + "\""));
    WriteBytes(damaged, Bytes{'n', 'o', 'p', 'e'});
    EXPECT_EQ(1u, RunHost("--load-state \"" + damaged + "\""));
    EXPECT_EQ(1u, RunHost("--load-state \"" + TempPath("morv-state-missing.bin") + "\""));
    EXPECT_EQ(2u, RunHost("--bypass maybe"));
    EXPECT_EQ(2u, RunHost("--angle ten"));

    // A well-formed file whose chunks are not a state the effect saved still loads cleanly.
    WriteBytes(damaged, host::EncodeStateFile({Bytes(3, 0xFF), Bytes(2000, 0x7F)}));
    EXPECT_EQ(0u, RunHost("--load-state \"" + damaged + "\""));
    std::remove(saved.c_str());
    std::remove(damaged.c_str());
}

}  // namespace
