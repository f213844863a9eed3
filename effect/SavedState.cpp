// The saved state: seven chunks taken straight from the instance's fields, 1003 bytes in all:
// angleRad (8), bypass (1), valid (1), unstable (1), the coefficients (976), rangeLow (8) and
// rangeHigh (8). No header, version or checksum.
#include "ModuleFloatEnvironment.h"
#include "PlugIn.h"

namespace {

constexpr int COEFFICIENT_BYTES = FILTER_COEFFICIENT_COUNT * static_cast<int>(sizeof(double));
static_assert(COEFFICIENT_BYTES == 976, "the coefficient chunk is 976 bytes");

}  // namespace

// The host stores the instance's state: seven HOST_SAVE_CHUNK requests, answers ignored.
// Slot 17, host thread; allocates nothing.
void PlugIn::SaveState()
{
    hostCallback(this, HOST_SAVE_CHUNK, sizeof angleRad, reinterpret_cast<intptr_t>(&angleRad));
    hostCallback(this, HOST_SAVE_CHUNK, sizeof bypass, reinterpret_cast<intptr_t>(&bypass));
    hostCallback(this, HOST_SAVE_CHUNK, sizeof valid, reinterpret_cast<intptr_t>(&valid));
    hostCallback(this, HOST_SAVE_CHUNK, sizeof unstable, reinterpret_cast<intptr_t>(&unstable));
    hostCallback(this, HOST_SAVE_CHUNK, COEFFICIENT_BYTES, reinterpret_cast<intptr_t>(coefficients));
    hostCallback(this, HOST_SAVE_CHUNK, sizeof rangeLow, reinterpret_cast<intptr_t>(&rangeLow));
    hostCallback(this, HOST_SAVE_CHUNK, sizeof rangeHigh, reinterpret_cast<intptr_t>(&rangeHigh));
}

// The host restores a state: the seven chunks come back in saved order straight into their
// fields, and the restored filter goes into force without a new design and without a notice;
// a usable one has its delay line re-primed from the recent input.
// A chunk the host leaves unfilled keeps its field; nothing restored is validated. Slot 18,
// host thread, in the module's floating-point environment; allocates nothing.
void PlugIn::LoadState()
{
    ModuleFloatEnvironment environment;
    hostCallback(this, HOST_LOAD_CHUNK, sizeof angleRad, reinterpret_cast<intptr_t>(&angleRad));
    angleDeg = angleRad / PI * 180.0;
    hostCallback(this, HOST_LOAD_CHUNK, sizeof bypass, reinterpret_cast<intptr_t>(&bypass));
    hostCallback(this, HOST_LOAD_CHUNK, sizeof valid, reinterpret_cast<intptr_t>(&valid));
    hostCallback(this, HOST_LOAD_CHUNK, sizeof unstable, reinterpret_cast<intptr_t>(&unstable));
    hostCallback(this, HOST_LOAD_CHUNK, COEFFICIENT_BYTES, reinterpret_cast<intptr_t>(coefficients));
    hostCallback(this, HOST_LOAD_CHUNK, sizeof rangeLow, reinterpret_cast<intptr_t>(&rangeLow));
    hostCallback(this, HOST_LOAD_CHUNK, sizeof rangeHigh, reinterpret_cast<intptr_t>(&rangeHigh));

    const bool usable = DesignUsable();
    if (usable)
        PrintMessage("Delay (Sample): %f", DESIGN_DELAY_REPORTED);
    ShowDesign(usable);
    IirSetCoefficients(coefficients, iirState);
    if (usable)
        RePrimeFilter();
    ComputeRange(centralFreq, qFactor);
    ShowOnPanel();
}
