// Saves a picture as a 24-bit, bottom-up BMP file: the bitmap selected into a DC (such as the
// panel's memory DC) or a bitmap handle.
#pragma once

#include <windows.h>

#include <string>

namespace host {

// Writes the whole bitmap selected into dc. Returns false when there is none or the file
// cannot be written.
bool WriteBitmapFile(const std::string& path, HDC dc);

// Writes bitmap, which should not be selected into a DC.
bool WriteBitmapFile(const std::string& path, HBITMAP bitmap);

}  // namespace host
