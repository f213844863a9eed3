// The module's own: the ids of its resources and the instance handle they are found by. Shared
// by the effect, which keeps the handle, the panel's window base, which registers its class and
// loads its icon and background bitmap with it, and the resource script.
#pragma once

#define IDB_PANEL 101  // bitmap: the panel's background, 513 x 200, 24 bits per pixel
#define IDI_PANEL 102  // icon group: the window class's icon

#ifndef RC_INVOKED
#include <windows.h>

// The module instance handle: the image the code is linked into, and DllMain's argument in
// the module.
extern HINSTANCE moduleHandle;
#endif
