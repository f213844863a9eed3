// A usable filter taking over the running one, or the running one coming back after blocks on
// the pass-through: its delay line is rebuilt from the recent input, so the output goes on as
// if that filter had been running all along. Keeping the delay line of the filter before would
// excite modes of the new one that never die away (a pole on the unit circle cancelled by the
// numerator), a stale one of the same filter gives a burst, and starting from silence restarts
// the output.
#include "FilterHandOver.h"

#include "BlowUpTest.h"
#include "ModuleFloatEnvironment.h"
#include "SignalPrimitives.h"

#include <algorithm>

namespace {

// Filters `count` samples through `filter`, `scratch` taking the output in chunks. False as
// soon as an output has blown up by the block processing's own test.
bool FilterWithoutBlowUp(IirState* filter, const double* input, int count, double* scratch)
{
    for (int done = 0; done < count; done += HAND_OVER_CHUNK) {
        const int n = std::min(HAND_OVER_CHUNK, count - done);
        IirFilter(input + done, scratch, n, filter);
        if (BlockBlowsUp(scratch, n))
            return false;
    }
    return true;
}

}  // namespace

// The delay line cleared, then the recent input run through the filter, oldest first, with
// the output discarded; in the filter path's floating-point mode (FTZ, DAZ), so the delay line
// is the one block processing would have left, and the caller's is given back.
// An output that block processing would take for a blow-up (a NaN or an infinity in the
// input, a huge sample, or the filter overflowing) leaves the delay line cleared instead: the
// filter then starts from silence rather than blowing up on its first block.
void FilterHandOver::Prime(IirState* filter)
{
    ModuleFloatEnvironment environment(ModuleFloatEnvironment::FLUSH_SUBNORMALS);
    IirResetDelayLine(filter, nullptr);
    const bool whole =
        FilterWithoutBlowUp(filter, recentInput.Older(), recentInput.OlderCount(), discarded) &&
        FilterWithoutBlowUp(filter, recentInput.Newer(), recentInput.NewerCount(), discarded);
    if (!whole)
        IirResetDelayLine(filter, nullptr);
}
