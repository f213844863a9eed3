/*
 * Brings a new instance to the state a plan asks for, and reads an instance's state back out.
 * PrepareInstance registers the parameters first, because the list of them is built from the
 * requests that this causes; then come the stored values, the stored chunks and last the plan's
 * own settings. SaveInstanceState and ReadBack take that registered list to know what to read.
 * With a trace file, each step is followed by the requests it brought about.
 */
#include "InstancePreparation.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace host {

namespace {

// The shortest text of at most 17 significant digits that reads back as `value` exactly.
std::string ExactNumber(double value)
{
    char text[40];
    // Tries 1 to 16 digits and settles for 17 untested, since 17 significant digits are enough for
    // any double. 0.1 stops at one digit.
    int digits = 1;
    for (; digits < 17; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, value);
        if (std::strtod(text, nullptr) == value)
            break;
    }
    // Whole digits rather than an exponent, for numbers below 1e17: 2500, not 2.5e+03.
    const char* exponent = std::strchr(text, 'e');
    // 2500 is exact at two digits but prints as 2.5e+03. The power 3 raises digits to 4, which
    // prints 2500. Negative powers are left alone, so 0.00001 stays 1e-05.
    const int power = exponent ? std::atoi(exponent + 1) : 0;
    if (power > 0 && power < 17 && digits <= power)
        digits = power + 1;
    std::snprintf(text, sizeof text, "%.*g", digits, value);
    return text;
}

// Prints the requests from *seen on and moves *seen past them, so the next call shows only what
// its own step caused. Without a trace file *seen does not move.
void Trace(std::FILE* trace, const HostedEffect& effect, size_t* seen, const std::string& call)
{
    if (!trace)
        return;
    std::fprintf(trace, "%s; the host received:\n", call.c_str());
    *seen = TraceRequests(trace, effect, *seen);
}

std::string Name(const std::vector<RegisteredParameter>& registered, int id)
{
    // An id that the effect has not registered is shown by number, such as "parameter 42".
    const RegisteredParameter* parameter = FindParameter(registered, id);
    return parameter ? parameter->name : "parameter " + std::to_string(id);
}

// Why a stored value is not set, or empty when it is set.
std::string StoredValueProblem(const RegisteredParameter* parameter, const ParameterValue& value)
{
    // The null check has to come first, as the later ones read the parameter. The size is compared
    // before the bytes are read as a number.
    const std::string id = std::to_string(value.id);
    if (!parameter)
        return "a value for parameter id " + id + ", which the effect does not register";
    if (!IsKeptInState(*parameter))
        return "a value for " + parameter->name + ", which a host does not set";
    if (value.bytes.size() != static_cast<size_t>(parameter->valueSize))
        return "a value of " + std::to_string(value.bytes.size()) + " bytes for " + parameter->name + ", which takes " +
               std::to_string(parameter->valueSize);
    if (parameter->kind == kKindDouble) {
        double number = 0.0;
        std::memcpy(&number, value.bytes.data(), sizeof number);
        if (!std::isfinite(number))
            return "a value for " + parameter->name + " that is not a finite number";
    }
    return std::string();
}

}  // namespace

bool ChunksFitRate(const SavedState& state, int sampleRate)
{
    // A rate of 0 means that the file does not state one, and its chunks are then accepted at any
    // rate. A state saved at 44100 Hz does not fit an instance at 48000 Hz.
    return state.sampleRate == 0 || state.sampleRate == static_cast<uint32_t>(sampleRate);
}

std::vector<std::string> StateNotes(const SavedState& state, const std::string& path, int sampleRate)
{
    // At most one note results, and none when the stated rate fits. Version 1 is tested first,
    // because such a file has no rate either and would otherwise get the second note.
    std::vector<std::string> notes;
    const std::string version = path + " is a state file of version " + std::to_string(state.version);
    if (state.version == 1)
        notes.push_back(version + " and holds no parameter values and no sample rate: Central Freq and Q Factor "
                                  "keep their values");
    else if (state.sampleRate == 0)
        notes.push_back(version + " and holds no sample rate: its filter is restored as it was designed");
    else if (!ChunksFitRate(state, sampleRate))
        notes.push_back(path + " was saved at " + std::to_string(state.sampleRate) + " Hz: at " +
                        std::to_string(sampleRate) +
                        " Hz its values are set and the effect designs their filter anew, not restored from it");
    return notes;
}

PreparationReport PrepareInstance(HostedEffect& effect, const InstancePlan& plan, std::FILE* trace)
{
    PreparationReport report;
    // Starts at the present count, so requests made while the instance was created are not traced
    // under RegisterParameters.
    size_t seen = effect.requests.size();
    effect.RegisterParameters();
    report.registered = RegisteredParameters(effect.requests);
    Trace(trace, effect, &seen, "RegisterParameters");

    size_t afterLoad = 0;
    // With a state of another rate only the values are set; its chunks stay unused.
    const bool loadChunks = plan.state && ChunksFitRate(*plan.state, effect.settings.sampleRate);
    if (plan.state) {
        for (const ParameterValue& value : plan.state->parameters) {
            const RegisteredParameter* parameter = FindParameter(report.registered, value.id);
            const std::string problem = StoredValueProblem(parameter, value);
            if (!problem.empty()) {
                // A value that cannot be set is noted and passed over; the rest of the state is
                // still applied.
                report.notes.push_back("the state holds " + problem + "; it is not set");
                continue;
            }
            WriteValue(effect, value.id, value.bytes);
            if (trace) {
                double number = 0.0;
                // The value may be shorter than a double, as a switch is, so no more than its own
                // bytes are copied.
                std::memcpy(&number, value.bytes.data(), std::min(sizeof number, value.bytes.size()));
                const std::string shown = parameter->kind == kKindDouble ? ExactNumber(number)
                                          : value.bytes[0] == 1          ? "ON"
                                                                         : "OFF";
                Trace(trace, effect, &seen, "state: SetParameter " + parameter->name + " " + shown);
            }
        }
    }
    if (loadChunks) {
        // OnRequest hands these out from the front, one per load request, so they must be queued
        // before LoadState.
        effect.chunksToLoad.assign(plan.state->chunks.begin(), plan.state->chunks.end());
        effect.LoadState();
        // Drops chunks that the effect did not ask for, so that a later LoadState cannot receive
        // them.
        effect.chunksToLoad.clear();
        // Taken after LoadState, so that an update begun during the load itself does not count in
        // the check at the end.
        afterLoad = effect.requests.size();
        Trace(trace, effect, &seen, "state: LoadState, " + std::to_string(plan.state->chunks.size()) + " chunks");
    } else if (plan.state && trace) {
        std::fprintf(trace, "state: its chunks are not loaded: saved at %u Hz, the instance runs at %d Hz\n",
                     plan.state->sampleRate, effect.settings.sampleRate);
    }

    // These come after the state, so a setting for the same parameter replaces the stored value.
    // They are written in the order given, and a repeated id is written again each time.
    for (const ParameterSetting& set : plan.parameters) {
        if (set.id == kParamBypass) {
            const bool on = set.value != 0.0;
            // Bypass is written as a single byte, 1 or 0, while the other parameters are written
            // as doubles.
            WriteValue(effect, set.id, Bytes{static_cast<uint8_t>(on ? 1 : 0)});
            Trace(trace, effect, &seen, std::string("SetParameter Bypass ") + (on ? "ON" : "OFF"));
        } else {
            effect.SetDouble(set.id, set.value);
            Trace(trace, effect, &seen, "SetParameter " + Name(report.registered, set.id) + " " + ExactNumber(set.value));
        }
    }

    if (loadChunks) {
        // The filter counts as restored only if none of the settings above made the effect begin
        // an update. With no settings after the load there is nothing to scan and it stays true.
        report.filterFromState = true;
        for (size_t i = afterLoad; i < effect.requests.size(); ++i)
            if (effect.requests[i].code == kBeginUpdate)
                report.filterFromState = false;
    }
    return report;
}

SavedState SaveInstanceState(HostedEffect& effect, const std::vector<RegisteredParameter>& registered,
                             std::FILE* trace)
{
    SavedState state;
    // Stored so that ChunksFitRate can tell on loading whether the chunks suit the instance.
    state.sampleRate = static_cast<uint32_t>(effect.settings.sampleRate);
    for (const RegisteredParameter& parameter : registered)
        if (IsKeptInState(parameter))
            state.parameters.push_back({parameter.id, ReadValue(effect, parameter)});
    // Taken after the values are read, so the trace shows only what SaveState caused.
    size_t seen = effect.requests.size();
    // Removes chunks of an earlier save, which would otherwise end up in this state as well.
    effect.savedChunks.clear();
    effect.SaveState();
    state.chunks = effect.savedChunks;
    Trace(trace, effect, &seen, "SaveState");
    return state;
}

std::vector<ParameterReading> ReadBack(HostedEffect& effect, const std::vector<RegisteredParameter>& registered)
{
    std::vector<ParameterReading> readings;
    for (const RegisteredParameter& parameter : registered) {
        ParameterReading reading;
        reading.parameter = parameter;
        const std::vector<uint8_t> value = ReadValue(effect, parameter);
        // A value whose kind or size does not match leaves the reading's number, switch and text
        // at their initial values; the parameter is still listed. For a switch only the byte 1
        // counts as on.
        if (parameter.kind == kKindDouble && value.size() == sizeof(double))
            std::memcpy(&reading.number, value.data(), sizeof(double));
        else if (parameter.kind == kKindSwitch && !value.empty())
            reading.on = value[0] == 1;
        else if (parameter.kind == kKindText)
            reading.text.assign(reinterpret_cast<const char*>(value.data()),
                                strnlen(reinterpret_cast<const char*>(value.data()), value.size()));
        readings.push_back(std::move(reading));
    }
    return readings;
}

}  // namespace host
