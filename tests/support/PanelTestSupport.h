// Shared by the window toolkit's tests: the program's own resources as the module's, a GDI+
// session, and memory surfaces whose pixels can be read back.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

// Makes the test program's resources (linked from resources/Morv.rc) the module's: the
// window class, icon and bitmap are then loaded from the program.
void UseProgramResources();

// True when the background bitmap resource is linked into the program.
bool HasPanelBitmap();

// True while the panels' window class "KY_MYBASEWND" is registered for module.
bool PanelClassRegistered(HMODULE module);

// GDI+ started for its lifetime.
class GdiplusSession {
public:
    GdiplusSession();
    ~GdiplusSession();
    GdiplusSession(const GdiplusSession&) = delete;
    GdiplusSession& operator=(const GdiplusSession&) = delete;

private:
    ULONG_PTR token;
};

// The pixels of a rectangle of a DC, as COLORREF values, row by row.
struct Picture {
    RECT area = {};
    std::vector<COLORREF> pixels;

    COLORREF At(int x, int y) const
    {
        return pixels[static_cast<size_t>(y - area.top) * (area.right - area.left) + (x - area.left)];
    }
    bool operator==(const Picture& other) const { return pixels == other.pixels; }
    bool operator!=(const Picture& other) const { return !(*this == other); }
};

// Reads area of dc through a 32-bit DIB section.
Picture Capture(HDC dc, RECT area);

// Number of pixels of picture inside area that differ from reference (same area).
int CountDifferent(const Picture& picture, const Picture& reference, RECT area);

// Number of pixels of picture inside area whose colour is colour.
int CountColour(const Picture& picture, COLORREF colour, RECT area);

// A memory DC compatible with the screen holding a bitmap of its own.
class Surface {
public:
    Surface(int width, int height);
    ~Surface();
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    HDC dc() const { return memoryDC; }
    RECT Whole() const { return {0, 0, width, height}; }
    void Fill(COLORREF colour);
    void Fill(RECT area, COLORREF colour);
    // Vertical stripes of two colours, a background that shows where pixels come from.
    void Stripes(COLORREF first, COLORREF second, int stripeWidth);
    Picture Capture() const { return ::Capture(memoryDC, Whole()); }

private:
    int width;
    int height;
    HDC memoryDC;
    HBITMAP bitmap;
    HGDIOBJ originalBitmap;
};

// ARGB as GDI+ takes it, to COLORREF.
constexpr COLORREF FromArgb(uint32_t argb)
{
    return RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
}
