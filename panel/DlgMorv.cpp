#include "DlgMorv.h"

#include "DataSet.h"
#include "KYGraph.h"
#include "KYText.h"
#include "PanelGeometry.h"
#include "PanelMessages.h"
#include "PlugIn.h"
#include "PointSet.h"

#include <cmath>

namespace {

using namespace panel_geometry;

constexpr Gdiplus::ARGB CURVE_FILL = 0x46F8B2B1;
constexpr Gdiplus::ARGB CURVE_PEN = 0xFFE16F6F;
constexpr float CURVE_PEN_WIDTH = 0.1f;
constexpr Gdiplus::ARGB MARKER_COLOUR = 0xFFFFFFFF;
constexpr double CURVE_START_LOG_HZ = 0.8;  // left of the plot: the clip cuts the curve there

RECT GraphOuter(RECT rect)
{
    return RECT{rect.left - 8, rect.top - 22, rect.right - 11, rect.bottom - 14};
}

}  // namespace

DlgMorv::DlgMorv(PlugIn* owner, HWND parent, RECT rect)
    : BaseWnd(parent, rect),
      points(nullptr),
      messageLine(nullptr),
      gdiplusStartupInput(),
      gdiplusToken(0),
      effect(owner),
      graph(nullptr)
{
    gdiplusStartupInput.GdiplusVersion = 1;
    gdiplusStartupInput.DebugEventCallback = nullptr;
    gdiplusStartupInput.SuppressBackgroundThread = FALSE;
    gdiplusStartupInput.SuppressExternalCodecs = FALSE;
    // A failed start-up is not fatal: the panel then draws nothing.
    if (Gdiplus::GdiplusStartup(&gdiplusToken, &gdiplusStartupInput, nullptr) != Gdiplus::Ok)
        gdiplusToken = 0;

    try {
        graph = new KYGraph(GraphOuter(rect), PLOT_RECT, memoryDC, static_cast<float>(X_MIN_HZ),
                            static_cast<float>(X_MAX_HZ), static_cast<float>(Y_MIN_DEGREES),
                            static_cast<float>(Y_MAX_DEGREES));
        graph->AddSet(0, CURVE_FILL, CURVE_PEN, CURVE_PEN_WIDTH);

        points = new PointSet(hwnd, memoryDC, PLOT_RECT, X_MIN_HZ, X_MAX_HZ, Y_MIN_DEGREES, Y_MAX_DEGREES);
        points->shape = MARKER_RECTANGLE;
        points->SetPointValue(effect->centralFreq, effect->angleDeg);
        if (points->count > 0) {
            points->items[0].autoShow = 0;
            points->items[0].visible = 1;
        }
        points->pressedColour = MARKER_COLOUR;
        points->normalColour = MARKER_COLOUR;
        const int half = static_cast<int>(std::ceil(2.5));
        points->markerWidth = points->markerHeight = 2 * half;
        points->markerHalfWidth = points->markerWidth / 2;
        points->markerHalfHeight = points->markerHeight / 2;

        UpdateCurve();

        messageLine = new KYText(MESSAGE_RECT, memoryDC);
    } catch (...) {
        Release();
        throw;
    }
}

DlgMorv::~DlgMorv()
{
    Release();
}

void DlgMorv::Release()
{
    if (graph && graph->sets[0]) {
        delete graph->sets[0];
        graph->sets[0] = nullptr;
    }
    delete messageLine;
    messageLine = nullptr;
    delete graph;
    graph = nullptr;
    delete points;
    points = nullptr;
    if (gdiplusToken) {
        Gdiplus::GdiplusShutdown(gdiplusToken);
        gdiplusToken = 0;
    }
}

// The target curve: zero outside the band edges, the angle on the plateau, with corners
// that span a fifth of the angle and of the log distance from edge to centre (square at Q 0.5).
// P0 and P7 lie outside the plot, so the clipped curve always reaches both edges.
void DlgMorv::UpdateCurve()
{
    const double angle = effect->angleDeg;
    const double low = std::log10(effect->rangeLow);
    const double high = std::log10(effect->rangeHigh);
    const double centre = std::log10(effect->centralFreq);
    const double end = std::log10(22000.0);

    // Q 0.5, the smallest the effect takes, gives square corners.
    const bool square = effect->qFactor == 0.5;
    const double shoulder = square ? angle : 0.8 * angle;
    const double xs[DATA_SET_POINTS] = {CURVE_START_LOG_HZ,
                                        low,
                                        low,
                                        square ? low : centre - 0.8 * (centre - low),
                                        square ? high : centre + 0.8 * (high - centre),
                                        high,
                                        high,
                                        end};
    const double ys[DATA_SET_POINTS] = {0.0, 0.0, shoulder, angle, angle, shoulder, 0.0, 0.0};

    if (graph->sets[0])
        graph->sets[0]->SetData(xs, ys);
    graph->Draw(0);
    points->Rebuild();
    Repaint(nullptr);
}

void DlgMorv::OnLButtonDown(int x, int y, WPARAM)
{
    points->OnButtonDown(x, y);
}

void DlgMorv::OnLButtonUp(int x, int y, WPARAM)
{
    points->OnButtonUp(x, y);
}

// The drag step: every move while the marker is held sets Central Freq and Angle, snaps the
// marker to the values the effect kept, redraws the curve and redesigns the filter.
void DlgMorv::OnMouseMove(int x, int y, WPARAM keys)
{
    points->OnMouseMove(keys, x, y);
    if (points->selected < 0)
        return;
    const PlotPoint& point = points->items[points->selected];
    effect->SetCentralFreq(point.xValue);
    effect->SetAngle(point.yValue);
    effect->ApplyEdit();
}

LRESULT DlgMorv::OnUserMessage(HWND, UINT message, WPARAM wParam, LPARAM)
{
    if (message != WM_UNSTABLE_WARNING)
        return 0;
    messageLine->SetText(wParam ? UNSTABLE_WARNING_TEXT : "");
    const RECT line = messageLine->GetRect();
    Repaint(&line);
    return 1;
}
