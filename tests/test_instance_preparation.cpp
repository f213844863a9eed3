// A state restored into an instance as a host does it, by the rate it was saved at: its chunks
// only at that rate (or when the file records none), its values always; and what the user is
// told about the file.
#include "InstancePreparation.h"
#include "ModuleFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class InstancePreparation : public ModuleFixture {
protected:
    // The state of an instance at `rate` given -120 deg, 2500 Hz and Q 1.5.
    host::SavedState SavedAt(int rate)
    {
        host::HostedEffect saving(*module, Settings(rate));
        host::InstancePlan plan;
        plan.parameters = {{host::kParamAngle, -120.0}, {host::kParamCentralFreq, 2500.0}, {host::kParamQFactor, 1.5}};
        const host::PreparationReport report = host::PrepareInstance(saving, plan, nullptr);
        return host::SaveInstanceState(saving, report.registered, nullptr);
    }

    static host::HostRecorder::Settings Settings(int rate)
    {
        host::HostRecorder::Settings settings;
        settings.sampleRate = rate;
        return settings;
    }
};

TEST_F(InstancePreparation, ChunksGoOnlyToAnInstanceAtTheirRate)
{
    const host::SavedState at48k = SavedAt(48000);
    EXPECT_EQ(48000u, at48k.sampleRate);
    host::SavedState unknownRate = at48k;
    unknownRate.sampleRate = 0;
    struct Case {
        const char* name;
        const host::SavedState* state;
        int rate;
        bool chunks;
    };
    for (const Case& c : {Case{"same rate", &at48k, 48000, true}, Case{"another rate", &at48k, 8000, false},
                          Case{"no rate recorded", &unknownRate, 8000, true}}) {
        EXPECT_EQ(c.chunks, host::ChunksFitRate(*c.state, c.rate)) << c.name;
        host::HostedEffect restored(*module, Settings(c.rate));
        host::InstancePlan plan;
        plan.state = c.state;
        const host::PreparationReport report = host::PrepareInstance(restored, plan, nullptr);
        EXPECT_EQ(c.chunks ? 7u : 0u, host::CountRequests(restored.requests, host::kLoadChunk)) << c.name;
        EXPECT_EQ(c.chunks, report.filterFromState) << c.name;
        // The values are set either way.
        EXPECT_EQ(2500.0, restored.GetDouble(host::kParamCentralFreq)) << c.name;
        EXPECT_EQ(1.5, restored.GetDouble(host::kParamQFactor)) << c.name;
        EXPECT_NEAR(-120.0, restored.GetDouble(host::kParamAngle), 1e-12) << c.name;
        if (!c.chunks) {
            // The filter in force is the one the effect designs at this rate.
            EXPECT_EQ(SavedAt(c.rate).chunks, host::SaveInstanceState(restored, report.registered, nullptr).chunks)
                << c.name;
        }
    }
    EXPECT_NE(SavedAt(8000).chunks, at48k.chunks) << "the rates give other filters";
}

TEST(StateNotes, EachFileIsToldWhatItLacks)
{
    host::SavedState first, second, third;
    first.version = 1;
    second.version = 2;
    third.sampleRate = 48000;
    struct Case {
        const host::SavedState* state;
        int rate;
        std::vector<std::string> notes;
    };
    const Case cases[] = {
        {&first, 48000,
         {"s.bin is a state file of version 1 and holds no parameter values and no sample rate: Central Freq and Q "
          "Factor keep their values"}},
        {&second, 48000,
         {"s.bin is a state file of version 2 and holds no sample rate: its filter is restored as it was designed"}},
        {&third, 48000, {}},
        {&third, 44100,
         {"s.bin was saved at 48000 Hz: at 44100 Hz its values are set and the effect designs their filter anew, not "
          "restored from it"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.notes, host::StateNotes(*c.state, "s.bin", c.rate)) << c.state->version << ", " << c.rate;
}

}  // namespace
