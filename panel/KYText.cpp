/*
 * Draws a line of text that can be replaced without leaving the old one behind. The constructor
 * saves the target's pixels under the line, and Draw copies them back before painting the current
 * content. SetText changes content only when the formatted text fits, but draws in either case.
 * The window is not invalidated here, so the caller has to ask for the repaint.
 */
#include "KYText.h"

#include <gdiplus.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

KYText::KYText(RECT rect, HDC targetDC) : target(targetDC), snapshot(nullptr)
{
    leadingWord = 0;
    kind = OBJECT_KIND_TEXT;
    kindCopy = OBJECT_KIND_TEXT;
    bounds = rect;
    flagWord = 1;
    std::memset(content, 0, sizeof(content));

    const int width = bounds.right - bounds.left;
    const int height = bounds.bottom - bounds.top;
    snapshot = CreateScreenBitmapDC(width, height, snapshotBitmap);
    BitBlt(snapshot, 0, 0, width, height, target, bounds.left, bounds.top, SRCCOPY);
    // Draw reads bounds, content and snapshot, so it runs after all three are set.
    KYText::Draw(0);
}

KYText::~KYText()
{
    ReleaseBitmapDC(snapshot, snapshotBitmap);
}

int KYText::SetText(const char* format, ...)
{
    if (format) {
        va_list args;
        va_start(args, format);
        // Measuring uses up an argument list, so it works on a copy and leaves args for the
        // formatting.
        va_list measure;
        va_copy(measure, args);
        const int length = _vscprintf(format, measure);
        va_end(measure);
        // A negative length means the formatting failed, and the old text then stays. A length of
        // 2046 still passes, because 2047 < 2048.
        if (length >= 0 && length + 1 < TEXT_CAPACITY) {
            std::memset(content, 0, sizeof(content));
            _vsnprintf(content, TEXT_CAPACITY - 1, format, args);
        }
        va_end(args);
    }
    Draw(0);
    return 0;
}

void KYText::Draw(int)
{
    const int width = bounds.right - bounds.left;
    const int height = bounds.bottom - bounds.top;
    BitBlt(target, bounds.left, bounds.top, width, height, snapshot, 0, 0, SRCCOPY);

    GpGraphics* graphics = nullptr;
    GdipCreateFromHDC(target, &graphics);
    GpSolidFill* brush = nullptr;
    GdipCreateSolidFill(TEXT_COLOUR, &brush);
    GpFontFamily* family = nullptr;
    GdipCreateFontFamilyFromName(L"Arial", nullptr, &family);
    GpFont* font = nullptr;
    // Without the family there is no font, and Draw then leaves just the restored background.
    if (family)
        GdipCreateFont(family, 10.0f, FontStyleRegular, UnitPixel, &font);
    if (graphics) {
        GdipSetTextRenderingHint(graphics, TextRenderingHintClearTypeGridFit);
        // Text that wraps or reaches below the line is cut off at bounds, the only area the
        // next Draw restores. Windows' GDI+ cuts at the layout rectangle by itself; Wine's
        // does not, and would leave descenders behind below the line.
        GdipSetClipRectI(graphics, bounds.left, bounds.top, width, height, CombineModeReplace);
    }
    GpStringFormat* format = nullptr;
    GdipCreateStringFormat(0, LANG_NEUTRAL, &format);
    if (format)
        GdipSetStringFormatAlign(format, StringAlignmentCenter);

    const int length = static_cast<int>(strnlen(content, sizeof(content)));
    WCHAR wide[TEXT_CAPACITY];
    // length counts ANSI bytes. A double-byte code page can yield fewer wide characters, and the
    // zeros fill the tail that GdipDrawString is still told to read.
    std::memset(wide, 0, length * sizeof(WCHAR));
    if (length > 0)
        MultiByteToWideChar(CP_ACP, 0, content, length, wide, TEXT_CAPACITY);

    const RectF layout(static_cast<REAL>(bounds.left), static_cast<REAL>(bounds.top), static_cast<REAL>(width),
                       static_cast<REAL>(height));
    if (graphics && font && format && brush && length > 0)
        GdipDrawString(graphics, wide, length, font, &layout, format, brush);

    if (format)
        GdipDeleteStringFormat(format);
    if (font)
        GdipDeleteFont(font);
    if (family)
        GdipDeleteFontFamily(family);
    if (brush)
        GdipDeleteBrush(brush);
    if (graphics)
        GdipDeleteGraphics(graphics);
}
