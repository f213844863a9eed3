#include "PlugIn.h"

// Placeholder bodies until the parameters land.
void PlugIn::SetParameter(int, void*, int) {}
int PlugIn::GetParameter(int, void*) { return 0; }
int PlugIn::StepParameter(int, int, int, double*) { return 0; }
void PlugIn::RegisterParameters() {}
int PlugIn::SetAngle(double) { return 0; }
int PlugIn::SetCentralFreq(double) { return 0; }
int PlugIn::SetQFactor(double) { return 0; }
