// A state file of the first format, as earlier versions of the host program wrote it: header,
// chunk count, chunks, and no parameter values.
#pragma once

#include "StateFile.h"

#include <cstdint>
#include <vector>

inline std::vector<uint8_t> EncodeStateFileVersion1(const host::StateChunks& chunks)
{
    std::vector<uint8_t> out = {'M', 'O', 'R', 'V', 'S', 'T', 'A', 'T', 1, 0, 0, 0};
    auto word = [&](uint32_t value) {
        for (int shift = 0; shift < 32; shift += 8)
            out.push_back(static_cast<uint8_t>(value >> shift));
    };
    word(static_cast<uint32_t>(chunks.size()));
    for (const auto& chunk : chunks) {
        word(static_cast<uint32_t>(chunk.size()));
        out.insert(out.end(), chunk.begin(), chunk.end());
    }
    return out;
}
