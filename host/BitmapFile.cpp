/*
 * Writes a bitmap to disk as two headers followed by 24-bit rows. Both public overloads measure
 * the bitmap, build the same header and end in WritePixels; they differ in how they get the
 * pixels, one by drawing into a DIB section and the other through GetDIBits.
 */
#include "BitmapFile.h"

#include "Utf8Path.h"

#include <cstdint>
#include <cstdio>
#include <vector>

namespace host {

namespace {

// BMP rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and takes (15 + 3) &
// ~3 = 16.
int RowBytes(int width) { return (width * 3 + 3) & ~3; }

BITMAPINFOHEADER Header24(int width, int height)
{
    BITMAPINFOHEADER header = {};
    header.biSize = sizeof(header);
    header.biWidth = width;
    header.biHeight = height;  // bottom-up
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    // WritePixels writes exactly this many bytes, so the pixel buffer must be at least as large.
    header.biSizeImage = static_cast<DWORD>(RowBytes(width)) * height;
    return header;
}

bool WritePixels(const std::string& path, const BITMAPINFOHEADER& header, const void* pixels)
{
    BITMAPFILEHEADER fileHeader = {};
    fileHeader.bfType = 0x4D42;  // "BM"
    fileHeader.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
    fileHeader.bfSize = fileHeader.bfOffBits + header.biSizeImage;

    FILE* file = _wfopen(Widen(path).c_str(), L"wb");
    if (!file)
        return false;
    bool written = std::fwrite(&fileHeader, sizeof(fileHeader), 1, file) == 1 &&
                   std::fwrite(&header, sizeof(header), 1, file) == 1 &&
                   std::fwrite(pixels, 1, header.biSizeImage, file) == header.biSizeImage;
    // fclose comes first in the expression so that the file is closed even after a failed write;
    // its result counts because buffered data may only reach the disk here.
    written = std::fclose(file) == 0 && written;
    return written;
}

bool BitmapSize(HBITMAP bitmap, int& width, int& height)
{
    // A null or unreadable bitmap gives false and leaves width and height as they were.
    BITMAP info = {};
    if (!bitmap || GetObjectA(bitmap, sizeof(info), &info) == 0 || info.bmWidth <= 0 || info.bmHeight <= 0)
        return false;
    width = info.bmWidth;
    height = info.bmHeight;
    return true;
}

}  // namespace

bool WriteBitmapFile(const std::string& path, HDC dc)
{
    int width = 0;
    int height = 0;
    if (!dc || !BitmapSize(static_cast<HBITMAP>(GetCurrentObject(dc, OBJ_BITMAP)), width, height))
        return false;

    // Copy through a 24-bit DIB section, leaving the DC and its bitmap as they are.
    BITMAPINFO info = {};
    info.bmiHeader = Header24(width, height);
    void* pixels = nullptr;
    HBITMAP section = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
    if (!section)
        return false;
    HDC copyDC = CreateCompatibleDC(dc);
    HGDIOBJ original = SelectObject(copyDC, section);
    const bool copied = BitBlt(copyDC, 0, 0, width, height, dc, 0, 0, SRCCOPY) != 0;
    // GDI may batch drawing calls; the flush completes the BitBlt before the pixels are read
    // directly from memory.
    GdiFlush();
    const bool written = copied && WritePixels(path, info.bmiHeader, pixels);
    // The section has to be deselected before it is deleted, since GDI does not delete a bitmap
    // that is selected into a DC.
    SelectObject(copyDC, original);
    DeleteDC(copyDC);
    DeleteObject(section);
    return written;
}

bool WriteBitmapFile(const std::string& path, HBITMAP bitmap)
{
    int width = 0;
    int height = 0;
    if (!BitmapSize(bitmap, width, height))
        return false;
    BITMAPINFO info = {};
    info.bmiHeader = Header24(width, height);
    std::vector<uint8_t> pixels(info.bmiHeader.biSizeImage);
    // The screen DC only serves the conversion that GetDIBits performs; nothing is drawn on it.
    HDC screen = GetDC(nullptr);
    const int rows = GetDIBits(screen, bitmap, 0, height, pixels.data(), &info, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    // Fewer rows than asked for means an incomplete picture, so no file is written.
    return rows == height && WritePixels(path, info.bmiHeader, pixels.data());
}

}  // namespace host
