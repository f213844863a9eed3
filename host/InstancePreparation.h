// How the host brings a new instance to the user's settings, the same way for every instance
// it makes, and how it keeps and reads back what the effect holds.
#pragma once

#include "EffectHost.h"
#include "RegisteredParameters.h"
#include "StateFile.h"

#include <cstdio>
#include <string>
#include <vector>

namespace host {

// One parameter as the host's user sets it; Bypass as 1 or 0.
struct ParameterSetting {
    int id;
    double value;
};

// What every instance of a run is given: a state to restore and the user's parameters.
struct InstancePlan {
    const SavedState* state = nullptr;          // null: nothing to restore
    std::vector<ParameterSetting> parameters;  // set after the restore, in this order
};

// What PrepareInstance found out.
struct PreparationReport {
    std::vector<RegisteredParameter> registered;
    // Stored values that were not set, one line each: an id the effect does not register, a
    // value of another size, a number that is not finite.
    std::vector<std::string> notes;
    // The filter in force is the one the state's chunks restored: no redesign came after.
    bool filterFromState = false;
};

// Whether the state's chunks are handed to an instance running at `sampleRate`: they hold a
// filter designed for the rate the state was saved at, so only at that rate, or when the file
// records no rate (its earlier versions).
bool ChunksFitRate(const SavedState& state, int sampleRate);

// What a user is told about a state file loaded for a run at `sampleRate`, one line each: a
// file of an earlier version and what it lacks; a state saved at another rate, whose filter is
// designed anew from its values.
std::vector<std::string> StateNotes(const SavedState& state, const std::string& path, int sampleRate);

// In this order: RegisterParameters, from whose descriptors the host learns the parameters;
// with a state, each of its stored values that the effect registered through SetParameter,
// then its chunks through LoadState when they fit the instance's rate (ChunksFitRate); then
// the user's parameters through SetParameter. Each call, with the requests it brought, is
// written to `trace` when it is not null.
PreparationReport PrepareInstance(HostedEffect& effect, const InstancePlan& plan, std::FILE* trace);

// The state as a host keeps it: the instance's sample rate, the value of every registered
// parameter that a host keeps (numbers and switches, read through GetParameter), then the
// chunks of SaveState.
SavedState SaveInstanceState(HostedEffect& effect, const std::vector<RegisteredParameter>& registered,
                             std::FILE* trace);

// One registered parameter as GetParameter reads it.
struct ParameterReading {
    RegisteredParameter parameter;
    double number = 0.0;  // a double
    bool on = false;      // a switch
    std::string text;     // a text
};

// Reads every registered parameter, in the order registered. Reading a text ("Current Value")
// also brings the panel's message line into step with it.
std::vector<ParameterReading> ReadBack(HostedEffect& effect, const std::vector<RegisteredParameter>& registered);

}  // namespace host
