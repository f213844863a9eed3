// Finds where a pen of one colour crossed a column or a row of a picture: the middle of the run
// of pixels near the pen's colour, so a line is found whether the pen drew it one pixel or ten
// pixels wide.
#pragma once

#include "PanelTestSupport.h"

#include <optional>

// Largest channel difference between two colours.
int ColourDistance(COLORREF a, COLORREF b);

// True when the colour lies within tolerance of the pen's on every channel; anti-aliased edge
// pixels blend pen and background and lie further off.
bool NearPen(COLORREF colour, COLORREF pen, int tolerance = 24);

// The middle of the pen-coloured pixels of column x between rows top and bottom (bottom
// excluded), or nothing when there are none. The pixels must form one run: two separate
// crossings give nothing.
std::optional<double> PenRowInColumn(const Picture& picture, COLORREF pen, int x, int top, int bottom);

// The same along row y between columns left and right (right excluded).
std::optional<double> PenColumnInRow(const Picture& picture, COLORREF pen, int y, int left, int right);

// Number of pen-coloured pixels inside area.
int CountNearPen(const Picture& picture, COLORREF pen, RECT area);
