// Files read and written whole. A file is written to a temporary file in the target's folder
// and renamed over the target only when it is complete, so a failure at any point leaves an
// existing target as it was and no temporary file behind.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace host {

// Writes the file at `temporary` (a fresh, empty file that the writer may replace); false,
// with a line in *error, when that fails.
using FileWriter = std::function<bool(const std::string& temporary, std::string* error)>;

// Runs `write` on a temporary file beside `path`, then puts it in place of `path`. False, with
// a line in *error, when the temporary cannot be made, the writer fails or the rename fails;
// the temporary file is removed then.
bool WriteFileReplacing(const std::string& path, const FileWriter& write, std::string* error);

bool WriteBytesReplacing(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error);

// The whole file; false, with a line in *error naming the file, when it cannot be read.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* bytes, std::string* error);

// The system's text for a Windows error code, without its final period and line break.
std::string SystemErrorText(unsigned long code);

}  // namespace host
