// The parameter records as a host receives them from the built module, byte for byte, and
// the parameter slots called through the raw virtual table.
#include "EffectHost.h"
#include "ModulePath.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using host::Bytes;

// Overwrites four bytes in place. The buffer must already reach at + 4, because memcpy does not
// grow a vector.
void PutWord(Bytes& bytes, size_t at, int32_t word)
{
    std::memcpy(bytes.data() + at, &word, 4);
}

void PutDouble(Bytes& bytes, size_t at, double value)
{
    std::memcpy(bytes.data() + at, &value, 8);
}

// Copies the characters without their terminating zero. The zero-filled buffers of the callers
// supply it.
void PutText(Bytes& bytes, size_t at, const char* text)
{
    std::memcpy(bytes.data() + at, text, std::strlen(text));
}

// A descriptor as the host must see it, with the control pointer left zero.
Bytes Descriptor(const char* name, uint8_t flag, int32_t kind, int32_t size, int32_t id)
{
    // Bytes this function does not write stay zero and are compared too, such as 281 to 283
    // between the flag and the first word.
    Bytes bytes(300, 0);
    PutText(bytes, 0, name);
    bytes[280] = flag;
    PutWord(bytes, 284, kind);
    PutWord(bytes, 288, size);
    PutWord(bytes, 292, id);
    return bytes;
}

// The maximum comes first, both as argument and in the record: Range(180, -180) puts 180 at offset
// 16 and -180 at 24.
Bytes Range(double maximum, double minimum)
{
    Bytes bytes(32, 0);
    PutWord(bytes, 0, 1);
    PutWord(bytes, 4, 32);
    bytes[8] = 1;
    PutDouble(bytes, 16, maximum);
    PutDouble(bytes, 24, minimum);
    return bytes;
}

// The second word holds the record's own size, 572, and the two texts start 280 bytes apart, at 8
// and 288.
Bytes OnOff()
{
    Bytes bytes(572, 0);
    PutWord(bytes, 0, 4);
    PutWord(bytes, 4, 572);
    PutText(bytes, 8, "ON");
    PutText(bytes, 288, "OFF");
    return bytes;
}

class ParameterRecords : public ::testing::Test {
protected:
    host::EffectModule module{MorvModulePath()};
};

TEST_F(ParameterRecords, FiveDescriptorsByteForByte)
{
    ASSERT_TRUE(module.Loaded());
    host::HostedEffect effect(module);
    // Drops whatever construction requested, so that index 0 below is the first descriptor.
    effect.requests.clear();
    effect.RegisterParameters();

    struct Expected {
        Bytes desc;
        Bytes control;
    };
    // The rows stand in the order of sending. An empty control means that the record must carry a
    // zero control pointer.
    const Expected expected[] = {
        {Descriptor("Current Value", 0, 8, 512, 7), {}},
        {Descriptor("Q Factor", 1, 7, 8, 6), Range(1000000, 0)},
        {Descriptor("Central Freq", 1, 7, 8, 5), Range(1000000, 0)},
        {Descriptor("Angle", 1, 7, 8, 1), Range(180, -180)},
        {Descriptor("Bypass", 1, 9, 1, 3), OnOff()},
    };
    ASSERT_EQ(5u, effect.requests.size());
    for (size_t i = 0; i < 5; ++i) {
        const host::Request& r = effect.requests[i];
        EXPECT_EQ(host::kAddParameter, r.code);
        EXPECT_EQ(i == 0 ? 1 : 0, r.a);
        // Asserted, not expected: the copies below read up to byte 299.
        ASSERT_EQ(300u, r.paramDesc.size());
        uint32_t control = 0;
        std::memcpy(&control, r.paramDesc.data() + 296, 4);
        // The pointer's value can differ from run to run, so only whether it is zero is checked.
        // It is then blanked in a copy before the byte comparison.
        EXPECT_EQ(expected[i].control.empty(), control == 0) << "descriptor " << i;
        Bytes desc = r.paramDesc;
        std::memset(desc.data() + 296, 0, 4);
        EXPECT_EQ(expected[i].desc, desc) << "descriptor " << i;
        EXPECT_EQ(expected[i].control, r.control) << "control record " << i;
    }
}

TEST_F(ParameterRecords, TwoRegistrationsSendTenRequests)
{
    ASSERT_TRUE(module.Loaded());
    host::HostedEffect effect(module);
    effect.requests.clear();
    effect.RegisterParameters();
    effect.RegisterParameters();
    ASSERT_EQ(10u, effect.requests.size());
    for (size_t i = 0; i < 10; ++i) {
        EXPECT_EQ(host::kAddParameter, effect.requests[i].code);
        EXPECT_EQ(i == 0 || i == 5 ? 1 : 0, effect.requests[i].a) << i;
        // Here the descriptors are compared whole, control pointer included, so the second
        // registration must hand out the same pointers as the first.
        EXPECT_EQ(effect.requests[i % 5].paramDesc, effect.requests[i].paramDesc);
        EXPECT_EQ(effect.requests[i % 5].control, effect.requests[i].control);
    }
}

TEST_F(ParameterRecords, SlotsSetGetAndStepThroughTheVirtualTable)
{
    ASSERT_TRUE(module.Loaded());
    host::HostedEffect effect(module, host::HostRecorder::Settings{44100, 512, nullptr, 0});
    struct Case {
        int id;
        double value;
        double stored;
    };
    // The first three values lie out of range and come back clamped. The hidden value has no range
    // and returns as given.
    for (const Case& c : {Case{host::kParamAngle, 200, 180}, Case{host::kParamCentralFreq, 25000, 20000},
                          Case{host::kParamQFactor, 0.2, 0.5}, Case{host::kParamHiddenValue, -2.5, -2.5}}) {
        effect.SetDouble(c.id, c.value);
        EXPECT_EQ(c.stored, effect.GetDouble(c.id)) << "id " << c.id;
    }
    uint8_t on = 1;
    effect.SetParameter(host::kParamBypass, &on);
    uint8_t read = 0;
    EXPECT_EQ(1, effect.GetParameter(host::kParamBypass, &read));
    EXPECT_EQ(1, read);
    double unknown = 4.0;
    EXPECT_EQ(0, effect.GetParameter(4, &unknown));
    EXPECT_EQ(4.0, unknown);

    // The double carries the direction in and the proposal out. From the stored 0.5 one step up
    // gives 0.6, and from 20000 one step down gives 19990.
    double step = 1.0;
    EXPECT_EQ(1, effect.StepParameter(2, 1, host::kParamQFactor, &step));
    EXPECT_EQ(0.6, step);
    step = -1.0;
    EXPECT_EQ(1, effect.StepParameter(2, 1, host::kParamCentralFreq, &step));
    EXPECT_EQ(19990.0, step);
    step = 1.0;
    // With 1 instead of 2 as first argument the call is refused and the double keeps the
    // direction.
    EXPECT_EQ(0, effect.StepParameter(1, 1, host::kParamAngle, &step));
    EXPECT_EQ(1.0, step);
}

TEST_F(ParameterRecords, CurrentValueThroughTheVirtualTable)
{
    ASSERT_TRUE(module.Loaded());
    host::HostedEffect effect(module);
    // The edges are 1000 / sqrt(3) and 1000 * sqrt(3), so the default centre of 1000 Hz is their
    // geometric mean.
    EXPECT_EQ("Angle 90.0 deg  -  Range [577.4 - 1732.1] Hz", effect.GetText(host::kParamCurrentValue));
}

}  // namespace
