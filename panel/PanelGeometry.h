// The panel's fixed geometry, shared by the panel and by the program that paints the background
// bitmap, and the panel's graph mapping, by which that program places the grid and the scale
// labels where the panel's graph draws the curve.
#pragma once

#include "PlotMapping.h"

#include <windows.h>

#include <cmath>

namespace panel_geometry {

constexpr int CLIENT_WIDTH = 513;
constexpr int CLIENT_HEIGHT = 200;

constexpr int PLOT_LEFT = 32;
constexpr int PLOT_TOP = 44;
constexpr int PLOT_RIGHT = 480;
constexpr int PLOT_BOTTOM = 164;

constexpr double X_MIN_HZ = 10.0;
constexpr double X_MAX_HZ = 20000.0;
constexpr double Y_MIN_DEGREES = -180.0;
constexpr double Y_MAX_DEGREES = 180.0;

constexpr int MESSAGE_LEFT = 160;
constexpr int MESSAGE_TOP = 170;
constexpr int MESSAGE_RIGHT = 353;
constexpr int MESSAGE_BOTTOM = 180;

constexpr RECT PLOT_RECT = {PLOT_LEFT, PLOT_TOP, PLOT_RIGHT, PLOT_BOTTOM};
constexpr RECT MESSAGE_RECT = {MESSAGE_LEFT, MESSAGE_TOP, MESSAGE_RIGHT, MESSAGE_BOTTOM};

// The mapping of the panel's graph (PlotMapping.h), from the ranges as the panel hands them to
// the graph: single-precision floats.
inline plot_mapping::GraphScale PanelGraphScale()
{
    using plot_mapping::GraphScale;
    return GraphScale(PLOT_RECT, GraphScale::LogOf(static_cast<float>(X_MIN_HZ)),
                      GraphScale::LogOf(static_cast<float>(X_MAX_HZ)), static_cast<float>(Y_MIN_DEGREES),
                      static_cast<float>(Y_MAX_DEGREES));
}

// The column and row, not rounded, where the panel's graph draws a frequency and an angle.
inline double GraphColumn(double hertz)
{
    return PanelGraphScale().Column(std::log10(hertz));
}

inline double GraphRow(double degrees)
{
    return PanelGraphScale().Row(degrees);
}

}  // namespace panel_geometry
