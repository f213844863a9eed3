#include "HostProgram.h"

#include "ModulePath.h"

#include <algorithm>
#include <cstdio>

namespace {

std::string TemporaryName()
{
    char folder[MAX_PATH] = {};
    char name[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, folder);
    GetTempFileNameA(folder, "mhr", 0, name);
    return name;
}

HANDLE Inheritable(const std::string& path, DWORD access, DWORD creation)
{
    SECURITY_ATTRIBUTES attributes = {sizeof attributes, nullptr, TRUE};
    return CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &attributes, creation,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

std::string ReadText(const std::string& path)
{
    const std::vector<uint8_t> bytes = ReadBytes(path);
    std::string text(bytes.begin(), bytes.end());
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

}  // namespace

std::string Quoted(const std::string& path)
{
    return "\"" + path + "\"";
}

HostRun RunHostProgram(const std::string& arguments, bool withModule, DWORD timeoutMs)
{
    const std::string module = MorvModulePath();
    const std::string folder = module.substr(0, module.find_last_of("\\/") + 1);
    const std::string command =
        Quoted(folder + "host\\morv-host.exe") + (withModule ? " --module " + Quoted(module) : "") + " " + arguments;
    const std::string outPath = TemporaryName(), errPath = TemporaryName();
    HANDLE out = Inheritable(outPath, GENERIC_WRITE, CREATE_ALWAYS);
    HANDLE err = Inheritable(errPath, GENERIC_WRITE, CREATE_ALWAYS);
    HANDLE in = Inheritable("NUL", GENERIC_READ, OPEN_EXISTING);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process = {};
    std::vector<char> line(command.begin(), command.end());
    line.push_back('\0');
    HostRun run;
    if (CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
        run.processId = process.dwProcessId;
        if (WaitForSingleObject(process.hProcess, timeoutMs) == WAIT_TIMEOUT) {
            run.timedOut = true;
            TerminateProcess(process.hProcess, WAIT_TIMEOUT);
            WaitForSingleObject(process.hProcess, INFINITE);
        }
        GetExitCodeProcess(process.hProcess, &run.status);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    CloseHandle(in);
    CloseHandle(out);
    CloseHandle(err);
    run.out = ReadText(outPath);
    run.err = ReadText(errPath);
    DeleteFileA(outPath.c_str());
    DeleteFileA(errPath.c_str());
    return run;
}

TestFolder::TestFolder(const std::string& name)
{
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    folder = std::string(temp) + name + "." + std::to_string(GetCurrentProcessId()) + "\\";
    for (const std::string& file : Files())
        DeleteFileA(Path(file).c_str());
    CreateDirectoryA(folder.c_str(), nullptr);
}

TestFolder::~TestFolder()
{
    for (const std::string& file : Files()) {
        SetFileAttributesA(Path(file).c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(Path(file).c_str());
    }
    RemoveDirectoryA(folder.c_str());
}

std::string TestFolder::Path(const std::string& name) const
{
    return folder + name;
}

std::vector<std::string> TestFolder::Files() const
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        const std::string name = found.cFileName;
        if (name != "." && name != "..")
            names.push_back(name);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::vector<uint8_t> bytes;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return bytes;
    uint8_t buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + got);
    std::fclose(file);
    return bytes;
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return;
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}
