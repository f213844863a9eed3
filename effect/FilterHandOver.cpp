// A usable filter taking over the running one: its delay line is rebuilt from the recent input,
// so the output goes on as if the new filter had been running all along. Keeping the delay
// line of the filter before would excite modes of the new one that never die away (a pole on
// the unit circle cancelled by the numerator), and starting from silence restarts the output.
#include "ModuleFloatEnvironment.h"
#include "PlugIn.h"

#include <algorithm>
#include <cmath>

namespace {

// Filters `count` samples through the running filter, `scratch` taking the output in chunks.
// False as soon as an output is not finite.
bool FilterFinite(IirState* filter, const double* input, int count, double* scratch)
{
    for (int done = 0; done < count; done += HAND_OVER_CHUNK) {
        const int n = std::min(HAND_OVER_CHUNK, count - done);
        IirFilter(input + done, scratch, n, filter);
        for (int i = 0; i < n; ++i)
            if (!std::isfinite(scratch[i]))
                return false;
    }
    return true;
}

}  // namespace

// The delay line cleared, then the recent input run through the filter in force, oldest first,
// with the output discarded; in the filter path's floating-point environment (FTZ, DAZ), so the
// delay line is the one block processing would have left, and the caller's is given back.
// A recent input holding a NaN or an infinity, or one the filter overflows on, leaves the delay
// line cleared instead (as IirSetCoefficients treats a delay line that is not finite): the new
// filter then starts from silence. Allocates nothing.
void PlugIn::RePrimeFilter()
{
    ModuleFloatEnvironment environment(ModuleFloatEnvironment::FLUSH_SUBNORMALS);
    IirResetDelayLine(iirState, nullptr);
    const bool finite =
        FilterFinite(iirState, recentInput.Older(), recentInput.OlderCount(), handOverOutput) &&
        FilterFinite(iirState, recentInput.Newer(), recentInput.NewerCount(), handOverOutput);
    if (!finite)
        IirResetDelayLine(iirState, nullptr);
}
