#include "TextMask.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>

namespace {

constexpr int MARGIN = 4;
// The text is drawn this many times larger and averaged down: at panel sizes the font's own
// rendering is hinted to one-bit pixels, which look coarse on the dark background.
constexpr int SCALE = 4;

}  // namespace

TextMask::TextMask(const std::wstring& text, const FontSpec& font)
{
    width = static_cast<int>(text.size()) * (font.emPixels + font.extraSpacing) + 2 * MARGIN;
    height = 2 * font.emPixels + 2 * MARGIN;
    const int largeWidth = width * SCALE;
    const int largeHeight = height * SCALE;

    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = largeWidth;
    info.bmiHeader.biHeight = -largeHeight;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HFONT typeface = CreateFontW(-font.emPixels * SCALE, 0, 0, 0, font.weight, FALSE, FALSE, FALSE,
                                 DEFAULT_CHARSET, OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY,
                                 DEFAULT_PITCH | FF_SWISS, font.face);
    if (dc == nullptr || bitmap == nullptr || typeface == nullptr) {
        throw std::runtime_error("cannot make the text surface");
    }
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    HGDIOBJ oldFont = SelectObject(dc, typeface);
    std::fill_n(static_cast<std::uint32_t*>(bits), static_cast<std::size_t>(largeWidth) * largeHeight, 0u);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    SetTextCharacterExtra(dc, font.extraSpacing * SCALE);
    SetTextAlign(dc, TA_LEFT | TA_BASELINE);
    TEXTMETRICW metrics = {};
    GetTextMetricsW(dc, &metrics);
    // The baseline falls on a pixel boundary of the small mask.
    baseline = MARGIN + (metrics.tmAscent + SCALE - 1) / SCALE;
    TextOutW(dc, MARGIN * SCALE, baseline * SCALE, text.c_str(), static_cast<int>(text.size()));
    GdiFlush();

    coverage.resize(static_cast<std::size_t>(width) * height);
    inkLeft = width;
    inkTop = height;
    inkRight = 0;
    inkBottom = 0;
    const auto* pixels = static_cast<const std::uint32_t*>(bits);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            unsigned sum = 0;
            for (int sy = 0; sy < SCALE; ++sy) {
                for (int sx = 0; sx < SCALE; ++sx) {
                    const std::size_t at = static_cast<std::size_t>(y * SCALE + sy) * largeWidth + x * SCALE + sx;
                    sum += (pixels[at] >> 8) & 0xFF;  // green
                }
            }
            const unsigned char value = static_cast<unsigned char>((sum + SCALE * SCALE / 2) / (SCALE * SCALE));
            coverage[static_cast<std::size_t>(y) * width + x] = value;
            if (value != 0) {
                inkLeft = std::min(inkLeft, x);
                inkTop = std::min(inkTop, y);
                inkRight = std::max(inkRight, x + 1);
                inkBottom = std::max(inkBottom, y + 1);
            }
        }
    }
    if (inkRight == 0) {
        inkLeft = inkTop = 0;
    }

    SelectObject(dc, oldFont);
    SelectObject(dc, oldBitmap);
    DeleteObject(typeface);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

int TextMask::OriginForInkCentreX(double x) const
{
    return static_cast<int>(std::lround(x - (inkLeft + inkRight - 1) / 2.0));
}

int TextMask::OriginForInkCentreY(double y) const
{
    return static_cast<int>(std::lround(y - (inkTop + inkBottom - 1) / 2.0));
}
