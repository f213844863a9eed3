// The panel's background picture: frame, title strip, plot area with its grid and scale labels.
#pragma once

#include "Canvas.h"

Canvas PaintPanelBackground();
