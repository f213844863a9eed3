/*
 * Checks a sample rate or block length against limits that are themselves allowed, and words the
 * complaint; an empty string means the value fits. The long long argument lets a caller check a
 * parsed number before narrowing it to int.
 */
#include "AudioLimits.h"

namespace host {

std::string SampleRateProblem(long long rate, const std::string& what)
{
    if (rate >= MIN_SAMPLE_RATE && rate <= MAX_SAMPLE_RATE)
        return std::string();
    return what + " of " + std::to_string(rate) + " Hz is outside " + std::to_string(MIN_SAMPLE_RATE) + " to " +
           std::to_string(MAX_SAMPLE_RATE) + " Hz";
}

std::string BlockLengthProblem(long long block, const std::string& what)
{
    if (block >= MIN_BLOCK && block <= MAX_BLOCK)
        return std::string();
    return what + " of " + std::to_string(block) + " samples is outside " + std::to_string(MIN_BLOCK) + " to " +
           std::to_string(MAX_BLOCK);
}

}  // namespace host
