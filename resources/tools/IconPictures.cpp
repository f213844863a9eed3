/*
 * Paints a square icon picture, scaling its main measures from the requested size, with minimums
 * that keep thin parts visible. PaintIcon first derives the opacity flags from a rounded square,
 * then lays down tile, dotted lines, curve and marker, each over the last. PhaseCurveMark supplies
 * the curve and shares BASE and PLATEAU with PaintIcon, which keeps the lines and the marker
 * aligned with it.
 */
#include "IconPictures.h"

#include "Palette.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double QUARTER_TURN = 1.570796326794895;
constexpr int ARC_STEPS = 24;

// Fractions of the mark's square: the zero line, the plateau, and where the corners run.
constexpr double BASE = 0.74;
// Smaller than BASE because y grows downwards: in a square of 100 the plateau is at 26 and the
// zero line at 74.
constexpr double PLATEAU = 0.26;
constexpr double RISE_START = 0.16;
constexpr double RISE_END = 0.38;
constexpr double FALL_START = 0.62;
constexpr double FALL_END = 0.84;

}  // namespace

std::vector<PointD> PhaseCurveMark(double left, double top, double size)
{
    const double base = top + BASE * size;
    const double plateau = top + PLATEAU * size;
    const double height = base - plateau;
    const double riseWidth = (RISE_END - RISE_START) * size;
    const double fallWidth = (FALL_END - FALL_START) * size;

    // Flat, a quarter ellipse up to the plateau, flat, a quarter ellipse down, flat: the shape
    // of the panel's curve for a positive angle.
    std::vector<PointD> points{{left, base}};
    // The ellipse is centred below the plateau's start, on the zero line. At t = 0 the point is at
    // RISE_START on the zero line, and at a quarter turn at RISE_END on the plateau. The fall
    // mirrors this, and the flat parts are simply the segments joining the arcs' ends.
    const double riseCentre = left + RISE_END * size;
    for (int i = 0; i <= ARC_STEPS; ++i) {
        const double t = QUARTER_TURN * i / ARC_STEPS;
        points.push_back({riseCentre - riseWidth * std::cos(t), base - height * std::sin(t)});
    }
    const double fallCentre = left + FALL_START * size;
    for (int i = 0; i <= ARC_STEPS; ++i) {
        const double t = QUARTER_TURN * i / ARC_STEPS;
        points.push_back({fallCentre + fallWidth * std::sin(t), base - height * std::cos(t)});
    }
    points.push_back({left + size, base});
    return points;
}

IconPicture PaintIcon(int size, int bitsPerPixel)
{
    const double s = size;
    const double radius = std::max(2.5, s * 0.19);
    IconPicture picture{Canvas(size, size, palette::FRAME_LIGHT), {}, bitsPerPixel};
    Canvas& c = picture.colours;

    picture.opaque.resize(static_cast<std::size_t>(size) * size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            int hits = 0;
            for (int sy = 0; sy < 4; ++sy) {
                for (int sx = 0; sx < 4; ++sx) {
                    hits += InsideRoundedRect(x + (sx + 0.5) / 4, y + (sy + 0.5) / 4, 0, 0, s, s, radius);
                }
            }
            // The flag has no partial state, so an edge pixel counts as opaque once at least half
            // of its 16 samples are inside.
            picture.opaque[static_cast<std::size_t>(y) * size + x] = hits >= 8;
        }
    }

    // Starts one pixel in, which leaves the canvas's initial FRAME_LIGHT showing as a rim around
    // the tile.
    c.FillRoundedRect(1, 1, s - 1, s - 1, radius - 1, palette::TITLE_TOP, palette::PLOT_BACKGROUND);

    const double inset = s * 0.12;
    const double markSize = s - 2 * inset;
    const double markTop = inset + s * 0.04;
    if (size >= 32) {
        // At size 32 the mark is 24.32 wide and starts at 5.12, which puts the zero line on row
        // 23, the plateau on row 11 and the middle line on row 17.
        const int zeroRow = static_cast<int>(std::floor(markTop + BASE * markSize));
        const int plateauRow = static_cast<int>(std::floor(markTop + PLATEAU * markSize));
        for (int x = 3; x < size - 3; x += 2) {
            c.SetPixel(x, zeroRow, palette::GRID_ZERO);
            c.SetPixel(x, (zeroRow + plateauRow) / 2, palette::GRID);
            c.SetPixel(x, plateauRow, palette::GRID);
        }
    }
    // At size 16 the scaled width would be 1.14, so the minimum of 1.6 applies; at 48 it is 3.43.
    const double strokeWidth = std::max(1.6, s / 14);
    c.StrokePolyline(PhaseCurveMark(inset, markTop, markSize), strokeWidth, palette::ACCENT);

    const double markerHalf = std::max(1.5, std::round(s / 16));
    const double centreX = s / 2;
    // The horizontal middle lies between RISE_END and FALL_START, so the marker sits on the flat
    // plateau.
    const double centreY = markTop + PLATEAU * markSize;
    c.FillRoundedRect(centreX - markerHalf, centreY - markerHalf, centreX + markerHalf, centreY + markerHalf,
                      0.4, palette::MARKER);
    return picture;
}
