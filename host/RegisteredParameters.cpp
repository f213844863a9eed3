/*
 * Builds the parameter list from recorded kAddParameter requests and moves single values between
 * host and effect as raw bytes. The descriptors supply the id, kind and size that ReadValue and
 * IsKeptInState rely on later.
 */
#include "RegisteredParameters.h"

#include <algorithm>
#include <cstring>

namespace host {

namespace {

// Room beyond a value's registered size, so an effect that reads or writes more stays inside.
constexpr size_t VALUE_SLACK = 16;

// Does no bounds check: the caller has made sure that four bytes follow `at`. The copy allows an
// offset that is not aligned.
int32_t Word(const Bytes& bytes, size_t at)
{
    int32_t value = 0;
    std::memcpy(&value, bytes.data() + at, sizeof value);
    return value;
}

// A zero-ended text in a field of `size` bytes; a field without its zero ends at its size.
std::string Text(const Bytes& bytes, size_t at, size_t size)
{
    const char* field = reinterpret_cast<const char*>(bytes.data() + at);
    return std::string(field, strnlen(field, size));
}

}  // namespace

std::vector<RegisteredParameter> RegisteredParameters(const std::vector<Request>& requests)
{
    std::vector<RegisteredParameter> found;
    for (const Request& request : requests) {
        if (request.code != kAddParameter)
            continue;
        // A new round replaces the earlier one, so two rounds of four parameters leave four
        // entries. This comes before the length check, so a short first record still starts the
        // round.
        if (request.a == 1)
            found.clear();
        const Bytes& desc = request.paramDesc;
        if (desc.size() < kParamDescSize)
            continue;
        RegisteredParameter parameter;
        parameter.name = Text(desc, 0, kParamDescNameSize);
        parameter.kind = Word(desc, kParamDescKindOffset);
        parameter.valueSize = Word(desc, kParamDescValueSizeOffset);
        parameter.id = Word(desc, kParamDescIdOffset);
        found.push_back(std::move(parameter));
    }
    return found;
}

const RegisteredParameter* FindParameter(const std::vector<RegisteredParameter>& parameters, int id)
{
    for (const RegisteredParameter& parameter : parameters)
        if (parameter.id == id)
            return &parameter;
    return nullptr;
}

bool IsKeptInState(const RegisteredParameter& parameter)
{
    return (parameter.kind == kKindDouble && parameter.valueSize == 8) ||
           (parameter.kind == kKindSwitch && parameter.valueSize == 1);
}

Bytes ReadValue(HostedEffect& effect, const RegisteredParameter& parameter)
{
    // The size comes from the effect, so it is held between 0 and 65536. A size of 8 gives a
    // zeroed buffer of 24 bytes, of which the first 8 are returned.
    const size_t size = static_cast<size_t>(std::max(0, std::min(parameter.valueSize, 1 << 16)));
    Bytes value(size + VALUE_SLACK, 0);
    effect.GetParameter(parameter.id, value.data());
    value.resize(size);
    return value;
}

void WriteValue(HostedEffect& effect, int id, const Bytes& value)
{
    Bytes padded(value);
    padded.resize(value.size() + VALUE_SLACK, 0);
    effect.SetParameter(id, padded.data());
}

}  // namespace host
