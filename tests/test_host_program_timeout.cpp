// The tests' runner of morv-host.exe ends a run that outlasts its time and waits until it is
// gone, so that no program is left running after its test.
#include "HostProgram.h"

#include <windows.h>

#include <gtest/gtest.h>

TEST(HostProgramTimeout, EndsTheProgramAndWaitsForIt)
{
    TestFolder folder("timeout");
    // Many seconds of work: a one-sample block at the highest rate.
    const HostRun run = RunHostProgram("--rate 384000 --block 1 --out " + Quoted(folder.Path("out.wav")), true, 500);
    ASSERT_TRUE(run.timedOut);
    EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), run.status);
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, run.processId);
    if (process) {
        EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(process, 0)) << "the program still runs";
        CloseHandle(process);
    }
    EXPECT_TRUE(folder.Files().empty());
}

TEST(HostProgramTimeout, LeavesARunThatEndsInTime)
{
    const HostRun run = RunHostProgram("--help");
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(0u, run.status);
}
