// Windows and drawables made, used and destroyed many times over must give back every GDI
// handle they take. GetGuiResources cannot count them under Wine (it answers 0), so the test
// fills the process's GDI handle table with brushes first and leaves only a little headroom:
// a round that leaks even one handle then uses it up within as many rounds as it holds, and
// later rounds get no DC, bitmap or brush and draw nothing.
#include "BaseWnd.h"
#include "KYGraph.h"
#include "KYText.h"
#include "PanelTestSupport.h"
#include "PointSet.h"
#include "SampleCurve.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using namespace sample_curve;

constexpr int HEADROOM = 300;  // free handles left: a few times what one round holds at once
constexpr int ROUNDS = 3 * HEADROOM;
constexpr COLORREF PEN = FromArgb(PEN_COLOUR);
constexpr COLORREF MARKER = RGB(255, 255, 255);

// Takes every free GDI handle with brushes, then gives back headroom of them.
class HandleTableFiller {
public:
    explicit HandleTableFiller(int headroom)
    {
        while (HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3)))
            brushes.push_back(brush);
        for (int i = 0; i < headroom && !brushes.empty(); ++i) {
            DeleteObject(brushes.back());
            brushes.pop_back();
        }
    }
    ~HandleTableFiller()
    {
        for (HBRUSH brush : brushes)
            DeleteObject(brush);
    }
    HandleTableFiller(const HandleTableFiller&) = delete;
    HandleTableFiller& operator=(const HandleTableFiller&) = delete;

    size_t Held() const { return brushes.size(); }

private:
    std::vector<HBRUSH> brushes;
};

// How many more brushes GDI would give now.
int FreeHandles()
{
    std::vector<HBRUSH> taken;
    while (HBRUSH brush = CreateSolidBrush(RGB(4, 5, 6)))
        taken.push_back(brush);
    for (HBRUSH brush : taken)
        DeleteObject(brush);
    return static_cast<int>(taken.size());
}

// A panel in small: the curve, a white rectangle marker dragged with the mouse, a text line.
class SamplePanel final : public BaseWnd {
public:
    SamplePanel() : BaseWnd(nullptr, {0, 0, 513, 200})
    {
        graph = new KYGraph(GRAPH_OUTER, PLOT, memoryDC, X_MIN_HZ, X_MAX_HZ, Y_MIN_DEGREES, Y_MAX_DEGREES);
        graph->AddSet(0, FILL_COLOUR, PEN_COLOUR, PEN_WIDTH);
        graph->sets[0]->SetData(XS, YS);
        points = new PointSet(hwnd, memoryDC, PLOT, X_MIN_HZ, X_MAX_HZ, Y_MIN_DEGREES, Y_MAX_DEGREES);
        points->shape = MARKER_RECTANGLE;
        points->normalColour = 0xFFFFFFFF;
        points->pressedColour = 0xFFFFFFFF;
        points->items[0].autoShow = 0;
        points->items[0].visible = 1;
        points->SetPointValue(1000.0, 90.0);
        line = new KYText(MESSAGE_LINE, memoryDC);
        UpdateCurve();
    }
    ~SamplePanel()
    {
        delete line;
        delete points;
        delete graph->sets[0];
        graph->sets[0] = nullptr;
        delete graph;
    }

    void UpdateCurve()
    {
        graph->Draw(0);
        points->Rebuild();
        Repaint(nullptr);
    }

    void OnLButtonDown(int x, int y, WPARAM) override { points->OnButtonDown(x, y); }
    void OnLButtonUp(int x, int y, WPARAM) override { points->OnButtonUp(x, y); }
    void OnMouseMove(int x, int y, WPARAM keys) override
    {
        points->OnMouseMove(keys, x, y);
        if (points->selected >= 0) {
            const PlotPoint& point = points->items[points->selected];
            points->SetPointValue(point.xValue, point.yValue);
            UpdateCurve();
        }
    }

    KYGraph* graph;
    PointSet* points;
    KYText* line;
};

// One round: a panel made, dragged, written on, painted and destroyed. Returns false, with
// a failure recorded, when a handle could not be had or a drawing did not land.
bool OneRound(int round)
{
    SamplePanel panel;
    EXPECT_NE(nullptr, panel.hwnd) << "round " << round;
    EXPECT_NE(nullptr, panel.memoryDC) << "round " << round;
    EXPECT_NE(nullptr, panel.backgroundDC) << "round " << round;
    EXPECT_NE(nullptr, panel.backgroundBrush) << "round " << round;
    EXPECT_NE(nullptr, panel.graph->snapshot) << "round " << round;
    EXPECT_NE(nullptr, panel.line->snapshot) << "round " << round;

    // Drag the marker from 1 kHz, 90 degrees, to about 2 kHz, 60 degrees, and let it go.
    SendMessageA(panel.hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(304, 74));
    for (int step = 1; step <= 3; ++step)
        SendMessageA(panel.hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(304 + 14 * step, 74 + 10 * step));
    SendMessageA(panel.hwnd, WM_LBUTTONUP, 0, MAKELPARAM(346, 104));
    EXPECT_NE(nullptr, panel.points->snapshot) << "round " << round;

    panel.line->SetText("WARNING: Unstable Coefficients!");
    panel.line->SetText("");
    panel.line->SetText("WARNING: Unstable Coefficients!");
    panel.Repaint(&MESSAGE_LINE);
    SendMessageA(panel.hwnd, WM_PAINT, 0, 0);

    EXPECT_EQ(PEN, GetPixel(panel.memoryDC, 60, 104)) << "round " << round;     // the flat run
    EXPECT_EQ(MARKER, GetPixel(panel.memoryDC, 346, 104)) << "round " << round;  // the moved marker
    EXPECT_EQ(PEN, GetPixel(panel.memoryDC, 304, 74)) << "round " << round;  // the marker's old place
    return !::testing::Test::HasFailure();
}

TEST(GdiLeaks, RoundsBeyondTheFreeHandlesStillGetHandlesAndDraw)
{
    UseProgramResources();
    GdiplusSession gdiplus;
    ASSERT_TRUE(OneRound(0));  // fills whatever caches the system keeps

    const auto start = std::chrono::steady_clock::now();
    int freeBefore = 0;
    int freeAfter = 0;
    {
        HandleTableFiller filler(HEADROOM);
        ASSERT_GT(filler.Held(), 10000u);
        freeBefore = FreeHandles();
        ASSERT_LE(freeBefore, HEADROOM);
        for (int round = 1; round <= ROUNDS; ++round)
            ASSERT_TRUE(OneRound(round));
        freeAfter = FreeHandles();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(freeBefore, freeAfter);
    ::testing::Test::RecordProperty("rounds", ROUNDS);
    ::testing::Test::RecordProperty("free_handles", freeBefore);
    std::printf("%d rounds with %d free GDI handles in %.1f s\n", ROUNDS, freeBefore, seconds);
}

}  // namespace
