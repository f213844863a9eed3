// The tests' runner of morv-host.exe ends a run that outlasts its time and waits until it is
// gone, so that no program is left running after its test.
#include "HostProgram.h"

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

namespace {

// A mono 16-bit WAVE file of `dataBytes` of silence, made sparse: the header is written and the
// file is extended, so a file that takes the program many seconds costs the test nothing.
void WriteLongSilence(const std::string& path, uint32_t dataBytes)
{
    uint8_t header[44] = {};
    auto put32 = [&](int at, uint32_t value) { std::memcpy(header + at, &value, 4); };
    auto put16 = [&](int at, uint16_t value) { std::memcpy(header + at, &value, 2); };
    std::memcpy(header, "RIFF", 4);
    put32(4, 36 + dataBytes);
    std::memcpy(header + 8, "WAVEfmt ", 8);
    put32(16, 16);
    put16(20, 1);      // PCM
    put16(22, 1);      // one channel
    put32(24, 48000);  // frames a second
    put32(28, 96000);  // bytes a second
    put16(32, 2);      // bytes a frame
    put16(34, 16);     // bits a sample
    std::memcpy(header + 36, "data", 4);
    put32(40, dataBytes);
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(file, header, sizeof header, &written, nullptr));
    LARGE_INTEGER end;
    end.QuadPart = static_cast<LONGLONG>(sizeof header) + dataBytes;
    ASSERT_TRUE(SetFilePointerEx(file, end, nullptr, FILE_BEGIN));
    ASSERT_TRUE(SetEndOfFile(file));
    CloseHandle(file);
}

}  // namespace

TEST(HostProgramTimeout, EndsTheProgramAndWaitsForIt)
{
    TestFolder inputs("timeout-in");
    TestFolder folder("timeout");
    // Many seconds of work: about three hours of audio.
    const std::string input = inputs.Path("long.wav");
    WriteLongSilence(input, 1u << 30);
    const HostRun run =
        RunHostProgram("--in " + Quoted(input) + " --out " + Quoted(folder.Path("out.wav")), true, 500);
    ASSERT_TRUE(run.timedOut);
    EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), run.status);
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, run.processId);
    if (process) {
        EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(process, 0)) << "the program still runs";
        CloseHandle(process);
    }
    // Ended from outside, the program cannot remove its temporary file, but the target is
    // never written.
    for (const std::string& name : folder.Files())
        EXPECT_NE("out.wav", name);
}

TEST(HostProgramTimeout, LeavesARunThatEndsInTime)
{
    const HostRun run = RunHostProgram("--help");
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(0u, run.status);
}
