// The host's calls into a PlugIn made in the test program, shortened for the tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class PlugIn;

// SetParameter with a double value, and with a one-byte value.
void SetDouble(PlugIn& effect, int id, double value);
void SetByte(PlugIn& effect, int id, uint8_t value);

// "Current Value" as the host reads it, into its 512-byte field filled with other bytes first
// and followed by guard bytes. Expects GetParameter to return 1, the text to end inside the
// field and nothing to be written past it.
std::string StatusText(PlugIn& effect);

// One block through Process, each pin described as GetPinInfo describes it, with its own
// length; returns Process's result.
int ProcessBlock(PlugIn& effect, const double* input, int inLength, double* output, int outLength);
inline int ProcessBlock(PlugIn& effect, const double* input, double* output, int length)
{
    return ProcessBlock(effect, input, length, output, length);
}
// One block of `input` through Process into an output of the same length (filled with -7
// first); expects Process to return 1.
std::vector<double> ProcessBlock(PlugIn& effect, std::vector<double> input);
