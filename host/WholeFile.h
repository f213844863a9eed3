// Files read and written whole. A file is written to a temporary file in the target's folder
// and renamed over the target only when it is complete, so a failure at any point leaves an
// existing target as it was and no temporary file behind. While a DeferredReplacements exists,
// the renames wait for its Commit, so several outputs are put in place together, at the end.
// Paths are UTF-8.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace host {

// Writes the file at `temporary` (a fresh, empty file that the writer may replace); false,
// with a line in *error, when that fails.
using FileWriter = std::function<bool(const std::string& temporary, std::string* error)>;

// Runs `write` on a temporary file beside `path`, then puts it in place of `path` (or leaves
// that to the DeferredReplacements in force). False, with a line in *error, when the temporary
// cannot be made, the writer fails or the rename fails; the temporary file is removed then.
bool WriteFileReplacing(const std::string& path, const FileWriter& write, std::string* error);

bool WriteBytesReplacing(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error);

// Holds back the renames of WriteFileReplacing until Commit. Destroyed without a Commit, or
// when the Commit fails, it removes every temporary file and leaves every target as it was.
// One at a time, on the thread that writes the files.
class DeferredReplacements {
public:
    DeferredReplacements();
    ~DeferredReplacements();
    DeferredReplacements(const DeferredReplacements&) = delete;
    DeferredReplacements& operator=(const DeferredReplacements&) = delete;

    // Puts every file written since in place of its target. A target that cannot be replaced
    // (held open by another program, say) fails the whole commit before any target changes.
    bool Commit(std::string* error);
    // Removes the temporary files written so far.
    void Discard();

    struct Pending {
        std::string temporary;
        std::string target;
    };

private:
    friend bool WriteFileReplacing(const std::string&, const FileWriter&, std::string*);
    std::vector<Pending> pending;
};

// The whole file; false, with a line in *error naming the file, when it cannot be read.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* bytes, std::string* error);

// The system's text for a Windows error code, without its final period and line break.
std::string SystemErrorText(unsigned long code);
// The same for a failed write, which says plainly when the disk is full.
std::string WriteErrorText(unsigned long code);

}  // namespace host
