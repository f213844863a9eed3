#include "PlugIn.h"

// Placeholder bodies until the design lands.
void PlugIn::ComputeRange(double, double) {}
int PlugIn::Redesign() { return 0; }
uint8_t PlugIn::DesignAllPass(const TargetBand*, double*, uint8_t*) { return 1; }
void PlugIn::BuildTarget(TargetBand*) const {}
