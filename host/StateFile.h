// The file in which morv-host keeps an instance's saved chunks. Little-endian throughout:
//   8 bytes   "MORVSTAT"
//   uint32    format version, 1
//   uint32    number of chunks
//   per chunk: uint32 byte count, then the bytes
// Nothing may follow the last chunk. The chunks are stored as the effect handed them over.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host {

using StateChunks = std::vector<std::vector<uint8_t>>;

std::vector<uint8_t> EncodeStateFile(const StateChunks& chunks);

// False, with a line in *error, for a file that is not a whole state file of this format.
bool DecodeStateFile(const std::vector<uint8_t>& data, StateChunks* chunks, std::string* error);

bool WriteStateFile(const std::string& path, const StateChunks& chunks, std::string* error);
bool ReadStateFile(const std::string& path, StateChunks* chunks, std::string* error);

}  // namespace host
