// The target curve in the panel's own picture, for a table of settings: every pixel in the
// curve's colour lies inside the graph's clip and within the drawn pen of the intended outline
// (the straight runs P0-P1-P2, P3-P4 and P5-P6-P7 joined by two quarter ellipses, or one
// straight run P2-P5 at angle 0), and the outline is drawn along its whole length.
#include "DlgMorv.h"
#include "KYGraph.h"
#include "LocalEffect.h"
#include "PanelTestSupport.h"
#include "PointSet.h"
#include "SampleCurve.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cctype>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace sample_curve;

constexpr COLORREF CURVE = FromArgb(PEN_COLOUR);
const RECT CLIENT = {0, 0, 513, 200};
constexpr double PI = 3.14159265358979;

// A position in the panel's pixels. Pixel (i, j) is the square from (i, j) to (i + 1, j + 1)
// of the graph's device space: a run on row 104 drawn 10 pixels thick fills rows 99 to 108.
struct Point {
    double x, y;
};

// The graph's mapping, worked out here from its definition: log10 Hz over the 448 columns from
// column 32, between the range's ends as the graph keeps them (floats); degrees about row 104,
// a third of a row each, upward.
const double LOG_X_MIN = static_cast<float>(std::log10(X_MIN_HZ));
const double LOG_X_MAX = static_cast<float>(std::log10(X_MAX_HZ));

Point ToPixel(double logHz, double degrees)
{
    const double sx = (PLOT.right - PLOT.left) / (LOG_X_MAX - LOG_X_MIN);
    const double sy = -(PLOT.bottom - PLOT.top) / (Y_MAX_DEGREES - Y_MIN_DEGREES);
    return {PLOT.left + (logHz - LOG_X_MIN) * sx, (PLOT.top + PLOT.bottom) / 2 + degrees * sy};
}

// The graph's clip: the whole x range, and half a degree beyond each end of the y range.
const Point CLIP_TOP_LEFT = ToPixel(LOG_X_MIN, Y_MAX_DEGREES + 0.5);
const Point CLIP_BOTTOM_RIGHT = ToPixel(LOG_X_MAX, Y_MIN_DEGREES - 0.5);

bool InsideClip(Point p, double margin)
{
    return p.x >= CLIP_TOP_LEFT.x - margin && p.x <= CLIP_BOTTOM_RIGHT.x + margin &&
           p.y >= CLIP_TOP_LEFT.y - margin && p.y <= CLIP_BOTTOM_RIGHT.y + margin;
}

// p moved inward to at least margin pixels inside the clip.
Point IntoClip(Point p, double margin)
{
    return {std::clamp(p.x, CLIP_TOP_LEFT.x + margin, CLIP_BOTTOM_RIGHT.x - margin),
            std::clamp(p.y, CLIP_TOP_LEFT.y + margin, CLIP_BOTTOM_RIGHT.y - margin)};
}

// The outline the panel means for its effect's values, in pixels: polylines, each straight
// between its points (the quarter ellipses finely divided), and the points where a polyline
// turns from a horizontal to a vertical segment, where the pen's mitre reaches past its width.
struct Outline {
    std::vector<std::vector<Point>> runs;
    std::vector<Point> rightAngles;
};

// A quarter of the ellipse centred on (cx, cy) with half-axes b and a (log10 Hz, degrees), from
// angle `from` to angle `to` (radians, counter-clockwise in values).
std::vector<Point> QuarterEllipse(double cx, double cy, double b, double a, double from, double to)
{
    std::vector<Point> run;
    constexpr int STEPS = 45;
    for (int i = 0; i <= STEPS; ++i) {
        const double t = from + (to - from) * i / STEPS;
        run.push_back(ToPixel(cx + b * std::cos(t), cy + a * std::sin(t)));
    }
    return run;
}

Outline IntendedOutline(const PlugIn& effect)
{
    // P0 to P7 from the angle, the band edges, the centre and Q: flat at 0 up to the lower
    // edge, corners spanning a fifth of the angle and of the log distance from edge to centre
    // (none at Q 0.5), the plateau, and back down.
    const double angle = effect.angleDeg;
    const double low = std::log10(effect.rangeLow);
    const double high = std::log10(effect.rangeHigh);
    const double centre = std::log10(effect.centralFreq);
    const bool square = effect.qFactor == 0.5;
    const double x[8] = {0.8,
                         low,
                         low,
                         square ? low : centre - 0.8 * (centre - low),
                         square ? high : centre + 0.8 * (high - centre),
                         high,
                         high,
                         std::log10(22000.0)};
    const double shoulder = square ? angle : 0.8 * angle;
    const double y[8] = {0, 0, shoulder, angle, angle, shoulder, 0, 0};
    auto at = [&](int i) { return ToPixel(x[i], y[i]); };

    Outline outline;
    outline.runs.push_back({at(0), at(1), at(2)});
    if (angle == 0.0) {
        outline.runs.push_back({at(2), at(3), at(4), at(5)});
    } else {
        // From P2 round the centre (P3.x, P2.y) up or down to P3, from P4 round (P4.x, P5.y) to P5.
        const double up = angle > 0.0 ? 1.0 : -1.0;
        outline.runs.push_back(QuarterEllipse(x[3], y[2], x[3] - x[2], std::fabs(y[3] - y[2]), PI, PI - up * PI / 2));
        outline.runs.push_back({at(3), at(4)});
        outline.runs.push_back(QuarterEllipse(x[4], y[5], x[5] - x[4], std::fabs(y[4] - y[5]), up * PI / 2, 0.0));
    }
    outline.runs.push_back({at(5), at(6), at(7)});
    outline.rightAngles = {at(1), at(6)};
    return outline;
}

// The pen as drawn, in pixels: half its thickness across a horizontal and across a vertical
// stroke. A pen in world units is widened by the world transform, whose two scales differ by
// a factor of about 400 here: Wine's GDI+ widens it alike in every direction (10 pixels), a GDI+ that
// follows the transform would draw the flanks far thicker than the flat runs. So it is
// measured, and the pen's reach is an ellipse with these half axes.
struct PenSize {
    double halfWidthX;  // across a vertical stroke
    double halfWidthY;  // across a horizontal stroke
};

// How much of the curve's colour a pixel holds over its background: 0 for the bare
// background, 1 for the pen's own colour, and -1 when the pixel is no blend of the two (the
// white marker, or anything else that is not the curve).
double Coverage(COLORREF pixel, COLORREF ground)
{
    if (pixel == ground)
        return 0.0;
    const double d[3] = {double(GetRValue(CURVE)) - GetRValue(ground), double(GetGValue(CURVE)) - GetGValue(ground),
                         double(GetBValue(CURVE)) - GetBValue(ground)};
    const double e[3] = {double(GetRValue(pixel)) - GetRValue(ground), double(GetGValue(pixel)) - GetGValue(ground),
                         double(GetBValue(pixel)) - GetBValue(ground)};
    const double alpha = (d[0] * e[0] + d[1] * e[1] + d[2] * e[2]) / (d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // Each blend rounds every channel; two strokes over one pixel round twice.
    for (int k = 0; k < 3; ++k) {
        if (std::fabs(e[k] - alpha * d[k]) > 3.0)
            return -1.0;
    }
    return std::clamp(alpha, 1e-6, 1.0);
}

double Distance(Point p, Point a, Point b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length2 = dx * dx + dy * dy;
    double t = length2 > 0.0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// A pixel's square in a space scaled by (kx, ky): centre and half sizes.
struct Box {
    Point centre;
    double halfX, halfY;
};

double Distance(Point p, const Box& box)
{
    return std::hypot(std::max(0.0, std::fabs(p.x - box.centre.x) - box.halfX),
                      std::max(0.0, std::fabs(p.y - box.centre.y) - box.halfY));
}

// Whether the segment a-b passes through the box (clipped against its four sides).
bool Crosses(const Box& box, Point a, Point b)
{
    double t0 = 0.0, t1 = 1.0;
    const double d[2] = {b.x - a.x, b.y - a.y};
    const double low[2] = {box.centre.x - box.halfX - a.x, box.centre.y - box.halfY - a.y};
    const double high[2] = {box.centre.x + box.halfX - a.x, box.centre.y + box.halfY - a.y};
    for (int k = 0; k < 2; ++k) {
        if (d[k] == 0.0) {
            if (low[k] > 0.0 || high[k] < 0.0)
                return false;
            continue;
        }
        double enter = low[k] / d[k], leave = high[k] / d[k];
        if (enter > leave)
            std::swap(enter, leave);
        t0 = std::max(t0, enter);
        t1 = std::min(t1, leave);
    }
    return t0 <= t1;
}

double Distance(const Box& box, Point a, Point b)
{
    if (Crosses(box, a, b))
        return 0.0;
    double best = std::min(Distance(a, box), Distance(b, box));
    for (double sx : {-1.0, 1.0}) {
        for (double sy : {-1.0, 1.0})
            best = std::min(best, Distance(Point{box.centre.x + sx * box.halfX, box.centre.y + sy * box.halfY}, a, b));
    }
    return best;
}

// Distance from the square of the pixel centred on p to the outline, in a space scaled by
// (kx, ky), so that the scaled pen reaches 1 across every stroke.
double Reach(Point p, const Outline& outline, double kx, double ky)
{
    const Box box = {{p.x * kx, p.y * ky}, 0.5 * kx, 0.5 * ky};
    double best = 1e9;
    for (const auto& run : outline.runs) {
        for (size_t i = 0; i + 1 < run.size(); ++i)
            best = std::min(best, Distance(box, {run[i].x * kx, run[i].y * ky}, {run[i + 1].x * kx, run[i + 1].y * ky}));
    }
    return best;
}

// Distance in pixels from the square of the pixel centred on p to the outline.
double PixelDistance(Point p, const Outline& outline)
{
    return Reach(p, outline, 1.0, 1.0);
}

// Whether the pen reaches into the pixel centred on p. A pixel takes the curve's colour only
// where the pen covers part of its square, so the square must come within the pen's half width
// of the outline, plus one pixel for the rasteriser: anti-aliasing, or on Wine, which draws the
// stroke unblended, the rounding of its outline and of the corners' curves to whole pixels.
bool WithinPen(Point p, const Outline& outline, const PenSize& pen)
{
    const double kx = 1.0 / (pen.halfWidthX + 1.0), ky = 1.0 / (pen.halfWidthY + 1.0);
    if (Reach(p, outline, kx, ky) <= 1.0)
        return true;
    // The mitre of a right-angled turn fills the square corner of the pen's reach.
    for (const Point& corner : outline.rightAngles) {
        if ((std::fabs(p.x - corner.x) - 0.5) * kx <= 1.0 && (std::fabs(p.y - corner.y) - 0.5) * ky <= 1.0)
            return true;
    }
    return false;
}

// Sum of the curve's coverage over the pixels of one column (or row) between two rows (or
// columns): the thickness of a stroke that crosses it squarely.
double ThicknessInColumn(const Picture& picture, const Picture& ground, int column, int top, int bottom)
{
    double sum = 0.0;
    for (int row = top; row < bottom; ++row)
        sum += std::max(0.0, Coverage(picture.At(column, row), ground.At(column, row)));
    return sum;
}

double ThicknessInRow(const Picture& picture, const Picture& ground, int row, int left, int right)
{
    double sum = 0.0;
    for (int column = left; column < right; ++column)
        sum += std::max(0.0, Coverage(picture.At(column, row), ground.At(column, row)));
    return sum;
}

// Whether a pixel whose centre lies within a pixel and a half of p holds at least 0.4 of the
// curve's colour.
bool CurveColouredNear(const Picture& picture, const Picture& ground, Point p)
{
    for (int row = int(std::floor(p.y - 1.5)); row <= int(std::ceil(p.y + 1.5)); ++row) {
        for (int column = int(std::floor(p.x - 1.5)); column <= int(std::ceil(p.x + 1.5)); ++column) {
            if (std::hypot(column + 0.5 - p.x, row + 0.5 - p.y) <= 1.5 &&
                Coverage(picture.At(column, row), ground.At(column, row)) >= 0.4)
                return true;
        }
    }
    return false;
}

// The pen measured in a picture that a graph with the panel's geometry and pen draws over a
// plain ground: a square step at whole decades, whose runs are straight however the graph
// strokes them (even the tension-0 curves of Wine's GDI+ are straight between whole numbers),
// measured across its flat run and across its rising flank.
PenSize MeasurePen()
{
    GdiplusSession gdiplus;
    Surface surface(CLIENT.right, CLIENT.bottom);
    surface.Fill(RGB(0, 0, 0));
    const Picture ground = surface.Capture();
    KYGraph graph(GRAPH_OUTER, PLOT, surface.dc(), X_MIN_HZ, X_MAX_HZ, Y_MIN_DEGREES, Y_MAX_DEGREES);
    graph.AddSet(0, FILL_COLOUR, PEN_COLOUR, PEN_WIDTH);
    const double xs[8] = {0, 2, 2, 2, 4, 4, 4, 6};
    const double ys[8] = {0, 0, 150, 150, 150, 150, 0, 0};
    graph.sets[0]->SetData(xs, ys);
    graph.Draw(0);
    const Picture picture = surface.Capture();
    delete graph.sets[0];
    graph.sets[0] = nullptr;
    // The flat run on row 104 at column 100; the flank in column 167.7 at row 80.
    return {ThicknessInRow(picture, ground, 80, 120, 220) / 2.0, ThicknessInColumn(picture, ground, 100, 60, 150) / 2.0};
}

struct Setting {
    const char* name;
    double degrees, hertz, q;
    int sampleRate;
};

void PrintTo(const Setting& s, std::ostream* out)
{
    *out << s.degrees << " deg, " << s.hertz << " Hz, Q " << s.q << " at " << s.sampleRate << " Hz";
}

class CurveOutline : public ::testing::TestWithParam<Setting> {};

TEST_P(CurveOutline, CurveLiesOnTheIntendedOutlineAlongItsWholeLength)
{
    static const PenSize pen = MeasurePen();

    const Setting& s = GetParam();
    LocalEffect effect(s.sampleRate);
    effect->SetParameter(PARAM_ANGLE, const_cast<double*>(&s.degrees), 0);
    effect->SetParameter(PARAM_CENTRAL_FREQ, const_cast<double*>(&s.hertz), 0);
    effect->SetParameter(PARAM_Q_FACTOR, const_cast<double*>(&s.q), 0);
    const DlgMorv& panel = *effect->panel;
    ASSERT_NE(nullptr, panel.backgroundDC);
    const Picture picture = Capture(panel.memoryDC, CLIENT);
    const Picture ground = Capture(panel.backgroundDC, CLIENT);
    const Outline outline = IntendedOutline(*effect);
    const RECT marker = panel.points->items[0].marker;
    auto nearMarker = [&](Point p, double margin) {
        return p.x >= marker.left - margin && p.x < marker.right + margin && p.y >= marker.top - margin &&
               p.y < marker.bottom + margin;
    };

    // The flat run at the plot's left end is as thick as the measured pen: the panel draws with it.
    EXPECT_NEAR(2.0 * pen.halfWidthY, ThicknessInColumn(picture, ground, 36, PLOT.top, PLOT.bottom + 1), 0.5);

    // Every pixel in the curve's colour lies inside the clip and within the pen of the outline;
    // nothing else is drawn but the marker.
    int stray = 0, foreign = 0;
    double worst = -1.0;  // the farthest stray pixel's distance from the outline
    Point worstAt = {0, 0};
    for (int row = 0; row < CLIENT.bottom; ++row) {
        for (int column = 0; column < CLIENT.right; ++column) {
            const Point p = {column + 0.5, row + 0.5};
            const double alpha = Coverage(picture.At(column, row), ground.At(column, row));
            if (alpha < 0.0) {
                foreign += nearMarker(p, 1.0) ? 0 : 1;
                continue;
            }
            if (alpha == 0.0 || (InsideClip(p, 1.0) && WithinPen(p, outline, pen)))
                continue;
            ++stray;
            const double distance = PixelDistance(p, outline);
            if (distance > worst) {
                worst = distance;
                worstAt = p;
            }
        }
    }
    EXPECT_EQ(0, stray) << "curve pixels off the outline; the farthest " << worst << " px away at (" << worstAt.x
                        << ", " << worstAt.y << ")";
    EXPECT_EQ(0, foreign);

    // Along the outline inside the clip, every half pixel, curve-coloured pixels within a pixel
    // and a half, looked for a pixel inside the clip's edge where the clip cuts the pen (the
    // marker hides a few).
    int missing = 0;
    Point missingAt = {0, 0};
    for (const auto& run : outline.runs) {
        for (size_t i = 0; i + 1 < run.size(); ++i) {
            const double length = std::hypot(run[i + 1].x - run[i].x, run[i + 1].y - run[i].y);
            const int steps = std::max(1, static_cast<int>(std::ceil(length * 2.0)));
            for (int k = 0; k <= steps; ++k) {
                Point p = {run[i].x + (run[i + 1].x - run[i].x) * k / steps,
                           run[i].y + (run[i + 1].y - run[i].y) * k / steps};
                if (!InsideClip(p, 0.0) || nearMarker(p, 1.0))
                    continue;
                p = IntoClip(p, 1.0);
                if (!CurveColouredNear(picture, ground, p)) {
                    if (missing == 0)
                        missingAt = p;
                    ++missing;
                }
            }
        }
    }
    EXPECT_EQ(0, missing) << "outline not drawn, first at (" << missingAt.x << ", " << missingAt.y << ")";
}

// Angles, centres and Q across the range; the band that reaches half the sample rate is cut
// there, inside the plot at 32 kHz.
const Setting SETTINGS[] = {
    {"defaults", 90.0, 1000.0, 1.0, 48000},
    {"spade", -120.0, 2500.0, 1.5, 48000},
    {"zig-zag", -90.0, 200.0, 1.0, 48000},
    {"tall and narrow", 180.0, 100.0, 3.0, 48000},
    {"deep and wide", -180.0, 5000.0, 0.7, 48000},
    {"square corners", 45.0, 300.0, 0.5, 32000},
    {"band up to half the sample rate", 60.0, 8000.0, 0.6, 32000},
    {"flat", 0.0, 1000.0, 1.0, 48000},
};

INSTANTIATE_TEST_SUITE_P(Settings, CurveOutline, ::testing::ValuesIn(SETTINGS),
                         [](const ::testing::TestParamInfo<Setting>& info) {
                             std::string name;
                             for (const char* c = info.param.name; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

}  // namespace
