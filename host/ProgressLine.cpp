/*
 * Rewrites one line on standard error after a carriage return, with `drawn` telling whether there
 * is text to erase.
 */
#include "ProgressLine.h"

#include <windows.h>

namespace host {

namespace {

constexpr unsigned long long REDRAW_MS = 200;

// A console answers GetConsoleMode; a file, a pipe and the NUL device do not.
bool StandardErrorIsConsole()
{
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

}  // namespace

ProgressLine::ProgressLine() : shown(StandardErrorIsConsole()) {}

ProgressLine::~ProgressLine()
{
    Clear();
}

void ProgressLine::Update(uint64_t done, uint64_t total, int sampleRate)
{
    if (!shown)
        return;
    const unsigned long long now = GetTickCount64();
    // The first call and the one that reaches the total are drawn whatever the time; between them,
    // a call 150 ms after the last drawing is skipped.
    if (drawn && now - last < REDRAW_MS && done < total)
        return;
    last = now;
    const double rate = sampleRate > 0 ? sampleRate : 1;
    // An empty run counts as complete, which also avoids dividing by zero.
    const double percent = total > 0 ? 100.0 * static_cast<double>(done) / static_cast<double>(total) : 100.0;
    std::fprintf(stderr, "\rmorv-host: %3.0f%% (%.1f of %.1f s)", percent, done / rate, total / rate);
    std::fflush(stderr);
    drawn = true;
}

void ProgressLine::Clear()
{
    if (!drawn)
        return;
    std::fprintf(stderr, "\r%40s\r", "");
    std::fflush(stderr);
    drawn = false;
}

}  // namespace host
