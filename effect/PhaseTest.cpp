#include "PlugIn.h"

// Placeholder body until the phase test lands.
uint8_t PlugIn::CheckPhase(const double*) { return 0; }
