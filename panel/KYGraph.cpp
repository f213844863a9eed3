#include "KYGraph.h"

#include "PlotMapping.h"

#include <cmath>

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

KYGraph::KYGraph(RECT outerRect, RECT plot, HDC targetDC, float xMin, float xMax, float yLow, float yHigh)
    : sets{nullptr},
      yMin(yLow),
      yMax(yHigh),
      target(targetDC),
      snapshot(nullptr),
      outer(outerRect),
      logXMin(plot_mapping::GraphScale::LogOf(xMin)),
      logXMax(plot_mapping::GraphScale::LogOf(xMax)),
      hiddenValue(0.0)
{
    leadingWord = 0;
    kind = OBJECT_KIND_GRAPH;
    kindCopy = OBJECT_KIND_GRAPH;
    bounds = plot;
    flagWord = 1;

    const int width = outer.right - outer.left;
    const int height = outer.bottom - outer.top;
    snapshot = CreateScreenBitmapDC(width, height, snapshotBitmap);
    BitBlt(snapshot, 0, 0, width, height, target, outer.left, outer.top, SRCCOPY);
}

KYGraph::~KYGraph()
{
    ReleaseBitmapDC(snapshot, snapshotBitmap);
}

int KYGraph::AddSet(int index, ARGB fillColour, ARGB penColour, float penWidth)
{
    if (index != 0)
        return 0;
    DataSet* set = new DataSet();
    delete sets[0];  // a second set 0 replaces the first rather than losing it
    sets[0] = set;
    set->owner = this;
    set->penWidth = penWidth;
    set->fillColour = fillColour;
    set->penColour = penColour;
    GdipSetPenColor(set->pen, penColour);
    GdipSetPenWidth(set->pen, penWidth);
    GdipSetSolidFillColor(set->brush, fillColour);
    set->style = SET_STYLE_LINE;
    return 0;
}

void KYGraph::Draw(int)
{
    BitBlt(target, outer.left, outer.top, outer.right - outer.left, outer.bottom - outer.top, snapshot, 0, 0,
           SRCCOPY);

    GpGraphics* graphics = nullptr;
    GdipCreateFromHDC(target, &graphics);
    if (!graphics)
        return;

    // The graph's mapping as the world transform: prepended in this order, a data point (x, y)
    // lands on (originX + (x - logXMin) * scaleX, originY + y * scaleY).
    const plot_mapping::GraphScale scale(bounds, logXMin, logXMax, yMin, yMax);
    GdipTranslateWorldTransform(graphics, static_cast<REAL>(scale.originX), static_cast<REAL>(scale.originY),
                                MatrixOrderPrepend);
    GdipScaleWorldTransform(graphics, static_cast<REAL>(scale.scaleX), static_cast<REAL>(scale.scaleY),
                            MatrixOrderPrepend);
    GdipTranslateWorldTransform(graphics, -logXMin, 0.0f, MatrixOrderPrepend);
    GdipSetSmoothingMode(graphics, SmoothingModeAntiAlias);
    // The whole x range, and half a unit beyond each end of the y range.
    GdipSetClipRect(graphics, logXMin, yMin - 0.5f, logXMax - logXMin, yMax - yMin + 1.0f, CombineModeReplace);

    const DataSet* set = sets[0];
    if (set && set->visible && (set->style & SET_STYLE_LINE))
        StrokeOutline(graphics, *set);

    GdipDeleteGraphics(graphics);
}

// The straight runs P0-P1-P2, P3-P4 and P5-P6-P7, joined by two corners. The corners follow
// the sign of P3.y: a flat run over P2..P5 when it is 0, otherwise quarter ellipses that run
// from P2 to P3 (centre (P3.x, P2.y)) and from P4 to P5 (centre (P4.x, P5.y)).
// The runs are drawn as polylines, which is what a cardinal spline of tension 0 is; Wine's
// GdipDrawCurve2 rounds the spline's end control points to whole world units (decades here)
// and bows such a run out by tens of pixels.
void KYGraph::StrokeOutline(GpGraphics* graphics, const DataSet& set)
{
    const PointF* p = set.vertices;
    GpPen* pen = set.pen;
    const REAL a1 = std::fabs(p[3].Y - p[2].Y);
    const REAL b1 = std::fabs(p[3].X - p[2].X);
    const REAL a2 = std::fabs(p[4].Y - p[5].Y);
    const REAL b2 = std::fabs(p[5].X - p[4].X);

    GdipDrawLines(graphics, pen, &p[0], 3);
    if (p[3].Y == 0.0f)
        GdipDrawLines(graphics, pen, &p[2], 4);
    else if (p[3].Y > 0.0f)
        GdipDrawArc(graphics, pen, p[2].X, p[2].Y - a1, 2.0f * b1, 2.0f * a1, 180.0f, -90.0f);
    else
        GdipDrawArc(graphics, pen, p[2].X, p[2].Y - a1, 2.0f * b1, 2.0f * a1, 180.0f, 90.0f);
    GdipDrawLines(graphics, pen, &p[3], 2);
    if (p[3].Y == 0.0f)
        GdipDrawLines(graphics, pen, &p[2], 4);
    else if (p[3].Y > 0.0f)
        GdipDrawArc(graphics, pen, p[4].X - b2, p[5].Y - a2, 2.0f * b2, 2.0f * a2, 90.0f, -90.0f);
    else
        GdipDrawArc(graphics, pen, p[4].X - b2, p[5].Y - a2, 2.0f * b2, 2.0f * a2, 270.0f, 90.0f);
    GdipDrawLines(graphics, pen, &p[5], 3);
}
