// Writers for the two resource files: a 24-bit BI_RGB .bmp and a palettised .ico with AND masks.
#pragma once

#include "Canvas.h"

#include <string>
#include <vector>

// Writes the canvas as a bottom-up 24 bits-per-pixel BMP file. Returns false on an I/O error.
bool WriteBitmap24(const Canvas& canvas, const std::string& path);

struct IconPicture {
    Canvas colours;             // square, 16 to 255 pixels a side
    std::vector<bool> opaque;   // one flag a pixel, row by row from the top
    int bitsPerPixel;           // 4 or 8
};

// Writes an icon file with the pictures in the given order, each palettised to its depth
// (entry 0 of each palette is black, which the transparent pixels take).
bool WriteIcon(const std::vector<IconPicture>& pictures, const std::string& path);
