// A long run's progress on standard error, as one line that updates in place, shown only when
// standard error is a console (a terminal); nothing at all when it goes to a file or a pipe.
#pragma once

#include <cstdint>
#include <cstdio>

namespace host {

class ProgressLine {
public:
    ProgressLine();
    ~ProgressLine();  // clears the line
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    bool Shown() const { return shown; }
    // Frames done of total at `sampleRate`; redrawn a few times a second.
    void Update(uint64_t done, uint64_t total, int sampleRate);
    void Clear();

private:
    bool shown = false;
    bool drawn = false;
    unsigned long long last = 0;
};

}  // namespace host
