/*
 * Turns a path into an identity and compares two of them. IdentifyFile fills in the full path
 * first and then, if the file opens, its volume and index; SameFile picks the comparison by what
 * both sides have.
 */
#include "FileIdentity.h"

#include "Utf8Path.h"

#include <windows.h>

#include <vector>

namespace host {

namespace {

std::wstring FullPathOf(const std::wstring& path)
{
    std::vector<wchar_t> full(MAX_PATH);
    for (;;) {
        const DWORD length = GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (length == 0)
            return std::wstring();
        // On success the length leaves out the closing zero; when the buffer is too small it is
        // the size needed, zero included. A 300-character path first returns 301, and the next
        // round fits.
        if (length < full.size())
            return std::wstring(full.data(), length);
        full.resize(length + 1);
    }
}

}  // namespace

FileIdentity IdentifyFile(const std::string& path)
{
    FileIdentity identity;
    const std::wstring wide = Widen(path);
    const std::wstring full = FullPathOf(wide);
    identity.fullPath = Narrow(full);
    if (full.empty())
        return identity;
    // No access asked: the file's attributes only, even of a file another program holds; the
    // backup flag lets a folder be opened too.
    HANDLE file = CreateFileW(full.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return identity;
    BY_HANDLE_FILE_INFORMATION information;
    // If the query fails, exists stays false and only the full path can be compared.
    if (GetFileInformationByHandle(file, &information)) {
        identity.exists = true;
        identity.volume = information.dwVolumeSerialNumber;
        identity.index = static_cast<uint64_t>(information.nFileIndexHigh) << 32 | information.nFileIndexLow;
    }
    CloseHandle(file);
    return identity;
}

bool SameFile(const FileIdentity& a, const FileIdentity& b)
{
    if (a.exists && b.exists)
        return a.volume == b.volume && a.index == b.index;
    // A file that exists and one that does not are never the same, whatever their paths. A path
    // without an absolute form matches nothing here.
    if (a.exists != b.exists || a.fullPath.empty() || b.fullPath.empty())
        return false;
    const std::wstring left = Widen(a.fullPath), right = Widen(b.fullPath);
    return CompareStringOrdinal(left.c_str(), static_cast<int>(left.size()), right.c_str(),
                                static_cast<int>(right.size()), TRUE) == CSTR_EQUAL;
}

}  // namespace host
