/*
 * Rasterises shapes into a row-major RGB buffer in memory. Each anti-aliased shape walks the
 * pixels of its bounding box, counts how many of 16 sub-pixel samples fall inside and hands that
 * fraction to Blend, which mixes the colour over what is already there, so the order of calls
 * decides what ends on top. The pixel-exact fills go through SetPixel and replace the old colour.
 * Both pixel writers drop coordinates outside the canvas, so shapes may overhang its edges.
 */
#include "Canvas.h"

#include "TextMask.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int SAMPLES = 4;

std::uint8_t Channel(double value)
{
    // Rounds and clamps before the narrowing cast, which would otherwise wrap: 254.6 gives 255 and
    // -3.0 gives 0.
    return static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L));
}

double SegmentDistance(PointD p, PointD a, PointD b)
{
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double lengthSquared = dx * dx + dy * dy;
    double t = 0.0;
    // When a and b coincide, t stays 0: no division by zero, and the result is the distance to a.
    if (lengthSquared > 0.0) {
        // The projection of p on the line, held to the segment's ends, which is what makes stroke
        // caps round. For a (0, 0), b (10, 0) and p (13, 4), t is 1.3, clamped to 1, and the
        // distance is 5.
        t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / lengthSquared, 0.0, 1.0);
    }
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

}  // namespace

Rgb Mix(Rgb from, Rgb to, double amount)
{
    return {Channel(from.r + (to.r - from.r) * amount), Channel(from.g + (to.g - from.g) * amount),
            Channel(from.b + (to.b - from.b) * amount)};
}

bool InsideRoundedRect(double x, double y, double left, double top, double right, double bottom, double radius)
{
    // Right and bottom are exclusive, so rectangles that share an edge never both claim a point.
    if (x < left || x >= right || y < top || y >= bottom) {
        return false;
    }
    // (cx, cy) is the nearest point of the rectangle shrunk by radius. In a 10 x 10 square with
    // radius 3, (1, 1) is 2.83 from (3, 3) and inside, while (0.5, 0.5) is 3.54 away and outside.
    // radius must not exceed half of either side, or std::clamp gets its bounds reversed.
    const double cx = std::clamp(x, left + radius, right - radius);
    const double cy = std::clamp(y, top + radius, bottom - radius);
    return std::hypot(x - cx, y - cy) <= radius;
}

Canvas::Canvas(int width, int height, Rgb fill)
    : width(width), height(height), pixels(static_cast<std::size_t>(width) * height, fill)
{
}

void Canvas::SetPixel(int x, int y, Rgb colour)
{
    if (x >= 0 && x < width && y >= 0 && y < height) {
        pixels[static_cast<std::size_t>(y) * width + x] = colour;
    }
}

void Canvas::Blend(int x, int y, Rgb colour, double coverage)
{
    if (x >= 0 && x < width && y >= 0 && y < height && coverage > 0.0) {
        Rgb& pixel = pixels[static_cast<std::size_t>(y) * width + x];
        pixel = Mix(pixel, colour, std::min(coverage, 1.0));
    }
}

void Canvas::FillRect(int left, int top, int right, int bottom, Rgb colour)
{
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            SetPixel(x, y, colour);
        }
    }
}

void Canvas::FillVerticalGradient(int left, int top, int right, int bottom, Rgb topColour, Rgb bottomColour)
{
    // Counts steps between rows, so the last row gets bottomColour exactly: five rows use 0, 0.25,
    // 0.5, 0.75 and 1. The minimum of 1 keeps a single row from dividing by zero; it takes
    // topColour.
    const int span = std::max(1, bottom - top - 1);
    for (int y = top; y < bottom; ++y) {
        const Rgb colour = Mix(topColour, bottomColour, static_cast<double>(y - top) / span);
        for (int x = left; x < right; ++x) {
            SetPixel(x, y, colour);
        }
    }
}

void Canvas::FillRoundedRect(double left, double top, double right, double bottom, double radius,
                             Rgb topColour, Rgb bottomColour)
{
    const int x0 = static_cast<int>(std::floor(left));
    const int x1 = static_cast<int>(std::ceil(right));
    const int y0 = static_cast<int>(std::floor(top));
    const int y1 = static_cast<int>(std::ceil(bottom));
    for (int y = y0; y < y1; ++y) {
        // Taken at the row's centre. With a fractional top or bottom that centre can lie outside
        // the shape, hence the clamp.
        const double along = std::clamp((y + 0.5 - top) / (bottom - top), 0.0, 1.0);
        const Rgb colour = Mix(topColour, bottomColour, along);
        for (int x = x0; x < x1; ++x) {
            int hits = 0;
            for (int sy = 0; sy < SAMPLES; ++sy) {
                for (int sx = 0; sx < SAMPLES; ++sx) {
                    hits += InsideRoundedRect(x + (sx + 0.5) / SAMPLES, y + (sy + 0.5) / SAMPLES, left, top,
                                              right, bottom, radius);
                }
            }
            Blend(x, y, colour, static_cast<double>(hits) / (SAMPLES * SAMPLES));
        }
    }
}

void Canvas::StrokePolyline(const std::vector<PointD>& points, double strokeWidth, Rgb colour)
{
    if (points.empty()) {
        return;
    }
    double minX = points[0].x, maxX = points[0].x, minY = points[0].y, maxY = points[0].y;
    for (const PointD& p : points) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    const double half = strokeWidth / 2;
    for (int y = static_cast<int>(std::floor(minY - half)); y < std::ceil(maxY + half); ++y) {
        for (int x = static_cast<int>(std::floor(minX - half)); x < std::ceil(maxX + half); ++x) {
            int hits = 0;
            for (int sy = 0; sy < SAMPLES; ++sy) {
                for (int sx = 0; sx < SAMPLES; ++sx) {
                    const PointD sample{x + (sx + 0.5) / SAMPLES, y + (sy + 0.5) / SAMPLES};
                    bool inside = false;
                    // Stops at the first segment that covers the sample, so a sample near a joint
                    // counts once and joints don't come out heavier than the rest of the line.
                    for (std::size_t i = 0; i + 1 < points.size() && !inside; ++i) {
                        inside = SegmentDistance(sample, points[i], points[i + 1]) <= half;
                    }
                    // A single point forms no segment and the loop above never runs; the point is
                    // drawn as a round dot instead.
                    if (points.size() == 1) {
                        inside = SegmentDistance(sample, points[0], points[0]) <= half;
                    }
                    hits += inside;
                }
            }
            Blend(x, y, colour, static_cast<double>(hits) / (SAMPLES * SAMPLES));
        }
    }
}

void Canvas::DrawMask(const TextMask& mask, int x, int y, Rgb colour)
{
    for (int row = 0; row < mask.Height(); ++row) {
        for (int column = 0; column < mask.Width(); ++column) {
            Blend(x + column, y + row, colour, mask.Coverage(column, row));
        }
    }
}
