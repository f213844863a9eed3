// Private window messages between the effect and its panel.
#pragma once

#include <windows.h>

// Posted by block processing when the filter blew up: wParam 1 shows the instability warning,
// 0 clears it; lParam 0.
constexpr UINT WM_UNSTABLE_WARNING = WM_APP + 200;
