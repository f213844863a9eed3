// The file in which morv-host keeps an instance's saved state: the sample rate it ran at, the
// values of the parameters the effect registered, which a host restores through SetParameter,
// and the chunks the effect handed over. Little-endian throughout:
//   8 bytes   "MORVSTAT"
//   uint32    format version, 3
//   uint32    the sample rate the state was saved at, in Hz; 0 when it is not known
//   uint32    number of parameter values
//   per value: int32 parameter id, uint32 byte count, then the bytes as GetParameter wrote them
//   uint32    number of chunks
//   per chunk: uint32 byte count, then the bytes
// Nothing may follow the last chunk, and no parameter id appears twice. Files of the earlier
// versions still read: version 2 is the same without the sample rate, version 1 holds only the
// header, the chunk count and the chunks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host {

using StateChunks = std::vector<std::vector<uint8_t>>;

constexpr uint32_t STATE_FILE_VERSION = 3;

struct ParameterValue {
    int32_t id = 0;
    std::vector<uint8_t> bytes;

    bool operator==(const ParameterValue& other) const { return id == other.id && bytes == other.bytes; }
};

struct SavedState {
    uint32_t version = STATE_FILE_VERSION;  // as read; a file is always written in the current one
    uint32_t sampleRate = 0;                 // Hz; 0: not known (always so in earlier versions)
    std::vector<ParameterValue> parameters;  // in the order saved
    StateChunks chunks;
};

std::vector<uint8_t> EncodeStateFile(const SavedState& state);

// False, with a line in *error, for a file that is not a whole state file of version 1 to 3.
bool DecodeStateFile(const std::vector<uint8_t>& data, SavedState* state, std::string* error);

// The chunks the effect hands over in SaveState and asks back in LoadState, in order, with
// the byte count of each request.
struct EffectChunk {
    const char* name;
    uint32_t bytes;
};
constexpr EffectChunk EFFECT_CHUNKS[] = {
    {"the angle", 8},           {"Bypass", 1},          {"the valid flag", 1},       {"the unstable flag", 1},
    {"the coefficients", 976}, {"the lower band edge", 8}, {"the upper band edge", 8},
};

// What makes `chunks` other than the effect's chunks (their count, or the first chunk whose
// length differs), in one line; empty when they fit.
std::string EffectChunksProblem(const StateChunks& chunks);

// Writes through a temporary file beside `path`: a failure leaves an existing file as it was.
bool WriteStateFile(const std::string& path, const SavedState& state, std::string* error);
// Reads and decodes the file and checks its chunks against the effect's (EffectChunksProblem).
bool ReadStateFile(const std::string& path, SavedState* state, std::string* error);

}  // namespace host
