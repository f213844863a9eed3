// Draggable markers over a plot rectangle of a window: values on a logarithmic x and a linear
// y scale, mapped to pixels and back, drawn with GDI+ into the window's memory DC.
#pragma once

#include "BitmapDC.h"
#include "PlotMapping.h"

#include <windows.h>

constexpr int MARKER_ELLIPSE = 0;
constexpr int MARKER_RECTANGLE = 1;

// One point of a PointSet; filled with zeros and autoShow 1 by the set.
struct PlotPoint {
    int px;          // pixel centre, client coordinates
    int py;
    RECT marker;     // the marker's rectangle, from px, py and the marker sizes
    RECT hit;        // marker grown by hitMargin on every side: the area that grabs the point
    int pressed;     // 1 while held down
    int visible;     // drawn and grabbable only while exactly 1
    int autoShow;    // nonzero: shows while the cursor is over it, hides when it leaves
    double xValue;
    double yValue;
};

class PointSet {
public:
    // One hidden, auto-shown point; draws nothing and takes no snapshot.
    PointSet(HWND window, HDC target, RECT plot, double xMin, double xMax, double yMin, double yMax);
    // Not virtual.
    ~PointSet();

    PointSet(const PointSet&) = delete;
    PointSet& operator=(const PointSet&) = delete;

    // Sets the first point's values and pixel centre; the marker moves at the next Rebuild.
    void SetPointValue(double x, double y);
    // Recomputes the rectangles, draws the markers over what target holds now and retakes
    // the snapshot; the selected point is drawn last, on top, and is not in the snapshot.
    void Rebuild();
    // Draws point's marker; with restore, first puts the snapshot back under it.
    void DrawPoint(PlotPoint& point, BOOL restore);

    // Values to pixels and back, by the markers' mapping (PlotMapping.h).
    int XToPixel(double x);
    double PixelToX(int column);
    int YToPixel(double y);
    double PixelToY(int row);

    void OnButtonDown(int x, int y);
    void OnButtonUp(int x, int y);
    void OnMouseMove(WPARAM keys, int x, int y);

    PlotPoint* items;       // count points
    int count;
    int selected;           // index of the point being dragged, -1 for none
    int markerWidth;
    int markerHalfWidth;    // from the centre column to the marker's left edge
    int markerHeight;
    int markerHalfHeight;   // from the centre row to the marker's top edge
    int hitMargin;
    double xMin;            // at the plot's left edge
    double xMax;            // one column right of the plot's right edge
    double yMin;            // one row below the plot's bottom edge
    double yMax;            // at the plot's top edge
    int dragging;           // 1 from a press that grabs a point until the release
    int lastX;              // cursor position of the last drag step
    int lastY;
    int grabOffsetX;        // cursor minus the grabbed point's centre at the press
    int grabOffsetY;
    unsigned int pressedColour;  // ARGB
    unsigned int normalColour;   // ARGB
    int shape;              // MARKER_ELLIPSE or MARKER_RECTANGLE; anything else fills nothing
    int* order;             // stacking order, first entry on top
    HWND window;            // capture and repaints go here
    HDC target;             // not owned: the surface the markers are drawn into
    HDC snapshot;           // owned: target from (0, 0) to plot's (right, bottom) before the
                            // selected marker was drawn; null before the first Rebuild
    int hideMarkers;        // the marker fill is drawn only while this is 0
    int highlightPressed;   // a pressed point takes pressedColour only while this is 1
    RECT plot;

private:
    // The markers' mapping over plot and the ranges (PlotMapping.h).
    plot_mapping::MarkerScale Scale() const;

    OwnedBitmap snapshotBitmap;
};
