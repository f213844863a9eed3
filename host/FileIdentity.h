// Whether two paths name one file: by the file's identity (volume serial number and file index)
// when both exist, so that a hard link or a symbolic link to a file is that file and two names
// that differ only in case are two files where the file system tells them apart; by the full
// path, compared without regard to case as Windows looks names up, when either does not exist.
#pragma once

#include <cstdint>
#include <string>

namespace host {

struct FileIdentity {
    std::string fullPath;  // empty: the path has no absolute form
    bool exists = false;   // a file or folder that can be opened for its attributes
    uint32_t volume = 0;
    uint64_t index = 0;
};

FileIdentity IdentifyFile(const std::string& path);

bool SameFile(const FileIdentity& a, const FileIdentity& b);

}  // namespace host
