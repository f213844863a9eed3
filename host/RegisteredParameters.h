// The parameters an effect registered with the host (HOST_ADD_PARAMETER), read from the
// descriptors the recorder copied: what a host shows, sets, reads and keeps in saved state.
#pragma once

#include "EffectHost.h"

#include <string>
#include <vector>

namespace host {

struct RegisteredParameter {
    int id = 0;
    std::string name;
    int kind = 0;        // kKindDouble, kKindText or kKindSwitch
    int valueSize = 0;   // bytes behind the value pointer of SetParameter and GetParameter
};

// The descriptors of the effect's last registration among `requests`: from the last
// HOST_ADD_PARAMETER with a = 1 (the first of a round) on. Records too short to read are left
// out.
std::vector<RegisteredParameter> RegisteredParameters(const std::vector<Request>& requests);

// The first registered parameter with `id`, or null.
const RegisteredParameter* FindParameter(const std::vector<RegisteredParameter>& parameters, int id);

// A value the host keeps in saved state and restores through SetParameter: a double of 8 bytes
// or a switch of one byte. The text is read only.
bool IsKeptInState(const RegisteredParameter& parameter);

// The value as GetParameter writes it, valueSize bytes.
Bytes ReadValue(HostedEffect& effect, const RegisteredParameter& parameter);

// Hands `value` to SetParameter.
void WriteValue(HostedEffect& effect, int id, const Bytes& value);

}  // namespace host
