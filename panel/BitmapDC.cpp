/*
 * Pairs a memory DC with the bitmap selected into it and records what the DC held before, so that
 * one release undoes one creation.
 */
#include "BitmapDC.h"

HDC CreateBitmapDC(HDC reference, int width, int height, OwnedBitmap& owned)
{
    return CreateBitmapDC(reference, CreateCompatibleBitmap(reference, width, height), owned);
}

HDC CreateBitmapDC(HDC reference, HBITMAP bitmap, OwnedBitmap& owned)
{
    HDC dc = CreateCompatibleDC(reference);
    owned.bitmap = bitmap;
    owned.original = dc && bitmap ? SelectObject(dc, bitmap) : nullptr;
    return dc;
}

HDC CreateScreenBitmapDC(int width, int height, OwnedBitmap& owned)
{
    HDC screen = GetDC(nullptr);
    HDC dc = CreateBitmapDC(screen, width, height, owned);
    ReleaseDC(nullptr, screen);
    return dc;
}

void ReleaseBitmapDC(HDC& dc, OwnedBitmap& owned)
{
    if (dc) {
        if (owned.original)
            SelectObject(dc, owned.original);
        DeleteDC(dc);
        dc = nullptr;
    }
    // Outside the test of dc, so the bitmap is freed even when no DC could be made.
    if (owned.bitmap)
        DeleteObject(owned.bitmap);
    owned = OwnedBitmap{};
}
