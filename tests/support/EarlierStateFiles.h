// State files of the earlier formats, as earlier versions of the host program wrote them:
// version 1 holds the header, the chunk count and the chunks; version 2 has the parameter
// values between the header and the chunks. Neither records a sample rate.
#pragma once

#include "StateFile.h"

#include <cstdint>
#include <vector>

namespace earlier_state_files {

inline void Word(std::vector<uint8_t>& out, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

inline std::vector<uint8_t> Header(uint8_t version)
{
    return {'M', 'O', 'R', 'V', 'S', 'T', 'A', 'T', version, 0, 0, 0};
}

inline void Chunks(std::vector<uint8_t>& out, const host::StateChunks& chunks)
{
    Word(out, static_cast<uint32_t>(chunks.size()));
    for (const auto& chunk : chunks) {
        Word(out, static_cast<uint32_t>(chunk.size()));
        out.insert(out.end(), chunk.begin(), chunk.end());
    }
}

}  // namespace earlier_state_files

inline std::vector<uint8_t> EncodeStateFileVersion1(const host::StateChunks& chunks)
{
    std::vector<uint8_t> out = earlier_state_files::Header(1);
    earlier_state_files::Chunks(out, chunks);
    return out;
}

inline std::vector<uint8_t> EncodeStateFileVersion2(const host::SavedState& state)
{
    std::vector<uint8_t> out = earlier_state_files::Header(2);
    earlier_state_files::Word(out, static_cast<uint32_t>(state.parameters.size()));
    for (const host::ParameterValue& value : state.parameters) {
        earlier_state_files::Word(out, static_cast<uint32_t>(value.id));
        earlier_state_files::Word(out, static_cast<uint32_t>(value.bytes.size()));
        out.insert(out.end(), value.bytes.begin(), value.bytes.end());
    }
    earlier_state_files::Chunks(out, state.chunks);
    return out;
}
