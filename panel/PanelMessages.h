// Private window messages between the effect and its panel, and the warning they carry.
#pragma once

#include <windows.h>

// Posted by block processing when the filter blew up: wParam 1 shows the instability warning,
// 0 clears it; lParam 0.
constexpr UINT WM_UNSTABLE_WARNING = WM_APP + 200;

// The instability warning: the panel's message line shows it, and "Current Value" reads it
// while no usable design is in force.
constexpr char UNSTABLE_WARNING_TEXT[] = "WARNING: Unstable Coefficients!";
