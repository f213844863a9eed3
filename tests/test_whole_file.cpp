// Files written whole: the temporary file beside the target takes the bytes and is renamed
// over the target only when complete; any failure leaves the old file as it was and no
// temporary file behind.
#include "HostProgram.h"
#include "WholeFile.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

const Bytes OLD = {'o', 'l', 'd', ' ', 'f', 'i', 'l', 'e'};

TEST(WholeFile, ReplacesTheTargetAndLeavesNothingElse)
{
    TestFolder folder("morv-whole-file-replace");
    const std::string target = folder.Path("out.wav");
    WriteBytes(target, OLD);
    const Bytes bytes(100000, 0x5A);
    std::string error;
    ASSERT_TRUE(host::WriteBytesReplacing(target, bytes, &error)) << error;
    EXPECT_EQ(bytes, ReadBytes(target));
    EXPECT_EQ(std::vector<std::string>{"out.wav"}, folder.Files());
    ASSERT_TRUE(host::WriteBytesReplacing(folder.Path("new.bin"), Bytes{}, &error)) << error;
    EXPECT_EQ(Bytes{}, ReadBytes(folder.Path("new.bin")));
}

// The writer sees a temporary file in the target's folder, never the target.
TEST(WholeFile, TheWriterWritesBesideTheTarget)
{
    TestFolder folder("morv-whole-file-beside");
    const std::string target = folder.Path("picture.png");
    std::string seen;
    std::string error;
    ASSERT_TRUE(host::WriteFileReplacing(target, [&](const std::string& temporary, std::string*) {
        seen = temporary;
        WriteBytes(temporary, OLD);
        return true;
    }, &error)) << error;
    EXPECT_NE(target, seen);
    EXPECT_EQ(folder.Path(""), seen.substr(0, folder.Path("").size()));
    EXPECT_EQ(OLD, ReadBytes(target));
}

// A writer that fails half way, one that runs out of memory, and a rename onto a file that
// another program holds open: the old file stays as it was, the temporary file is gone.
TEST(WholeFile, AFailedWriteLeavesTheOldFile)
{
    TestFolder folder("morv-whole-file-fail");
    const std::string target = folder.Path("state.bin");
    WriteBytes(target, OLD);
    struct Case {
        const char* name;
        host::FileWriter writer;
    };
    const Case cases[] = {
        {"fails half way", [](const std::string& temporary, std::string* why) {
             WriteBytes(temporary, Bytes(5000, 1));
             *why = "disk full";
             return false;
         }},
        {"fails without a reason", [](const std::string&, std::string*) { return false; }},
        {"runs out of memory", [](const std::string& temporary, std::string*) -> bool {
             WriteBytes(temporary, Bytes(10, 2));
             throw std::bad_alloc();
         }},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(host::WriteFileReplacing(target, c.writer, &error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
        EXPECT_EQ(OLD, ReadBytes(target)) << c.name;
        EXPECT_EQ(std::vector<std::string>{"state.bin"}, folder.Files()) << c.name;
    }

    HANDLE held = CreateFileA(target.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, held);
    std::string error;
    EXPECT_FALSE(host::WriteBytesReplacing(target, Bytes(300, 3), &error));
    EXPECT_NE(std::string::npos, error.find("cannot replace")) << error;
    CloseHandle(held);
    EXPECT_EQ(OLD, ReadBytes(target));
    EXPECT_EQ(std::vector<std::string>{"state.bin"}, folder.Files());
}

// Under DeferredReplacements the files wait beside their targets until Commit puts them all in
// place; without a Commit they go and the targets stay as they were.
TEST(WholeFile, DeferredFilesGoInPlaceTogetherAtTheCommit)
{
    TestFolder folder("morv-whole-file-deferred");
    const std::string a = folder.Path("a.wav"), b = folder.Path("b.bin");
    WriteBytes(a, OLD);
    std::string error;
    {
        host::DeferredReplacements outputs;
        ASSERT_TRUE(host::WriteBytesReplacing(a, Bytes(10, 1), &error)) << error;
        ASSERT_TRUE(host::WriteBytesReplacing(b, Bytes(20, 2), &error)) << error;
        EXPECT_EQ(OLD, ReadBytes(a));
        EXPECT_EQ(3u, folder.Files().size());  // a.wav and the two temporaries; no b.bin yet
    }
    EXPECT_EQ(OLD, ReadBytes(a));
    EXPECT_EQ(std::vector<std::string>{"a.wav"}, folder.Files());

    host::DeferredReplacements outputs;
    ASSERT_TRUE(host::WriteBytesReplacing(a, Bytes(10, 1), &error)) << error;
    ASSERT_TRUE(host::WriteBytesReplacing(b, Bytes(20, 2), &error)) << error;
    ASSERT_TRUE(outputs.Commit(&error)) << error;
    EXPECT_EQ(Bytes(10, 1), ReadBytes(a));
    EXPECT_EQ(Bytes(20, 2), ReadBytes(b));
    EXPECT_EQ((std::vector<std::string>{"a.wav", "b.bin"}), folder.Files());
    // After the commit a write goes in place at once again.
    ASSERT_TRUE(host::WriteBytesReplacing(b, OLD, &error)) << error;
    EXPECT_EQ(OLD, ReadBytes(b));
}

// One target that cannot be replaced fails the whole commit: no target changes, whichever of
// them is held, and no file is left beside them.
TEST(WholeFile, ACommitThatCannotReplaceOneTargetChangesNone)
{
    TestFolder folder("morv-whole-file-commit-fails");
    const std::vector<std::string> names = {"a.wav", "b.bin", "c.png"};
    for (const std::string& held : names) {
        for (const std::string& name : names)
            WriteBytes(folder.Path(name), OLD);
        HANDLE file = CreateFileA(folder.Path(held).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, file);
        std::string error;
        {
            host::DeferredReplacements outputs;
            for (const std::string& name : names)
                ASSERT_TRUE(host::WriteBytesReplacing(folder.Path(name), Bytes(5, 9), &error)) << error;
            EXPECT_FALSE(outputs.Commit(&error)) << held;
        }
        CloseHandle(file);
        EXPECT_NE(std::string::npos, error.find("cannot replace " + folder.Path(held))) << error;
        for (const std::string& name : names)
            EXPECT_EQ(OLD, ReadBytes(folder.Path(name))) << held << ": " << name;
        EXPECT_EQ(names, folder.Files()) << held;
    }
}

TEST(WholeFile, MissingFoldersAndFilesAreReported)
{
    TestFolder folder("morv-whole-file-missing");
    std::string error;
    EXPECT_FALSE(host::WriteBytesReplacing(folder.Path("no-such-folder\\out.wav"), OLD, &error));
    EXPECT_NE(std::string::npos, error.find("out.wav")) << error;
    Bytes bytes = OLD;
    EXPECT_FALSE(host::ReadWholeFile(folder.Path("missing.wav"), &bytes, &error));
    EXPECT_NE(std::string::npos, error.find("cannot open")) << error;
    EXPECT_TRUE(bytes.empty());
    EXPECT_TRUE(folder.Files().empty());
}

}  // namespace
