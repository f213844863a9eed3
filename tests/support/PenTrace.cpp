/*
 * Column and row searches share one scan: each passes a sampler that tests a single picture pixel,
 * and the scan returns the centre of the only run it meets. Every colour test comes down to the
 * largest channel difference held against a tolerance. Coordinates reach Picture::At unchecked, so
 * ranges and areas must lie inside the picture.
 */
#include "PenTrace.h"

#include <algorithm>
#include <cstdlib>

int ColourDistance(COLORREF a, COLORREF b)
{
    const int red = std::abs(GetRValue(a) - GetRValue(b));
    const int green = std::abs(GetGValue(a) - GetGValue(b));
    const int blue = std::abs(GetBValue(a) - GetBValue(b));
    return std::max(red, std::max(green, blue));
}

bool NearPen(COLORREF colour, COLORREF pen, int tolerance)
{
    return ColourDistance(colour, pen) <= tolerance;
}

namespace {

// Middle of the one run of pen pixels among count samples, or nothing.
template <typename Sample>
std::optional<double> MiddleOfRun(int first, int end, Sample sample)
{
    int runStart = -1;
    // One past the last pen pixel seen, so a hit at any other index must follow a gap.
    int runEnd = -1;
    for (int i = first; i < end; ++i) {
        if (!sample(i))
            continue;
        if (runStart < 0)
            runStart = i;
        else if (i != runEnd)
            return std::nullopt;  // a second run
        runEnd = i + 1;
    }
    if (runStart < 0)
        return std::nullopt;
    // Pixels 10 to 13 leave runStart 10 and runEnd 14, giving 11.5.
    return (runStart + runEnd - 1) / 2.0;
}

}  // namespace

std::optional<double> PenRowInColumn(const Picture& picture, COLORREF pen, int x, int top, int bottom)
{
    return MiddleOfRun(top, bottom, [&](int y) { return NearPen(picture.At(x, y), pen); });
}

std::optional<double> PenColumnInRow(const Picture& picture, COLORREF pen, int y, int left, int right)
{
    return MiddleOfRun(left, right, [&](int x) { return NearPen(picture.At(x, y), pen); });
}

int CountNearPen(const Picture& picture, COLORREF pen, RECT area)
{
    int count = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            count += NearPen(picture.At(x, y), pen);
    return count;
}
