#include "HostCalls.h"

#include "ParameterRecords.h"
#include "PlugIn.h"

#include <gtest/gtest.h>

#include <cstring>

void SetDouble(PlugIn& effect, int id, double value)
{
    effect.SetParameter(id, &value, 0);
}

void SetByte(PlugIn& effect, int id, uint8_t value)
{
    effect.SetParameter(id, &value, 0);
}

std::string StatusText(PlugIn& effect)
{
    char text[PARAM_TEXT_SIZE + 32];
    std::memset(text, 0x5A, sizeof text);
    EXPECT_EQ(1, effect.GetParameter(PARAM_CURRENT_VALUE, text));
    for (size_t i = PARAM_TEXT_SIZE; i < sizeof text; ++i)
        EXPECT_EQ(0x5A, static_cast<unsigned char>(text[i])) << "written past the field";
    EXPECT_NE(nullptr, std::memchr(text, 0, PARAM_TEXT_SIZE));
    return std::string(text, strnlen(text, PARAM_TEXT_SIZE));
}

int ProcessBlock(PlugIn& effect, const double* input, int inLength, double* output, int outLength)
{
    PinBuffer in{const_cast<double*>(input), 2, 1, {}, inLength, inLength};
    PinBuffer out{output, 2, 1, {}, outLength, outLength};
    PinBuffer* ins[1] = {&in};
    PinBuffer* outs[1] = {&out};
    return effect.Process(ins, outs, 0);
}

std::vector<double> ProcessBlock(PlugIn& effect, std::vector<double> input)
{
    std::vector<double> output(input.size(), -7.0);
    const int length = static_cast<int>(input.size());
    EXPECT_EQ(1, ProcessBlock(effect, input.data(), length, output.data(), length));
    return output;
}
