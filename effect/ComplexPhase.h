// Phase of complex values in the range -pi/2 .. 3pi/2, as the phase test reads it.
#pragma once

#include "SignalPrimitives.h"

// phases[k] = the phase of values[k] for k = 0..4095: atan(im / re), plus pi when re < 0;
// for re = 0, pi/2 when im > 0 and -pi/2 otherwise. A re that is not a number gives NaN.
void ComplexPhase(const Complex64* values, double* phases);
