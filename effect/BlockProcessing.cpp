// The audio road: pin descriptions, Start, Process and Stop.
#include "BlowUpTest.h"
#include "ModuleFloatEnvironment.h"
#include "PanelMessages.h"
#include "PlugIn.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

constexpr int PIN_TYPE = 2;
constexpr uint8_t PIN_FLAG = 1;
constexpr int SHORT_MOVE = 64;  // samples below which a library call costs more than the copy

// Copies between buffers that do not overlap, in two-sample steps: cheaper than a library call
// for the history's few samples.
inline void CopySamples(double* destination, const double* source, int count)
{
    int i = 0;
    for (; i + 2 <= count; i += 2)
        _mm_storeu_pd(destination + i, _mm_loadu_pd(source + i));
    if (i < count)
        destination[i] = source[i];
}

// Moves samples between buffers that may overlap. A few samples go in two-sample steps, front
// to back when that is safe; longer runs and backward moves go to the library's memmove.
inline void MoveSamples(double* destination, const double* source, int count)
{
    if (count <= SHORT_MOVE && (destination <= source || destination >= source + count)) {
        CopySamples(destination, source, count);
        return;
    }
    std::memmove(destination, source, sizeof(double) * count);
}

// The 59 input samples that precede the next block: the tail of (history, input). `next` may
// be `history` itself.
void NextHistory(const double* history, const double* input, int length, double* next)
{
    if (length >= PASS_THROUGH_DELAY) {
        CopySamples(next, input + (length - PASS_THROUGH_DELAY), PASS_THROUGH_DELAY);
    } else {
        const int kept = PASS_THROUGH_DELAY - length;
        CopySamples(next, history + length, kept);
        CopySamples(next + kept, input, length);
    }
}

// The input delayed by the history's 59 samples. The input may overlap the output: the part
// of the input that reaches the output is moved first, the history written after it.
void DelayedPassThrough(const double* history, const double* input, double* output, int length)
{
    if (length > PASS_THROUGH_DELAY)
        MoveSamples(output + PASS_THROUGH_DELAY, input, length - PASS_THROUGH_DELAY);
    CopySamples(output, history, std::min(length, PASS_THROUGH_DELAY));
}

}  // namespace

// Slot 12. The host asks for a pin's record, at any time, on its own thread. For the input
// (0) and the output (1) it asks the host for the block length and fills the record; any other
// direction gets -1 with nothing written or asked. Allocates nothing.
int PlugIn::GetPinInfo(int, int direction, PinBuffer* pin)
{
    if (direction != 0 && direction != 1)
        return -1;
    const int blockLength = hostCallback(this, HOST_GET_INFO, INFO_BLOCK_SIZE, 1);
    if (pin) {
        pin->length = blockLength;
        pin->capacity = blockLength;
        pin->type = PIN_TYPE;
        pin->flag = PIN_FLAG;
    }
    return direction;
}

// Slot 5. The host asks for a pin's name into a buffer of at least 7 characters, at any time,
// on its own thread: In[0] and Out[0]; other pins leave the buffer untouched. Always true.
// Allocates nothing.
bool PlugIn::GetPinName(int index, int direction, char* name)
{
    if (!name || index != 0)
        return true;
    if (direction == 0)
        std::sprintf(name, "In[%d]", 0);
    else if (direction == 1)
        std::sprintf(name, "Out[%d]", 0);
    return true;
}

// Slot 2. The host starts a run of blocks, on its own thread. Allocates the work buffer for
// the host's block length (a second Start replaces the first buffer), clears the filter's
// memory, the history and the recent input. A block length below 1 makes no work buffer, so
// every block takes the delayed pass-through. A buffer that cannot be allocated leaves the
// instance as it was, and blocks longer than the buffer it has, if any, take the pass-through.
// Nothing is thrown to the host. Runs in the module's floating-point environment.
void PlugIn::Start()
{
    ModuleFloatEnvironment environment;
    const int blockLength = hostCallback(this, HOST_GET_INFO, INFO_BLOCK_SIZE, 1);
    double* buffer = nullptr;
    if (blockLength >= 1) {
        try {
            buffer = new double[blockLength]();
        } catch (const std::bad_alloc&) {
            return;
        }
    }
    delete[] workBuffer;
    workBuffer = buffer;
    workBufferLength = buffer ? blockLength : 0;
    started = 1;
    if (iirState)
        IirResetDelayLine(iirState, nullptr);
    std::memset(history, 0, sizeof history);
    handOver.Clear();
    filterBehind = 0;
}

// Slot 3. The host hands one block, between Start and Stop, on its own thread. With a usable
// design and Bypass off the block is filtered and tested for a blow-up; otherwise it leaves
// delayed by 59 samples. The filter path runs in the module's floating-point environment with
// subnormals flushed to zero (FTZ, DAZ) and gives the caller's environment back.
// Allocates nothing and asks the host nothing; always returns 1.
//
// A block that breaks the host's rules is handled without reading or writing past a buffer:
// with a negative length it counts as 0 samples; with differing input and output lengths, a
// length above the work buffer's, or outside Start and Stop, it takes the delayed pass-through
// over the smaller of the two lengths. A missing pin or data pointer writes zeros to the
// output when there is one and leaves the history and the filter as they were. Input and
// output may be the same or overlapping memory. Every block whose input reaches a path, on
// either path, is also appended to the recent input, before any output is written.
//
// The pass-through does not run the filter. The first block to take the filter path after
// one or more on the pass-through re-primes the running filter from the recent input first,
// so the output goes on as if it had filtered all along, not from a stale delay line.
int PlugIn::Process(PinBuffer** inputs, PinBuffer** outputs, int)
{
    PinBuffer* in = inputs ? inputs[0] : nullptr;
    PinBuffer* out = outputs ? outputs[0] : nullptr;
    const int inLength = in ? std::max(0, in->length) : 0;
    const int outLength = out ? std::max(0, out->length) : 0;
    const int length = std::min(inLength, outLength);
    if (!in || !in->data) {
        if (out && out->data)
            std::memset(out->data, 0, sizeof(double) * outLength);
        return 1;
    }
    if (length == 0 || !out->data)
        return 1;
    const double* input = in->data;
    double* output = out->data;
    const bool wellFormed = inLength == outLength && workBuffer && length <= workBufferLength;
    const bool filterPath = wellFormed && iirState && unstable == 0 && valid != 0 && bypass == 0;
    if (filterPath && filterBehind)
        RePrimeFilter();
    filterBehind = filterPath ? 0 : 1;
    handOver.Append(input, length);

    // The history that follows this block is taken before the output is written whenever the
    // output may overwrite the input.
    const bool overlapping = output < input + length && input < output + length;
    if (filterPath) {
        ModuleFloatEnvironment environment(ModuleFloatEnvironment::FLUSH_SUBNORMALS);
        double next[PASS_THROUGH_DELAY];
        NextHistory(history, input, length, next);
        IirFilter(input, workBuffer, length, iirState);
        if (!BlockBlowsUp(workBuffer, length)) {
            VecCopy(workBuffer, output, length);
        } else {
            shownAngle = 0.0;
            shownLow = 0.0;
            shownHigh = 0.0;
            unstable = 1;
            SetIdentityCoefficients(coefficients);
            IirResetDelayLine(iirState, nullptr);
            if (HWND window = GetWindowHandle())
                PostMessageA(window, WM_UNSTABLE_WARNING, 1, 0);
            VecCopy(input, output, length);
        }
        CopySamples(history, next, PASS_THROUGH_DELAY);
    } else if (overlapping) {
        double next[PASS_THROUGH_DELAY];
        NextHistory(history, input, length, next);
        DelayedPassThrough(history, input, output, length);
        CopySamples(history, next, PASS_THROUGH_DELAY);
    } else {
        DelayedPassThrough(history, input, output, length);
        NextHistory(history, input, length, history);
    }
    return 1;
}

// A hand-over by Redesign or LoadState, or the filter path opening again. Allocates nothing.
void PlugIn::RePrimeFilter()
{
    handOver.Prime(iirState);
    filterBehind = 0;
}

// Slot 4. The host ends the run, on its own thread: releases the work buffer. The history and
// the filter's memory stay until the next Start. Without a Start it changes nothing.
// Allocates nothing.
void PlugIn::Stop()
{
    delete[] workBuffer;
    workBuffer = nullptr;
    workBufferLength = 0;
    started = 0;
}
