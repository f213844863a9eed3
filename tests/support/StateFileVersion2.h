// A state file of the second format, as earlier versions of the host program wrote it: header,
// the parameter values, the chunks, and no sample rate.
#pragma once

#include "StateFile.h"

#include <cstdint>
#include <vector>

inline std::vector<uint8_t> EncodeStateFileVersion2(const host::SavedState& state)
{
    std::vector<uint8_t> out = {'M', 'O', 'R', 'V', 'S', 'T', 'A', 'T', 2, 0, 0, 0};
    auto word = [&](uint32_t value) {
        for (int shift = 0; shift < 32; shift += 8)
            out.push_back(static_cast<uint8_t>(value >> shift));
    };
    word(static_cast<uint32_t>(state.parameters.size()));
    for (const host::ParameterValue& value : state.parameters) {
        word(static_cast<uint32_t>(value.id));
        word(static_cast<uint32_t>(value.bytes.size()));
        out.insert(out.end(), value.bytes.begin(), value.bytes.end());
    }
    word(static_cast<uint32_t>(state.chunks.size()));
    for (const auto& chunk : state.chunks) {
        word(static_cast<uint32_t>(chunk.size()));
        out.insert(out.end(), chunk.begin(), chunk.end());
    }
    return out;
}
