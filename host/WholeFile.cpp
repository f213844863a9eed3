/*
 * Writes new contents under a temporary name beside the target and renames them over it once they
 * are complete. WriteFileReplacing renames at once or, while `deferred` is set, queues the pair in
 * that object for Commit; WriteBytesReplacing gives it a writer for a byte vector. Commit works in
 * two passes, old targets aside and then new files in, so that the old ones can be moved back.
 * ReadWholeFile stands apart and shares only small helpers such as the error texts.
 */
#include "WholeFile.h"

#include "Failure.h"
#include "Utf8Path.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <new>

namespace host {

namespace {

// The object that collects renames, or null when they happen at once. It is not owned: the
// constructor sets it, Commit and the destructor clear it.
DeferredReplacements* deferred = nullptr;

// The folder part of `path`, with its separator; empty for a bare name.
std::string FolderOf(const std::string& path)
{
    // The colon counts as a separator, so "C:take.wav" gives "C:" and the temporary lands in the
    // same folder of that drive.
    const size_t slash = path.find_last_of("\\/:");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The file's name in ASCII (others as '_'), so that a temporary's name passes through any code
// page.
std::string AsciiNameOf(const std::string& path)
{
    std::string name = path.substr(FolderOf(path).size());
    for (char& c : name)
        if (static_cast<unsigned char>(c) >= 0x80)
            c = '_';
    return name;
}

// Makes a new, empty file beside `path` whose name no other file has; `kind` names its use.
bool CreateBeside(const std::string& path, const char* kind, std::string* made, unsigned long* error)
{
    // For out\take.wav in process 1234 the first name tried is out\~take.wav.1234.0.tmp. Staying
    // in the target's folder keeps the later rename on one volume, where it needs no copy.
    const std::string stem =
        FolderOf(path) + "~" + AsciiNameOf(path) + "." + std::to_string(GetCurrentProcessId()) + ".";
    DWORD last = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = stem + std::to_string(attempt) + kind;
        // CREATE_NEW fails when the name is taken, so testing and claiming it are one step. The
        // empty file left behind keeps the name reserved after the handle is closed.
        HANDLE file = CreateFileW(Widen(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                  nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            CloseHandle(file);
            *made = name;
            return true;
        }
        last = GetLastError();
        // Only a taken name is worth another number; a different error, such as a missing folder,
        // would come back on each attempt.
        if (last != ERROR_FILE_EXISTS && last != ERROR_ALREADY_EXISTS)
            break;
    }
    *error = last;
    return false;
}

bool Remove(const std::string& path)
{
    return DeleteFileW(Widen(path).c_str()) != 0;
}

bool Move(const std::string& from, const std::string& to, DWORD flags)
{
    return MoveFileExW(Widen(from).c_str(), Widen(to).c_str(), flags) != 0;
}

bool Exists(const std::string& path)
{
    return GetFileAttributesW(Widen(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

std::string SystemErrorText(unsigned long code)
{
    wchar_t text[512] = {};
    // No arguments are passed for inserts such as %1, so they must be ignored. An unknown code
    // gives length 0 and ends as "error" with its number.
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                                        text, sizeof text / sizeof text[0], nullptr);
    std::string result = Narrow(std::wstring(text, length));
    while (!result.empty() && (result.back() == '\n' || result.back() == '\r' || result.back() == ' ' ||
                               result.back() == '.'))
        result.pop_back();
    if (result.empty())
        result = "error " + std::to_string(code);
    return result;
}

std::string WriteErrorText(unsigned long code)
{
    if (code == ERROR_DISK_FULL || code == ERROR_HANDLE_DISK_FULL)
        return "the disk is full";
    return SystemErrorText(code);
}

bool WriteFileReplacing(const std::string& path, const FileWriter& write, std::string* error)
{
    std::string temporary;
    unsigned long code = 0;
    if (!CreateBeside(path, ".tmp", &temporary, &code))
        return Fail(error, "cannot create a temporary file beside " + path + ": " + WriteErrorText(code));
    std::string why;
    bool written = false;
    // Running out of memory in the writer is turned into an ordinary failure, so that the
    // temporary is still removed below.
    try {
        written = write(temporary, &why);
    } catch (const std::bad_alloc&) {
        why = "out of memory while writing " + path;
    }
    if (!written) {
        Remove(temporary);
        return Fail(error, why.empty() ? "cannot write " + path : why);
    }
    if (deferred) {
        try {
            // From here the list is responsible for the temporary. The caller gets true although
            // the target is unchanged, so a failed rename shows up only in Commit.
            deferred->pending.push_back({temporary, path});
        } catch (const std::bad_alloc&) {
            Remove(temporary);
            return Fail(error, "out of memory while writing " + path);
        }
        return true;
    }
    if (!Move(temporary, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        // The reason is taken before Remove, which can change the last error.
        const std::string reason = SystemErrorText(GetLastError());
        Remove(temporary);
        return Fail(error, "cannot replace " + path + ": " + reason);
    }
    return true;
}

bool WriteBytesReplacing(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error)
{
    return WriteFileReplacing(path, [&](const std::string& temporary, std::string* why) {
        // Reopens the empty file that CreateBeside made, which is why CREATE_ALWAYS is used and
        // not CREATE_NEW.
        HANDLE file = CreateFileW(Widen(temporary).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return Fail(why, "cannot write " + path + ": " + WriteErrorText(GetLastError()));
        size_t at = 0;
        bool ok = true;
        while (ok && at < bytes.size()) {
            // WriteFile takes a 32-bit count, so the data goes out in pieces of at most 16 MiB: 40
            // MiB as 16, 16 and 8. An empty vector skips the loop and leaves an empty file.
            const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - at, 1u << 24));
            DWORD done = 0;
            ok = WriteFile(file, bytes.data() + at, chunk, &done, nullptr) && done == chunk;
            at += done;
        }
        // Flushed before the rename, so that the target's name does not come to stand for data
        // still in the system's cache.
        ok = ok && FlushFileBuffers(file);
        const DWORD reason = ok ? 0 : GetLastError();
        // CloseHandle stands first so that it runs even after a failed write; its own failure
        // counts as well.
        ok = CloseHandle(file) && ok;
        return ok || Fail(why, "cannot write " + path + ": " + WriteErrorText(reason ? reason : GetLastError()));
    }, error);
}

DeferredReplacements::DeferredReplacements()
{
    deferred = this;
}

DeferredReplacements::~DeferredReplacements()
{
    Discard();
    // After a Commit the pointer is already cleared, and it may by then belong to another object,
    // which must stay in force.
    if (deferred == this)
        deferred = nullptr;
}

void DeferredReplacements::Discard()
{
    for (const Pending& file : pending)
        Remove(file.temporary);
    pending.clear();
}

bool DeferredReplacements::Commit(std::string* error)
{
    // Unhooked first, so that writes after this call rename at once, whether the commit succeeds
    // or not.
    if (deferred == this)
        deferred = nullptr;
    // First every existing target steps aside to a name of its own, so that one that cannot
    // be replaced fails the commit while every target is still in place.
    std::vector<std::string> asides(pending.size());
    std::string failure;
    size_t moved = 0;
    for (; moved < pending.size() && failure.empty(); ++moved) {
        const std::string& target = pending[moved].target;
        // A target that does not exist yet keeps an empty aside, which the later loops skip.
        if (!Exists(target))
            continue;
        unsigned long code = 0;
        if (!CreateBeside(target, ".old", &asides[moved], &code)) {
            failure = "cannot replace " + target + ": " + WriteErrorText(code);
        } else if (!Move(target, asides[moved], MOVEFILE_REPLACE_EXISTING)) {
            failure = "cannot replace " + target + ": " + SystemErrorText(GetLastError());
            Remove(asides[moved]);
            // The name is cleared because it stood for an empty placeholder; moving that back
            // would overwrite the intact target.
            asides[moved].clear();
        }
    }
    size_t placed = 0;
    for (; failure.empty() && placed < pending.size(); ++placed)
        if (!Move(pending[placed].temporary, pending[placed].target, MOVEFILE_WRITE_THROUGH))
            failure = "cannot replace " + pending[placed].target + ": " + SystemErrorText(GetLastError());
    if (!failure.empty()) {
        // Back as it was: the files put in place go, the targets return.
        for (size_t i = 0; i < placed; ++i)
            Remove(pending[i].target);
        for (size_t i = 0; i < moved; ++i)
            if (!asides[i].empty())
                Move(asides[i], pending[i].target, MOVEFILE_REPLACE_EXISTING);
        for (size_t i = placed; i < pending.size(); ++i)
            Remove(pending[i].temporary);
        pending.clear();
        return Fail(error, failure);
    }
    // The old versions are deleted only now, when each new file is in place and no way back is
    // needed.
    for (const std::string& aside : asides)
        if (!aside.empty())
            Remove(aside);
    pending.clear();
    return true;
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* bytes, std::string* error)
{
    bytes->clear();
    // Sharing allows files that another program has open for writing, so the file can shrink while
    // it is read; a short read below catches that.
    HANDLE file = CreateFileW(Widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return Fail(error, "cannot open " + path + ": " + SystemErrorText(GetLastError()));
    LARGE_INTEGER size = {};
    if (!GetFileSizeEx(file, &size)) {
        const std::string reason = SystemErrorText(GetLastError());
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
            reason = SystemErrorText(GetLastError());
            ok = false;
        } else if (done != chunk) {
            reason = "it ended before its size";
            ok = false;
        }
        at += done;
    }
    CloseHandle(file);
    if (!ok) {
        // Drops what was read so far, so that a failure leaves an empty vector and not part of a
        // file.
        bytes->clear();
        return Fail(error, "cannot read " + path + ": " + reason);
    }
    return true;
}

}  // namespace host
