// An RGB pixel buffer with the few anti-aliased primitives the resource pictures need.
// Pixel (x, y) covers the unit square [x, x + 1) x [y, y + 1); shapes take continuous
// coordinates in that space and are sampled 4 x 4 times per pixel.
#pragma once

#include <cstdint>
#include <vector>

struct Rgb {
    std::uint8_t r, g, b;
    bool operator==(const Rgb& other) const { return r == other.r && g == other.g && b == other.b; }
    bool operator!=(const Rgb& other) const { return !(*this == other); }
};

Rgb Mix(Rgb from, Rgb to, double amount);

struct PointD {
    double x, y;
};

class TextMask;

class Canvas {
public:
    Canvas(int width, int height, Rgb fill);

    int Width() const { return width; }
    int Height() const { return height; }
    Rgb Pixel(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }

    void SetPixel(int x, int y, Rgb colour);
    // Lays colour over the pixel with the given coverage (0 to 1).
    void Blend(int x, int y, Rgb colour, double coverage);

    // Pixel-exact fill of columns left..right-1 and rows top..bottom-1.
    void FillRect(int left, int top, int right, int bottom, Rgb colour);
    // Pixel-exact fill whose colour runs from top to bottom - 1.
    void FillVerticalGradient(int left, int top, int right, int bottom, Rgb topColour, Rgb bottomColour);

    // Anti-aliased rounded rectangle; the colour runs from the top edge to the bottom edge.
    void FillRoundedRect(double left, double top, double right, double bottom, double radius,
                         Rgb topColour, Rgb bottomColour);
    void FillRoundedRect(double left, double top, double right, double bottom, double radius, Rgb colour)
    {
        FillRoundedRect(left, top, right, bottom, radius, colour, colour);
    }

    // Anti-aliased polyline with round joins and caps.
    void StrokePolyline(const std::vector<PointD>& points, double width, Rgb colour);

    // Lays the mask's ink down with its origin (mask pixel 0, 0) on (x, y).
    void DrawMask(const TextMask& mask, int x, int y, Rgb colour);

private:
    int width;
    int height;
    std::vector<Rgb> pixels;
};

// Whether the point (x, y) lies inside the rounded rectangle.
bool InsideRoundedRect(double x, double y, double left, double top, double right, double bottom, double radius);
