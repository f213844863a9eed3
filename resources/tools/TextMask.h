// One line of text rasterised by GDI and anti-aliased by averaging, kept as a coverage mask,
// with the bounding box of its ink so that labels can be placed by what they show.
#pragma once

#include <string>
#include <vector>

struct FontSpec {
    const wchar_t* face;
    int emPixels;
    int weight;       // FW_NORMAL, FW_BOLD, ...
    int extraSpacing; // pixels added between characters
};

class TextMask {
public:
    TextMask(const std::wstring& text, const FontSpec& font);

    int Width() const { return width; }
    int Height() const { return height; }
    double Coverage(int x, int y) const { return coverage[static_cast<std::size_t>(y) * width + x] / 255.0; }

    // Ink bounds in mask pixels: left and top inclusive, right and bottom exclusive.
    int InkLeft() const { return inkLeft; }
    int InkTop() const { return inkTop; }
    int InkRight() const { return inkRight; }
    int InkBottom() const { return inkBottom; }
    // Distance from the mask's top to the text's baseline.
    int Baseline() const { return baseline; }

    // Origin that puts the ink's horizontal centre, left or right edge on x.
    int OriginForInkCentreX(double x) const;
    int OriginForInkLeft(int x) const { return x - inkLeft; }
    int OriginForInkRight(int x) const { return x - inkRight; }
    // Origin that puts the ink's vertical centre on row y.
    int OriginForInkCentreY(double y) const;
    int OriginForBaseline(int y) const { return y - baseline; }

private:
    int width = 0;
    int height = 0;
    std::vector<unsigned char> coverage;
    int inkLeft = 0;
    int inkTop = 0;
    int inkRight = 0;
    int inkBottom = 0;
    int baseline = 0;
};
