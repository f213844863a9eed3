// The last RECENT_INPUT_LENGTH input samples, kept by block processing in a ring so that a new
// filter can be run over them when it takes over. Read oldest first: Older(), then Newer().
#pragma once

#include <cstring>

constexpr int RECENT_INPUT_LENGTH = 8192;

class RecentInput {
public:
    void Clear()
    {
        std::memset(samples, 0, sizeof samples);
        next = 0;
    }

    // Appends `count` samples, the oldest leaving first: one or two copies.
    void Append(const double* input, int count)
    {
        if (count >= RECENT_INPUT_LENGTH) {
            std::memcpy(samples, input + (count - RECENT_INPUT_LENGTH), sizeof samples);
            next = 0;
            return;
        }
        const int first = count < RECENT_INPUT_LENGTH - next ? count : RECENT_INPUT_LENGTH - next;
        std::memcpy(samples + next, input, sizeof(double) * first);
        std::memcpy(samples, input + first, sizeof(double) * (count - first));
        next += count;
        if (next >= RECENT_INPUT_LENGTH)
            next -= RECENT_INPUT_LENGTH;
    }

    // The older run, from the oldest sample to the ring's end, and the newer run that follows.
    const double* Older() const { return samples + next; }
    int OlderCount() const { return RECENT_INPUT_LENGTH - next; }
    const double* Newer() const { return samples; }
    int NewerCount() const { return next; }

private:
    double samples[RECENT_INPUT_LENGTH];
    int next;  // where the next sample goes: the oldest one
};
