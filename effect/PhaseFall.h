// The monotonicity rule of the phase test over the 4096 phases of a response.
#pragma once

#include <cstdint>

// 1 when no pair (phases[i], phases[i + 1]), i = 1..4094, rises within one sign of zero (both
// >= 0 or both < 0); 0 otherwise. Bin 0 takes part in no pair, and a pair with a phase that is
// not a number never fails.
uint8_t PhaseFallsWithinSign(const double* phases);
