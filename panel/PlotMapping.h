// How values map to pixels on a plot rectangle: the phase graph's mapping, which the painter of
// the background bitmap shares so that its grid and scale labels lie where the curve is drawn,
// and the draggable markers' mapping. Each class builds its scale from the rectangle and the
// ranges its constructor was given.
//
// The two mappings differ: the graph measures the span between the plot's edges, the markers
// count the plot's pixels (columns left to right inclusive are right - left + 1 of them).
// - The graph spreads log10 of its x range over right - left columns from the left edge, so
//   xMin and xMax land on the left and right edges, and its y range over bottom - top rows
//   upward about the middle row, so y = 0 lies on the middle row whatever the range (a
//   symmetric one puts its ends on the top and bottom edges). It works from the
//   single-precision ranges the graph keeps, and GDI+ applies it to the curve as a world
//   transform, pen width included.
// - The markers spread theirs over one column and one row more (right - left + 1 and
//   bottom - top + 1) from the left and top edges, in double precision and on whole pixels,
//   with log10 taken of x + 1e-18 so that 0 Hz still maps. xMax lands one column right of the
//   plot and yMin one row below it.
// Both are kept as they are: a marker's pixel is turned back into the values a drag hands to
// the effect, so the markers' mapping fixes every value a drag can set, and the graph's fixes
// where the curve and the painted scale stand. A marker can therefore stand up to one pixel
// right of or below the curve point with the same values.
#pragma once

#include <windows.h>

#include <cmath>

namespace plot_mapping {

// The phase graph's mapping: a data point (log10 Hz, degrees) lands on the pixel
// (originX + (logX - logXMin) * scaleX, originY + y * scaleY).
class GraphScale {
public:
    // log10 of an end of the x range, as the graph keeps it.
    static float LogOf(float hertz) { return static_cast<float>(std::log10(hertz)); }

    GraphScale(const RECT& plot, float logXMin, float logXMax, float yMin, float yMax)
        : originX(plot.left),
          originY((plot.top + plot.bottom) * 0.5),  // the sum taken in integers
          scaleX((plot.right - plot.left) / static_cast<double>(logXMax - logXMin)),
          scaleY(-(plot.bottom - plot.top) / static_cast<double>(yMax - yMin)),
          logXMin(logXMin)
    {
    }

    double Column(double logX) const { return originX + (logX - logXMin) * scaleX; }
    double Row(double y) const { return originY + y * scaleY; }

    double originX;
    double originY;
    double scaleX;  // pixels per decade
    double scaleY;  // pixels per unit of y, negative: y grows upward
    float logXMin;
};

// The markers' mapping, both ways. Pixels are whole: a value maps to the nearest column or row,
// a column or row maps back to a value neither snapped nor limited.
class MarkerScale {
public:
    MarkerScale(const RECT& plot, double xMin, double xMax, double yMin, double yMax)
        : plot(plot), xMin(xMin), xMax(xMax), yMin(yMin), yMax(yMax)
    {
    }

    // A negative column becomes 0.
    int Column(double x) const
    {
        const double columns = plot.right - plot.left + 1;
        const int pixel =
            plot.left + static_cast<int>(std::floor((Log(x) - Log(xMin)) * columns / (Log(xMax) - Log(xMin)) + 0.5));
        return pixel < 0 ? 0 : pixel;
    }

    double XAt(int column) const
    {
        const double columns = plot.right - plot.left + 1;
        return std::pow(10.0, Log(xMin) + (Log(xMax) - Log(xMin)) / columns * (column - plot.left));
    }

    // Not limited.
    int Row(double y) const
    {
        const double rows = plot.bottom - plot.top + 1;
        return plot.top + static_cast<int>(std::floor(rows / (yMax - yMin) * (yMax - y) + 0.5));
    }

    double YAt(int row) const
    {
        const double rows = plot.bottom - plot.top + 1;
        return yMax - (yMax - yMin) / rows * (row - plot.top);
    }

private:
    static double Log(double value) { return std::log10(value + 1e-18); }

    RECT plot;
    double xMin;
    double xMax;
    double yMin;
    double yMax;
};

}  // namespace plot_mapping
