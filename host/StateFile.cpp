#include "StateFile.h"

#include <cstdio>
#include <cstring>

namespace host {

namespace {

const char MAGIC[8] = {'M', 'O', 'R', 'V', 'S', 'T', 'A', 'T'};
constexpr uint32_t VERSION = 1;
constexpr size_t HEADER_BYTES = sizeof MAGIC + 4 + 4;

void PutWord(std::vector<uint8_t>& out, uint32_t word)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<uint8_t>(word >> shift));
}

uint32_t GetWord(const uint8_t* at)
{
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
           static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24;
}

bool Fail(std::string* error, const std::string& text)
{
    if (error)
        *error = text;
    return false;
}

}  // namespace

std::vector<uint8_t> EncodeStateFile(const StateChunks& chunks)
{
    std::vector<uint8_t> out(MAGIC, MAGIC + sizeof MAGIC);
    PutWord(out, VERSION);
    PutWord(out, static_cast<uint32_t>(chunks.size()));
    for (const auto& chunk : chunks) {
        PutWord(out, static_cast<uint32_t>(chunk.size()));
        out.insert(out.end(), chunk.begin(), chunk.end());
    }
    return out;
}

bool DecodeStateFile(const std::vector<uint8_t>& data, StateChunks* chunks, std::string* error)
{
    chunks->clear();
    if (data.size() < HEADER_BYTES)
        return Fail(error, "truncated header (" + std::to_string(data.size()) + " bytes)");
    if (std::memcmp(data.data(), MAGIC, sizeof MAGIC) != 0)
        return Fail(error, "not a Morv state file");
    const uint32_t version = GetWord(data.data() + 8);
    if (version != VERSION)
        return Fail(error, "unknown format version " + std::to_string(version));
    const uint32_t count = GetWord(data.data() + 12);
    size_t at = HEADER_BYTES;
    // Each chunk takes at least its 4-byte length, which bounds a damaged count.
    if (count > (data.size() - at) / 4)
        return Fail(error, "chunk count " + std::to_string(count) + " exceeds the file");
    StateChunks read;
    read.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        if (data.size() - at < 4)
            return Fail(error, "truncated at the length of chunk " + std::to_string(i + 1));
        const uint32_t length = GetWord(data.data() + at);
        at += 4;
        if (length > data.size() - at)
            return Fail(error, "chunk " + std::to_string(i + 1) + " of " + std::to_string(length) +
                                   " bytes is truncated");
        read.emplace_back(data.begin() + at, data.begin() + at + length);
        at += length;
    }
    if (at != data.size())
        return Fail(error, std::to_string(data.size() - at) + " stray bytes after the last chunk");
    *chunks = std::move(read);
    return true;
}

bool WriteStateFile(const std::string& path, const StateChunks& chunks, std::string* error)
{
    const std::vector<uint8_t> data = EncodeStateFile(chunks);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return Fail(error, "cannot create " + path);
    const bool written = std::fwrite(data.data(), 1, data.size(), file) == data.size();
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed)
        return Fail(error, "cannot write " + path);
    return true;
}

bool ReadStateFile(const std::string& path, StateChunks* chunks, std::string* error)
{
    chunks->clear();
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return Fail(error, "cannot open " + path);
    std::vector<uint8_t> data;
    uint8_t buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        data.insert(data.end(), buffer, buffer + got);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed)
        return Fail(error, "cannot read " + path);
    std::string why;
    if (!DecodeStateFile(data, chunks, &why))
        return Fail(error, path + ": " + why);
    return true;
}

}  // namespace host
