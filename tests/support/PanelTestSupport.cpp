#include "PanelTestSupport.h"

#include "ModuleResources.h"

#include <gdiplus.h>

void UseProgramResources()
{
    moduleHandle = GetModuleHandleA(nullptr);
}

bool HasPanelBitmap()
{
    return FindResourceA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDB_PANEL), reinterpret_cast<LPCSTR>(RT_BITMAP)) !=
           nullptr;
}

GdiplusSession::GdiplusSession() : token(0)
{
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&token, &input, nullptr);
}

GdiplusSession::~GdiplusSession()
{
    Gdiplus::GdiplusShutdown(token);
}

bool PanelClassRegistered(HMODULE module)
{
    WNDCLASSA info;
    return GetClassInfoA(module, "KY_MYBASEWND", &info) != 0;
}

Picture Capture(HDC dc, RECT area)
{
    Picture picture;
    picture.area = area;
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC copyDC = CreateCompatibleDC(dc);
    HGDIOBJ original = SelectObject(copyDC, section);
    BitBlt(copyDC, 0, 0, width, height, dc, area.left, area.top, SRCCOPY);
    GdiFlush();
    const uint32_t* pixels = static_cast<const uint32_t*>(bits);
    picture.pixels.resize(static_cast<size_t>(width) * height);
    for (size_t i = 0; i < picture.pixels.size(); ++i) {
        const uint32_t p = pixels[i];  // 0x00RRGGBB
        picture.pixels[i] = RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
    SelectObject(copyDC, original);
    DeleteDC(copyDC);
    DeleteObject(section);
    return picture;
}

int CountDifferent(const Picture& picture, const Picture& reference, RECT area)
{
    int different = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            different += picture.At(x, y) != reference.At(x, y);
    return different;
}

int CountColour(const Picture& picture, COLORREF colour, RECT area)
{
    int matching = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            matching += picture.At(x, y) == colour;
    return matching;
}

Surface::Surface(int w, int h) : width(w), height(h)
{
    HDC screen = GetDC(nullptr);
    memoryDC = CreateCompatibleDC(screen);
    bitmap = CreateCompatibleBitmap(screen, width, height);
    ReleaseDC(nullptr, screen);
    originalBitmap = SelectObject(memoryDC, bitmap);
}

Surface::~Surface()
{
    SelectObject(memoryDC, originalBitmap);
    DeleteDC(memoryDC);
    DeleteObject(bitmap);
}

void Surface::Fill(COLORREF colour)
{
    Fill(Whole(), colour);
}

void Surface::Fill(RECT area, COLORREF colour)
{
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(memoryDC, &area, brush);
    DeleteObject(brush);
}

void Surface::Stripes(COLORREF first, COLORREF second, int stripeWidth)
{
    for (int x = 0; x < width; x += stripeWidth)
        Fill({x, 0, x + stripeWidth, height}, (x / stripeWidth) % 2 ? second : first);
}
