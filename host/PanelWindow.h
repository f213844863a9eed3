// What the host does with an effect's panel window: pump the thread's messages, as a host's
// loop would, and save a picture of the window's client area.
#pragma once

#include <windows.h>

#include <string>

namespace host {

// Dispatches every message waiting for the calling thread; returns how many there were.
int PumpMessages();

// Shows window without activating it, lets it paint, and writes its client area to path:
// a PNG file when path ends in ".png" (any case), else a 24-bit BMP file. The window is
// hidden again when it was hidden before. The file is written through a temporary file beside
// it, so a failure leaves an existing file as it was. False, with error set, when that fails.
bool SavePanelImage(HWND window, const std::string& path, std::string* error);

}  // namespace host
