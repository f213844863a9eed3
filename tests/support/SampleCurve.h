// The panel's default target curve and the graph and marker geometry it is drawn with.
#pragma once

#include <windows.h>

#include <cstdint>

namespace sample_curve {

// Eight points in log10 Hz and degrees: flat, a quarter-ellipse up to 90 degrees round 1 kHz,
// and back down.
constexpr double XS[8] = {0.8, 2.76, 2.76, 2.81, 3.19, 3.24, 3.24, 4.34};
constexpr double YS[8] = {0.0, 0.0, 72.0, 90.0, 90.0, 72.0, 0.0, 0.0};

constexpr RECT GRAPH_OUTER = {-8, -22, 502, 186};
constexpr RECT PLOT = {32, 44, 480, 164};
constexpr RECT MESSAGE_LINE = {160, 170, 353, 180};

constexpr float X_MIN_HZ = 10.0f;
constexpr float X_MAX_HZ = 20000.0f;
constexpr float Y_MIN_DEGREES = -180.0f;
constexpr float Y_MAX_DEGREES = 180.0f;

constexpr uint32_t FILL_COLOUR = 0x46F8B2B1;  // ARGB; held by the set, never painted
constexpr uint32_t PEN_COLOUR = 0xFFE16F6F;   // ARGB
constexpr float PEN_WIDTH = 0.1f;             // world units

}  // namespace sample_curve
