// The file in which morv-host keeps an instance's saved state: the values of the parameters
// the effect registered, which a host restores through SetParameter, and the chunks the effect
// handed over. Little-endian throughout:
//   8 bytes   "MORVSTAT"
//   uint32    format version, 2
//   uint32    number of parameter values
//   per value: int32 parameter id, uint32 byte count, then the bytes as GetParameter wrote them
//   uint32    number of chunks
//   per chunk: uint32 byte count, then the bytes
// Nothing may follow the last chunk, and no parameter id appears twice. A version 1 file is
// the same without the parameter values (header, chunk count, chunks); it still reads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host {

using StateChunks = std::vector<std::vector<uint8_t>>;

constexpr uint32_t STATE_FILE_VERSION = 2;

struct ParameterValue {
    int32_t id = 0;
    std::vector<uint8_t> bytes;

    bool operator==(const ParameterValue& other) const { return id == other.id && bytes == other.bytes; }
};

struct SavedState {
    uint32_t version = STATE_FILE_VERSION;  // as read; a file is always written in the current one
    std::vector<ParameterValue> parameters;  // in the order saved
    StateChunks chunks;
};

std::vector<uint8_t> EncodeStateFile(const SavedState& state);

// False, with a line in *error, for a file that is not a whole state file of version 1 or 2.
bool DecodeStateFile(const std::vector<uint8_t>& data, SavedState* state, std::string* error);

// Writes through a temporary file beside `path`: a failure leaves an existing file as it was.
bool WriteStateFile(const std::string& path, const SavedState& state, std::string* error);
bool ReadStateFile(const std::string& path, SavedState* state, std::string* error);

}  // namespace host
