/*
 * Empties the calling thread's message queue on request and turns a window's client area into a
 * picture file. The pixels go from the window's device context into a memory bitmap, which is then
 * encoded by GDI+ or by the BMP writer. Encoding runs inside the callback of WriteFileReplacing,
 * which sees only a temporary path, so the format is chosen beforehand from the final one.
 */
#include "PanelWindow.h"

#include "BitmapFile.h"
#include "Utf8Path.h"
#include "WholeFile.h"

#include <gdiplus.h>

#include <algorithm>
#include <cctype>

namespace host {

namespace {

bool EndsWithPng(const std::string& path)
{
    if (path.size() < 4)
        return false;
    std::string end = path.substr(path.size() - 4);
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // bytes of a UTF-8 name can be where char is signed.
    std::transform(end.begin(), end.end(), end.begin(), [](unsigned char c) { return std::tolower(c); });
    return end == ".png";
}

// Starts and stops GDI+ around the one picture. When the encoder fails, `error` stays as it was
// and the caller supplies the text.
bool WritePng(const std::string& path, HBITMAP bitmap, std::string* error)
{
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok) {
        *error = "GDI+ did not start";
        return false;
    }
    // The PNG encoder's class id, as GDI+ lists it.
    static const CLSID pngEncoder = {0x557CF406, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
    bool written = false;
    Gdiplus::GpBitmap* image = nullptr;
    if (Gdiplus::DllExports::GdipCreateBitmapFromHBITMAP(bitmap, nullptr, &image) == Gdiplus::Ok) {
        written = Gdiplus::DllExports::GdipSaveImageToFile(image, Widen(path).c_str(), &pngEncoder, nullptr) ==
                  Gdiplus::Ok;
        // GDI+ objects must be gone before GdiplusShutdown, so the image is disposed here and not
        // after it.
        Gdiplus::DllExports::GdipDisposeImage(image);
    }
    Gdiplus::GdiplusShutdown(token);
    return written;
}

}  // namespace

int PumpMessages()
{
    int count = 0;
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
        ++count;
    }
    return count;
}

bool SavePanelImage(HWND window, const std::string& path, std::string* error)
{
    if (!window || !IsWindow(window)) {
        *error = "the effect has no panel window";
        return false;
    }
    RECT client = {};
    GetClientRect(window, &client);
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    if (width <= 0 || height <= 0) {
        *error = "the panel window has no client area";
        return false;
    }

    // A hidden window has no pixels to read: show it for the copy.
    const bool wasVisible = IsWindowVisible(window) != 0;
    if (!wasVisible)
        ShowWindow(window, SW_SHOWNOACTIVATE);
    // RDW_UPDATENOW has the window painted before the call returns; the pump then handles what
    // showing and painting left in the queue, so the copy sees the finished panel.
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    PumpMessages();

    HDC windowDC = GetDC(window);
    HDC copyDC = CreateCompatibleDC(windowDC);
    HBITMAP bitmap = CreateCompatibleBitmap(windowDC, width, height);
    HGDIOBJ original = SelectObject(copyDC, bitmap);
    const bool copied = BitBlt(copyDC, 0, 0, width, height, windowDC, 0, 0, SRCCOPY) != 0;
    // The bitmap has to leave the device context before anything else uses it: GDI+ must not be
    // given a bitmap that is still selected into one.
    SelectObject(copyDC, original);
    DeleteDC(copyDC);
    ReleaseDC(window, windowDC);
    if (!wasVisible)
        ShowWindow(window, SW_HIDE);

    bool written = false;
    if (!copied) {
        *error = "cannot copy the panel window's pixels";
    } else {
        const bool png = EndsWithPng(path);
        written = WriteFileReplacing(path, [&](const std::string& temporary, std::string* why) {
            const bool done = png ? WritePng(temporary, bitmap, why) : WriteBitmapFile(temporary, bitmap);
            if (!done && why->empty())
                *why = std::string("cannot write the ") + (png ? "PNG" : "BMP") + " file " + path;
            return done;
        }, error);
    }
    DeleteObject(bitmap);
    return written;
}

}  // namespace host
