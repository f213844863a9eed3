#include "PlugIn.h"

// Placeholder bodies until block processing lands.
void PlugIn::Start() {}
int PlugIn::Process(PinBuffer**, PinBuffer**, int) { return 1; }
void PlugIn::Stop() {}
bool PlugIn::GetPinName(int, int, char*) { return true; }
int PlugIn::GetPinInfo(int, int, PinBuffer*) { return -1; }
