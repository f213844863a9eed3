// The window-class icon: the target phase curve with its marker on a dark tile.
#pragma once

#include "ImageFiles.h"

IconPicture PaintIcon(int size, int bitsPerPixel);

// The curve's outline as a polyline inside the square (left, top)-(left + size, top + size).
std::vector<PointD> PhaseCurveMark(double left, double top, double size);
