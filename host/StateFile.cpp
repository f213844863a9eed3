/*
 * Converts a saved state to bytes and back, and reads and writes those bytes as files. After the
 * magic and the version come the sample rate, the parameter values and the chunks, both lists led
 * by a count and each entry by its length. DecodeStateFile checks this structure only;
 * ReadStateFile then compares the chunks with what the effect takes. Both build their result in a
 * local state and hand it over at the end, so a failure leaves the caller an empty state, never
 * half of one.
 */
#include "StateFile.h"

#include "Failure.h"
#include "WholeFile.h"

#include <cstring>

namespace host {

namespace {

// Eight characters without a closing zero, so sizeof gives the length in the file and the version
// word starts at byte 8.
const char MAGIC[8] = {'M', 'O', 'R', 'V', 'S', 'T', 'A', 'T'};
constexpr uint32_t FIRST_VERSION = 1;        // chunks only
constexpr uint32_t PARAMETERS_VERSION = 2;   // parameter values, then chunks
constexpr size_t HEADER_BYTES = sizeof MAGIC + 4;

// Writes the lowest byte first whatever the machine's own order: 258 becomes 02 01 00 00. GetWord
// must mirror this.
void PutWord(std::vector<uint8_t>& out, uint32_t word)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<uint8_t>(word >> shift));
}

// The caller guarantees four readable bytes at `at`.
uint32_t GetWord(const uint8_t* at)
{
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
           static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24;
}

// Reads the file front to back; every read is bounded by what is left.
class Reader {
public:
    explicit Reader(const std::vector<uint8_t>& data) : data(data) {}

    // Cannot wrap below zero as long as the data holds the whole header, which DecodeStateFile
    // checks before it makes a Reader, and `at` moves only after a check.
    size_t Left() const { return data.size() - at; }
    bool Word(uint32_t* word)
    {
        if (Left() < 4)
            return false;
        *word = GetWord(data.data() + at);
        at += 4;
        return true;
    }
    bool Take(size_t count, std::vector<uint8_t>* bytes)
    {
        // Compares with what is left instead of adding to `at`, so a huge length from a damaged
        // file cannot overflow. On failure neither the position nor `bytes` changes.
        if (count > Left())
            return false;
        bytes->assign(data.begin() + at, data.begin() + at + count);
        at += count;
        return true;
    }

private:
    // Held by reference: the data must outlive the reader.
    const std::vector<uint8_t>& data;
    size_t at = HEADER_BYTES;
};

}  // namespace

std::vector<uint8_t> EncodeStateFile(const SavedState& state)
{
    std::vector<uint8_t> out(MAGIC, MAGIC + sizeof MAGIC);
    // The current version is written whatever `state.version` says, so a state read from an older
    // file is saved in the new layout.
    PutWord(out, STATE_FILE_VERSION);
    PutWord(out, state.sampleRate);
    PutWord(out, static_cast<uint32_t>(state.parameters.size()));
    for (const ParameterValue& value : state.parameters) {
        // A negative id goes out as its unsigned bit pattern, -1 as FF FF FF FF, and the cast in
        // DecodeStateFile brings it back.
        PutWord(out, static_cast<uint32_t>(value.id));
        PutWord(out, static_cast<uint32_t>(value.bytes.size()));
        out.insert(out.end(), value.bytes.begin(), value.bytes.end());
    }
    PutWord(out, static_cast<uint32_t>(state.chunks.size()));
    for (const auto& chunk : state.chunks) {
        PutWord(out, static_cast<uint32_t>(chunk.size()));
        out.insert(out.end(), chunk.begin(), chunk.end());
    }
    return out;
}

bool DecodeStateFile(const std::vector<uint8_t>& data, SavedState* state, std::string* error)
{
    *state = SavedState{};
    if (data.size() < HEADER_BYTES)
        return Fail(error, "truncated header (" + std::to_string(data.size()) + " bytes)");
    if (std::memcmp(data.data(), MAGIC, sizeof MAGIC) != 0)
        return Fail(error, "not a Morv state file");
    SavedState read;
    read.version = GetWord(data.data() + 8);
    if (read.version < FIRST_VERSION || read.version > STATE_FILE_VERSION)
        return Fail(error, "unknown format version " + std::to_string(read.version));
    Reader reader(data);

    // Versions 1 and 2 record no rate, so `sampleRate` keeps its initial value. A version 1 file
    // skips the parameter values as well and goes straight on to the chunk count.
    if (read.version > PARAMETERS_VERSION) {
        if (!reader.Word(&read.sampleRate))
            return Fail(error, "truncated at the sample rate");
    }
    if (read.version >= PARAMETERS_VERSION) {
        uint32_t count = 0;
        if (!reader.Word(&count))
            return Fail(error, "truncated at the number of parameter values");
        // Each value takes at least its 8-byte id and length, which bounds a damaged count.
        if (count > reader.Left() / 8)
            return Fail(error, "parameter count " + std::to_string(count) + " exceeds the file");
        // With 20 bytes left a count of 2 gets this far and a count of 3 does not; the lengths
        // inside the loop are still checked one by one.
        for (uint32_t i = 0; i < count; ++i) {
            ParameterValue value;
            uint32_t id = 0, length = 0;
            if (!reader.Word(&id) || !reader.Word(&length))
                return Fail(error, "truncated at parameter value " + std::to_string(i + 1));
            value.id = static_cast<int32_t>(id);
            if (!reader.Take(length, &value.bytes))
                return Fail(error, "parameter value " + std::to_string(i + 1) + " of " + std::to_string(length) +
                                       " bytes is truncated");
            // Ids must be unique, because a lookup by id would find just one of two entries.
            for (const ParameterValue& earlier : read.parameters)
                if (earlier.id == value.id)
                    return Fail(error, "parameter id " + std::to_string(value.id) + " appears twice");
            read.parameters.push_back(std::move(value));
        }
    }

    uint32_t count = 0;
    if (!reader.Word(&count))
        return Fail(error, "truncated at the number of chunks");
    // Each chunk takes at least its 4-byte length, which bounds a damaged count.
    if (count > reader.Left() / 4)
        return Fail(error, "chunk count " + std::to_string(count) + " exceeds the file");
    // The count is already limited to a quarter of the remaining bytes, so a damaged file cannot
    // ask for a huge reservation.
    read.chunks.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t length = 0;
        if (!reader.Word(&length))
            return Fail(error, "truncated at the length of chunk " + std::to_string(i + 1));
        std::vector<uint8_t> chunk;
        if (!reader.Take(length, &chunk))
            return Fail(error, "chunk " + std::to_string(i + 1) + " of " + std::to_string(length) +
                                   " bytes is truncated");
        read.chunks.push_back(std::move(chunk));
    }
    // The chunks must end exactly where the file does; leftover bytes mean that a count or a
    // length is wrong.
    if (reader.Left() != 0)
        return Fail(error, std::to_string(reader.Left()) + " stray bytes after the last chunk");
    *state = std::move(read);
    return true;
}

// Returns an empty text when the chunks fit, otherwise the first difference, with chunks numbered
// from 1. The count is compared first, so the loop can index both lists.
std::string EffectChunksProblem(const StateChunks& chunks)
{
    const size_t expected = sizeof EFFECT_CHUNKS / sizeof EFFECT_CHUNKS[0];
    if (chunks.size() != expected)
        return std::to_string(chunks.size()) + (chunks.size() == 1 ? " chunk" : " chunks") + " where the effect takes " +
               std::to_string(expected);
    for (size_t i = 0; i < expected; ++i)
        if (chunks[i].size() != EFFECT_CHUNKS[i].bytes)
            return "chunk " + std::to_string(i + 1) + " (" + EFFECT_CHUNKS[i].name + ") has " +
                   std::to_string(chunks[i].size()) + " bytes where the effect takes " +
                   std::to_string(EFFECT_CHUNKS[i].bytes);
    return std::string();
}

bool WriteStateFile(const std::string& path, const SavedState& state, std::string* error)
{
    return WriteBytesReplacing(path, EncodeStateFile(state), error);
}

bool ReadStateFile(const std::string& path, SavedState* state, std::string* error)
{
    *state = SavedState{};
    std::vector<uint8_t> data;
    // ReadWholeFile reports through `error` directly, whereas the later checks give only a reason,
    // to which the path is added here.
    if (!ReadWholeFile(path, &data, error))
        return false;
    std::string why;
    SavedState read;
    if (!DecodeStateFile(data, &read, &why))
        return Fail(error, path + ": " + why);
    // A well-formed file can still hold chunks of the wrong number or size; it is refused here,
    // before the state reaches an instance.
    why = EffectChunksProblem(read.chunks);
    if (!why.empty())
        return Fail(error, path + ": " + why);
    *state = std::move(read);
    return true;
}

}  // namespace host
