// The turn of the phase that the effect makes at its Central Freq, measured as a host would:
// an impulse through an instance set up by the run's plan, against the same impulse through an
// instance set up the same way with Bypass on, whose output is the effect's plain delay. Both
// instances are made for the measurement alone, so the run's own instances are untouched.
#pragma once

#include "EffectHost.h"
#include "InstancePreparation.h"

#include <cstdio>

namespace host {

struct MeasuredTurn {
    bool measured = false;   // false: no instance to measure, or the filter blew up
    bool blewUp = false;     // the filter became unstable while it was measured
    double degrees = 0.0;    // in the sense of Angle (a lag behind the plain delay), -180 to 180
    double frequency = 0.0;  // Central Freq of the instance, Hz
    double angle = 0.0;      // Angle of the instance, degrees
};

// Measures at the Central Freq that the plan brings the instance to. One line on what it did
// goes to `trace` when it is not null.
MeasuredTurn MeasureTurnAtCentre(EffectModule& module, const HostRecorder::Settings& settings,
                                 const InstancePlan& plan, std::FILE* trace);

// A measured turn below a hundredth of a nonzero Angle: the filter is in effect a plain delay.
bool TurnIsNegligible(const MeasuredTurn& turn);

}  // namespace host
