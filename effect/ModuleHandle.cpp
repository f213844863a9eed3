#include "HostInterface.h"

HINSTANCE moduleHandle = nullptr;
