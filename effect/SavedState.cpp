#include "PlugIn.h"

// Placeholder bodies until the saved state lands.
void PlugIn::SaveState() {}
void PlugIn::LoadState() {}
