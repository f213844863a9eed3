// The host program morv-host.exe, run from a test as a user runs it, and a folder of its own
// for the files of one test.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

struct HostRun {
    DWORD status = 0xFFFFFFFF;  // the exit code; 0xFFFFFFFF when it could not be run
    bool timedOut = false;      // it ran out of time and was ended
    DWORD processId = 0;        // the process it ran in; 0 when it could not be run
    std::string out;            // what it printed on its standard output
    std::string err;            // and on its standard error
};

// Runs the program beside the module with `--module <module>` (unless withModule is false)
// and then `arguments` (one command-line text, quoted as needed), in the current folder. A run
// that takes longer than timeoutMs is ended, and this returns once it has gone.
HostRun RunHostProgram(const std::string& arguments, bool withModule = true, DWORD timeoutMs = 120000);

// A path in double quotes, for a command line.
std::string Quoted(const std::string& path);

// A new, empty folder under the temporary folder, removed with its files at the end.
class TestFolder {
public:
    explicit TestFolder(const std::string& name);
    ~TestFolder();
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    // The full path of a file in the folder.
    std::string Path(const std::string& name) const;
    // The names of the files in it, sorted.
    std::vector<std::string> Files() const;

private:
    std::string folder;  // with its final backslash
};

std::vector<uint8_t> ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);
