#include "WholeFile.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <new>

namespace host {

namespace {

bool Fail(std::string* error, const std::string& text)
{
    if (error)
        *error = text;
    return false;
}

std::string LastErrorText()
{
    return SystemErrorText(GetLastError());
}

// The folder part of `path`, with its separator; empty for a bare name.
std::string FolderOf(const std::string& path)
{
    const size_t slash = path.find_last_of("\\/:");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string NameOf(const std::string& path)
{
    return path.substr(FolderOf(path).size());
}

// Makes a new, empty file beside `path` whose name no other file has.
bool CreateTemporary(const std::string& path, std::string* temporary, std::string* error)
{
    const std::string stem = FolderOf(path) + "~" + NameOf(path) + "." + std::to_string(GetCurrentProcessId()) + ".";
    DWORD last = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = stem + std::to_string(attempt) + ".tmp";
        HANDLE file = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            CloseHandle(file);
            *temporary = name;
            return true;
        }
        last = GetLastError();
        if (last != ERROR_FILE_EXISTS && last != ERROR_ALREADY_EXISTS)
            break;
    }
    return Fail(error, "cannot create a temporary file beside " + path + ": " + SystemErrorText(last));
}

}  // namespace

std::string SystemErrorText(unsigned long code)
{
    char text[512] = {};
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                                        text, sizeof text, nullptr);
    std::string result(text, length);
    while (!result.empty() && (result.back() == '\n' || result.back() == '\r' || result.back() == ' ' ||
                               result.back() == '.'))
        result.pop_back();
    if (result.empty())
        result = "error " + std::to_string(code);
    return result;
}

bool WriteFileReplacing(const std::string& path, const FileWriter& write, std::string* error)
{
    std::string temporary;
    if (!CreateTemporary(path, &temporary, error))
        return false;
    std::string why;
    bool written = false;
    try {
        written = write(temporary, &why);
    } catch (const std::bad_alloc&) {
        why = "out of memory while writing " + path;
    }
    if (!written) {
        DeleteFileA(temporary.c_str());
        return Fail(error, why.empty() ? "cannot write " + path : why);
    }
    if (!MoveFileExA(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const std::string reason = LastErrorText();
        DeleteFileA(temporary.c_str());
        return Fail(error, "cannot replace " + path + ": " + reason);
    }
    return true;
}

bool WriteBytesReplacing(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error)
{
    return WriteFileReplacing(path, [&](const std::string& temporary, std::string* why) {
        HANDLE file = CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                  nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return Fail(why, "cannot write " + path + ": " + LastErrorText());
        size_t at = 0;
        bool ok = true;
        while (ok && at < bytes.size()) {
            const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - at, 1u << 24));
            DWORD done = 0;
            ok = WriteFile(file, bytes.data() + at, chunk, &done, nullptr) && done == chunk;
            at += done;
        }
        ok = ok && FlushFileBuffers(file);
        const std::string reason = ok ? std::string() : LastErrorText();
        ok = CloseHandle(file) && ok;
        return ok || Fail(why, "cannot write " + path + ": " + (reason.empty() ? LastErrorText() : reason));
    }, error);
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* bytes, std::string* error)
{
    bytes->clear();
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return Fail(error, "cannot open " + path + ": " + LastErrorText());
    LARGE_INTEGER size = {};
    if (!GetFileSizeEx(file, &size)) {
        const std::string reason = LastErrorText();
        CloseHandle(file);
        return Fail(error, "cannot read " + path + ": " + reason);
    }
    if (static_cast<unsigned long long>(size.QuadPart) > SIZE_MAX / 2) {
        CloseHandle(file);
        return Fail(error, path + " is too large to read");
    }
    try {
        bytes->resize(static_cast<size_t>(size.QuadPart));
    } catch (const std::bad_alloc&) {
        CloseHandle(file);
        return Fail(error, path + " does not fit in memory");
    }
    size_t at = 0;
    bool ok = true;
    std::string reason;
    while (ok && at < bytes->size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes->size() - at, 1u << 24));
        DWORD done = 0;
        if (!ReadFile(file, bytes->data() + at, chunk, &done, nullptr)) {
            reason = LastErrorText();
            ok = false;
        } else if (done != chunk) {
            reason = "it ended before its size";
            ok = false;
        }
        at += done;
    }
    CloseHandle(file);
    if (!ok) {
        bytes->clear();
        return Fail(error, "cannot read " + path + ": " + reason);
    }
    return true;
}

}  // namespace host
