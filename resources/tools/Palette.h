// The colours of the panel background and the icon. The panel draws its curve in (225, 111, 111),
// its marker in white and its message line in (120, 120, 255) over these.
#pragma once

#include "Canvas.h"

namespace palette {

constexpr Rgb FRAME_DARK{10, 12, 16};
constexpr Rgb FRAME_LIGHT{58, 66, 80};
constexpr Rgb TITLE_TOP{48, 56, 70};
constexpr Rgb TITLE_BOTTOM{36, 42, 53};
constexpr Rgb TITLE_RULE{16, 19, 24};
constexpr Rgb BODY_TOP{33, 39, 49};
constexpr Rgb BODY_BOTTOM{27, 32, 41};
constexpr Rgb PLOT_BACKGROUND{19, 23, 30};
constexpr Rgb PLOT_EDGE{74, 84, 100};
constexpr Rgb PLOT_SHADOW{14, 17, 22};
constexpr Rgb GRID{56, 65, 80};
constexpr Rgb GRID_ZERO{92, 104, 124};
constexpr Rgb DECADE_LINE{27, 32, 41};
constexpr Rgb LABEL{150, 160, 176};
constexpr Rgb CAPTION{104, 114, 130};
constexpr Rgb PRODUCT{236, 239, 244};
constexpr Rgb SUBTITLE{150, 160, 176};
constexpr Rgb ACCENT{225, 111, 111};
constexpr Rgb MARKER{255, 255, 255};
constexpr Rgb SLOT{20, 24, 31};
constexpr Rgb SLOT_EDGE{46, 53, 65};

}  // namespace palette
