// Median-cut palette for an image of few colours, and the nearest palette entry of a colour.
#pragma once

#include "Canvas.h"

#include <vector>

// At most maxColours entries that together represent the given pixels.
std::vector<Rgb> MedianCutPalette(const std::vector<Rgb>& pixels, int maxColours);

int NearestEntry(const std::vector<Rgb>& palette, Rgb colour);
