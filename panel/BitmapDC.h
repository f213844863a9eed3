// A memory DC that owns a bitmap: the bitmap stays selected into the DC for the DC's whole
// life and is released together with it, after the DC's original bitmap has been put back.
#pragma once

#include <windows.h>

struct OwnedBitmap {
    HBITMAP bitmap = nullptr;    // the DC's own bitmap
    HGDIOBJ original = nullptr;  // what the new DC held before, selected back at release
};

// A memory DC compatible with reference holding a new bitmap of width x height, also
// compatible with reference.
HDC CreateBitmapDC(HDC reference, int width, int height, OwnedBitmap& owned);

// A memory DC compatible with reference that takes over bitmap (which may be null).
HDC CreateBitmapDC(HDC reference, HBITMAP bitmap, OwnedBitmap& owned);

// Same as the first, compatible with the screen.
HDC CreateScreenBitmapDC(int width, int height, OwnedBitmap& owned);

// Puts the original bitmap back, deletes the DC and then its bitmap; dc becomes null.
void ReleaseBitmapDC(HDC& dc, OwnedBitmap& owned);
