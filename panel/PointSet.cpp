/*
 * Keeps draggable markers in three linked forms: the value, its pixel, and the rectangles for
 * painting and hit testing. SetPointValue sets value and pixel; Rebuild derives the rectangles,
 * paints the markers and saves the target's pixels. A press selects a marker, moves rewrite just
 * its values, and the release repaints it unpressed. To make the marker follow the cursor, the
 * caller passes the new values to SetPointValue and then calls Rebuild over a freshly drawn
 * background.
 */
#include "PointSet.h"

#include <gdiplus.h>

#include <cstring>

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace {

// InvalidateRect with a null window would repaint every window on the desktop, so a null handle is
// skipped.
void InvalidateMarker(HWND window, const RECT& marker)
{
    if (window)
        InvalidateRect(window, &marker, FALSE);
}

}  // namespace

PointSet::PointSet(HWND owner, HDC targetDC, RECT plotRect, double xLow, double xHigh, double yLow, double yHigh)
    : items(nullptr),
      count(1),
      selected(-1),
      markerWidth(6),
      markerHalfWidth(3),
      markerHeight(6),
      markerHalfHeight(3),
      hitMargin(0),
      xMin(xLow),
      xMax(xHigh),
      yMin(yLow),
      yMax(yHigh),
      dragging(0),
      lastX(0),
      lastY(0),
      grabOffsetX(0),
      grabOffsetY(0),
      pressedColour(0xFFFF6600),
      normalColour(0xFF252AFE),
      shape(MARKER_ELLIPSE),
      order(nullptr),
      window(owner),
      target(targetDC),
      snapshot(nullptr),
      hideMarkers(0),
      highlightPressed(1),
      plot(plotRect)
{
    items = new PlotPoint[count];
    // The destructor does not run when the constructor throws, so items must be freed here.
    try {
        order = new int[count];
    } catch (...) {
        delete[] items;
        throw;
    }
    for (int i = 0; i < count; ++i) {
        std::memset(&items[i], 0, sizeof(PlotPoint));
        items[i].autoShow = 1;
        order[i] = i;
    }
}

PointSet::~PointSet()
{
    delete[] items;
    delete[] order;
    ReleaseBitmapDC(snapshot, snapshotBitmap);
}

void PointSet::SetPointValue(double x, double y)
{
    if (count < 1)
        return;
    PlotPoint& point = items[0];
    point.xValue = x;
    point.yValue = y;
    point.px = XToPixel(x);
    point.py = YToPixel(y);
}

void PointSet::Rebuild()
{
    // Walking order from the back paints order[0] over the other unselected points, which matches
    // OnButtonDown testing it first.
    for (int k = count - 1; k >= 0; --k) {
        const int index = order[k];
        PlotPoint& point = items[index];
        // With half width 3 and width 6, px 100 gives left 97 and right 103.
        point.marker.left = point.px - markerHalfWidth;
        point.marker.right = point.marker.left + markerWidth;
        point.marker.top = point.py - markerHalfHeight;
        point.marker.bottom = point.marker.top + markerHeight;
        point.hit = point.marker;
        InflateRect(&point.hit, hitMargin, hitMargin);
        if (point.visible == 1 && index != selected)
            DrawPoint(point, FALSE);
    }

    // The selected point is painted after the copy, so the saved pixels do not hold it and
    // restoring them wipes it. The copy starts at (0, 0), so target and snapshot coordinates
    // agree.
    ReleaseBitmapDC(snapshot, snapshotBitmap);
    snapshot = CreateBitmapDC(target, plot.right, plot.bottom, snapshotBitmap);
    BitBlt(snapshot, 0, 0, plot.right, plot.bottom, target, 0, 0, SRCCOPY);

    if (selected >= 0 && selected < count)
        DrawPoint(items[selected], FALSE);
}

void PointSet::DrawPoint(PlotPoint& point, BOOL restore)
{
    if (restore) {
        if (!IsRectEmpty(&point.marker)) {
            // The snapshot ends at the plot's right and bottom edges; a marker reaching past
            // them gets back only the part the snapshot holds, the rest is filled again below.
            const RECT held = {0, 0, plot.right, plot.bottom};
            RECT part;
            if (snapshot && IntersectRect(&part, &point.marker, &held))
                BitBlt(target, part.left, part.top, part.right - part.left, part.bottom - part.top, snapshot,
                       part.left, part.top, SRCCOPY);
        }
        InvalidateMarker(window, point.marker);
    }

    GpGraphics* graphics = nullptr;
    GdipCreateFromHDC(target, &graphics);
    if (!graphics)
        return;
    GdipSetSmoothingMode(graphics, SmoothingModeAntiAlias);
    if (hideMarkers == 0) {
        const ARGB colour = point.pressed == 1 && highlightPressed == 1 ? pressedColour : normalColour;
        GpSolidFill* brush = nullptr;
        GdipCreateSolidFill(colour, &brush);
        if (brush) {
            if (shape == MARKER_ELLIPSE)
                GdipFillEllipseI(graphics, brush, point.marker.left, point.marker.top, markerWidth, markerHeight);
            else if (shape == MARKER_RECTANGLE)
                GdipFillRectangleI(graphics, brush, point.marker.left, point.marker.top, markerWidth, markerHeight);
            GdipDeleteBrush(brush);
        }
    }
    GdipDeleteGraphics(graphics);
}

int PointSet::XToPixel(double x)
{
    return Scale().Column(x);
}

double PointSet::PixelToX(int column)
{
    return Scale().XAt(column);
}

int PointSet::YToPixel(double y)
{
    return Scale().Row(y);
}

double PointSet::PixelToY(int row)
{
    return Scale().YAt(row);
}

// Rounding to whole pixels makes the round trip lossy. With rows 44 to 164 for 180 to -180, 90
// goes to row 44 + floor(30.25 + 0.5) = 74, and row 74 reads back as about 90.74.
plot_mapping::MarkerScale PointSet::Scale() const
{
    return plot_mapping::MarkerScale(plot, xMin, xMax, yMin, yMax);
}

void PointSet::OnButtonDown(int x, int y)
{
    // Capture keeps moves and the release coming when the cursor leaves the window; it is taken
    // even when no marker is hit.
    SetCapture(window);
    const POINT cursor = {x, y};
    for (int k = 0; k < count; ++k) {
        const int index = order[k];
        PlotPoint& point = items[index];
        if (!PtInRect(&point.hit, cursor) || point.visible != 1)
            continue;
        selected = index;
        // Pressing at column 102 on a marker centred on 100 stores 2, which OnMouseMove subtracts
        // so the marker does not jump.
        grabOffsetX = x - point.px;
        grabOffsetY = y - point.py;
        dragging = 1;
        point.pressed = 1;
        for (int other = 0; other < count; ++other) {
            if (other != index && items[other].autoShow)
                items[other].visible = 0;
        }
        DrawPoint(point, FALSE);
        if (window) {
            InvalidateMarker(window, point.marker);
            UpdateWindow(window);
        }
        return;
    }
}

void PointSet::OnButtonUp(int, int)
{
    ReleaseCapture();
    dragging = 0;
    // pressed is cleared before the repaint so the marker gets normalColour; selected is reset
    // last because the repaint needs it.
    for (int i = 0; i < count; ++i)
        items[i].pressed = 0;
    if (selected >= 0 && selected < count) {
        PlotPoint& point = items[selected];
        if (point.visible == 1)
            DrawPoint(point, TRUE);
        if (window) {
            InvalidateMarker(window, point.marker);
            UpdateWindow(window);
        }
    }
    selected = -1;
}

void PointSet::OnMouseMove(WPARAM keys, int x, int y)
{
    if (keys == MK_LBUTTON && dragging == 1) {
        if (x == lastX && y == lastY)
            return;
        lastX = x;
        lastY = y;
        if (selected >= 0 && selected < count) {
            // Not limited to the ranges: a cursor outside the plot gives values beyond them. px,
            // py and the rectangles stay as they were.
            items[selected].xValue = PixelToX(x - grabOffsetX);
            items[selected].yValue = PixelToY(y - grabOffsetY);
        }
        return;
    }

    // No drag: auto-shown points follow the cursor.
    const POINT cursor = {x, y};
    for (int k = 0; k < count; ++k) {
        PlotPoint& point = items[order[k]];
        if (!point.autoShow)
            continue;
        // Rebuild sets hit for hidden points too, so the cursor can find them. Only the flag
        // changes here; painting waits for a later draw.
        const bool over = PtInRect(&point.hit, cursor) != 0;
        if (over && point.visible == 0)
            point.visible = 1;
        else if (!over && point.visible == 1)
            point.visible = 0;
    }
}
