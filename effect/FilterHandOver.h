// What a filter taking over needs to go on as if it had been running all along: the recent
// input and a scratch buffer for the output it discards. Both live inside the object, so
// neither operation allocates.
#pragma once

#include "RecentInput.h"

struct IirState;

constexpr int HAND_OVER_CHUNK = 256;  // samples filtered per step when a filter takes over

class FilterHandOver {
public:
    // Forgets the recent input: silence from here back.
    void Clear() { recentInput.Clear(); }
    // Keeps a block of input, the oldest samples leaving the recent input first.
    void Append(const double* input, int count) { recentInput.Append(input, count); }
    // Gives `filter` the delay line it would hold had it run over the recent input.
    void Prime(IirState* filter);

private:
    RecentInput recentInput;
    double discarded[HAND_OVER_CHUNK];  // the priming run's output
};
