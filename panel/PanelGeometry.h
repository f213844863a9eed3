// The panel's fixed geometry and the phase graph's value-to-pixel mapping, shared by the graph
// and by the program that paints the background bitmap, so the grid lies where the curve is drawn.
#pragma once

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

// The graph maps log10(Hz) over PLOT_RIGHT - PLOT_LEFT columns from PLOT_LEFT, and degrees
// about the middle row (PLOT_TOP + PLOT_BOTTOM) / 2 over PLOT_BOTTOM - PLOT_TOP rows, upward.
// The ranges are single-precision floats, as the graph keeps them.
inline double GraphColumn(double hertz)
{
    const float logMin = static_cast<float>(std::log10(X_MIN_HZ));
    const float logMax = static_cast<float>(std::log10(X_MAX_HZ));
    const double scale = static_cast<double>(PLOT_RIGHT - PLOT_LEFT) / (logMax - logMin);
    return PLOT_LEFT + (std::log10(hertz) - logMin) * scale;
}

inline double GraphRow(double degrees)
{
    const double scale = -static_cast<double>(PLOT_BOTTOM - PLOT_TOP) / (Y_MAX_DEGREES - Y_MIN_DEGREES);
    return (PLOT_TOP + PLOT_BOTTOM) / 2 + degrees * scale;
}

}  // namespace panel_geometry
